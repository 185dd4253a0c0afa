// The data-exchange scratch layout: what the object stores (the stand-in's file text), its
// state machine and messages, models and solutions written in layout 5 and read back
// against the other layouts, and damaged data-exchange files.
#include "instance/scrvrk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "bindings/vrkdcdef.h"
#include "frame/q5text.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "instance/gdutils_vrk.h"
#include "instance/zlmspecs.h"
#include "support/testutil.h"
#include "tools/scratchwrite.h"

namespace {

namespace fs = std::filesystem;

// The suite loads the data-exchange library named by testutil::standinlib once before its tests,
// and each test gets its own temporary directory.
class ScrVrk : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    q5rt::sstr msg;
    ASSERT_TRUE(vrkdcdef::vrkgetreadyd(testutil::standinlib(), msg)) << msg.view();
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  // The stand-in's text of a written file without its first line.
  std::string body(const std::string& name) const {
    const std::string text = testutil::read_file(file(name));
    // Without a newline, find gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    return text.substr(text.find('\n') + 1);
  }
  testutil::tempdir dir;
};

// Same as capture_output_of in the scratch tests, but it takes a std::function, so capturing
// lambdas can be passed.
std::string captured(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  body();
  q5rt::output().flush();
  return testing::internal::GetCapturedStdout();
}

// ---- what is stored ----

TEST_F(ScrVrk, StoresDefaultsByOmissionAndZerosAsEps) {
  {
    // The block ends v's life, and only then is the written text checked and read again.
    scrvrk::tscratchvrk v;
    q5rt::sstr msg;
    ASSERT_TRUE(v.createforwriting(file("m.vrk"), msg).empty()) << msg.view();
    // Without this flag, a nonlinear entry raises an exception (see
    // NonlinearEntryWithoutTheFlagRaises). The flag is stored and read back by havenlnz.
    v.sethavenlnz(true);
    EXPECT_EQ(v.writerow({}), 0);                              // =E=, all defaults
    EXPECT_EQ(v.writerow({2, 1.5, 0.0, 1, -3.0, 2.0, 4}), 0);  // every field
    scrvrk::colrec binary{1, 1, 0.0, 0.0, 1.0};
    EXPECT_EQ(v.writecolumn(binary), 0);      // upper 1: its default
    EXPECT_EQ(v.writejac(2, 0.0, false), 0);  // 0 stored as EPS
    scrvrk::colrec continuous{0, 1, 0.0, 0.0, 1.0};
    EXPECT_EQ(v.writecolumn(continuous), 0);  // upper 1 stored
    EXPECT_EQ(v.writejac(1, 2.5, true), 0);
    scrvrk::colrec free{0, 0, zlmspecs::valmin, 0.0, zlmspecs::valpin};
    free.sosset = 7;  // not an SOS column
    EXPECT_EQ(v.writecolumn(free), 0);
    EXPECT_EQ(v.writenlinstr(2, 5, 0), 0);  // operand 0 -> element 1
    EXPECT_EQ(v.writenlinstr(2, 6, 3), 0);
    EXPECT_EQ(v.writenlinstr(1, 5, 1), 0);  // another row: position 1
    EXPECT_EQ(v.writeconstpool(0.0), 0);
    EXPECT_EQ(v.writeconstpool(-1.25), 0);
    EXPECT_EQ(v.writedone(), 0);
    EXPECT_TRUE(v.message().empty());
  }
  // Fields equal to their defaults are left out and zeros are written as Eps. Row 1 keeps only its
  // Eps marker, and the binary column drops its upper bound 1 while the continuous column stores
  // it. Instructions are written in row order and numbered per row, with operands plus one:
  // writenlinstr(2, 5, 0) becomes "record 2 1 5 1", and (2, 6, 3) becomes "record 2 2 6 4".
  EXPECT_EQ(body("m.vrk"),
            "symbol \"equation\" 2 1 0 \"Equations\"\n"
            "record 1 1 : Eps\n"
            "record 2 1 : 2\nrecord 2 2 : 1.5\nrecord 2 4 : -3\nrecord 2 5 : 2\n"
            "record 2 6 : 4\nrecord 2 7 : 1\n"
            "symbol \"variable\" 3 1 0 \"Variables\"\n"
            "record 1 1 1 : 1\nrecord 1 9 1 : 1\nrecord 1 34 1 : Eps\n"
            "record 2 1 1 : Eps\nrecord 2 4 1 : 1\nrecord 2 9 1 : 1\nrecord 2 33 2 : 2.5\n"
            "record 3 1 1 : Eps\nrecord 3 2 1 : -Inf\n"
            "symbol \"solve\" 4 0 0 \"NL Instructions\"\n"
            "record 1 1 5 2 : 0\nrecord 2 1 5 1 : 0\nrecord 2 2 6 4 : 0\n"
            "symbol \"scalar\" 1 1 0 \"Constant Pool\"\n"
            "record 1 : Eps\nrecord 2 : -1.25\n");

  scrvrk::tscratchvrk v;
  q5rt::sstr msg;
  ASSERT_TRUE(v.createforreading(file("m.vrk"), msg).empty()) << msg.view();
  EXPECT_TRUE(v.havenlnz());
  EXPECT_EQ(v.constantcount(), 2);
  scrvrk::rowrec r;
  ASSERT_EQ(v.readrow(r), 0);
  EXPECT_EQ(r.type, 0);
  EXPECT_EQ(r.rhs, 0.0);
  EXPECT_EQ(r.scale, 1.0);
  ASSERT_EQ(v.readrow(r), 0);
  EXPECT_EQ(r.type, 2);
  EXPECT_EQ(r.rhs, 1.5);
  EXPECT_EQ(r.marginalflag, 1);
  EXPECT_EQ(r.marginal, -3.0);
  EXPECT_EQ(r.scale, 2.0);
  EXPECT_EQ(r.match, 4);
  scrvrk::colrec c;
  ASSERT_EQ(v.readcolumn(c), 0);
  EXPECT_EQ(c.type, 1);
  EXPECT_EQ(c.upper, 1.0);
  EXPECT_EQ(c.nzcount, 1);
  std::int32_t row = 0;
  double value = -1.0;
  bool nonlin = true;
  ASSERT_EQ(v.readjac(row, value, nonlin), 0);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(value, 0.0);  // EPS reads back as 0
  EXPECT_FALSE(nonlin);
  EXPECT_EQ(v.readjac(row, value, nonlin), 1);  // none left in the column
  EXPECT_TRUE(v.message().empty());
  ASSERT_EQ(v.readcolumn(c), 0);
  EXPECT_EQ(c.upper, 1.0);
  ASSERT_EQ(v.readjac(row, value, nonlin), 0);
  EXPECT_EQ(row, 1);
  EXPECT_TRUE(nonlin);
  ASSERT_EQ(v.readcolumn(c), 0);
  EXPECT_EQ(c.lower, zlmspecs::valmin);
  EXPECT_EQ(c.upper, zlmspecs::valpin);  // the default of a continuous column
  EXPECT_EQ(c.sosset, 0);
  std::int32_t opcode = 0;
  std::int32_t operand = -1;
  ASSERT_EQ(v.readnlinstr(row, opcode, operand), 0);
  // Row 1's instruction comes back first even though it was written last, because the file holds
  // instructions in row order.
  EXPECT_EQ(row, 1);
  ASSERT_EQ(v.readnlinstr(row, opcode, operand), 0);
  // The stored operand 1 of row 2's first instruction reads back as 0, one less than stored.
  EXPECT_EQ(operand, 0);
  ASSERT_EQ(v.readnlinstr(row, opcode, operand), 0);
  EXPECT_EQ(v.readnlinstr(row, opcode, operand), 1);  // no instruction left
  ASSERT_EQ(v.readconstpool(value), 0);
  EXPECT_EQ(value, 0.0);
  ASSERT_EQ(v.readconstpool(value), 0);
  EXPECT_EQ(value, -1.25);
  EXPECT_EQ(v.readconstpool(value), 1);
  EXPECT_EQ(v.readdone(), 0);
  EXPECT_TRUE(v.message().empty());
}

// A reader of an integer field: the second record of its kind after a first one that reads
// cleanly (columns after the one row), the call's result and the field.
using fieldread = std::function<int(scrvrk::tscratchvrk&, std::int32_t&)>;

template <typename R>
fieldread second(int (scrvrk::tscratchvrk::*read)(R&), std::int32_t R::*field) {
  // Builds a reader that reads two records of one kind and reports the second one's result and
  // integer field. For columns, a row is read first, because every column sits behind the file's
  // single row.
  return [read, field](scrvrk::tscratchvrk& v, std::int32_t& out) {
    if constexpr (std::is_same_v<R, scrvrk::colrec>) {
      scrvrk::rowrec r;
      EXPECT_EQ(v.readrow(r), 0) << v.message().view();
    }
    R rec;
    EXPECT_EQ((v.*read)(rec), 0) << v.message().view();
    // The second read is the one under test. The first must read the clean Eps record 1.
    const int rc = (v.*read)(rec);
    out = rec.*field;
    return rc;
  };
}

// Integer fields are stored as doubles and read back rounded, beyond the 32-bit range as its
// nearest end (the loader's range checks judge them). A value that is no number is no
// integer either: the reader refuses it and names the record, the field and the value, in
// the format's text. Every integer field of every reader, with every class of value.
TEST_F(ScrVrk, IntegerFieldsReadBackRoundedOrAreRefused) {
  using vrk = scrvrk::tscratchvrk;
  // Each prefix ends in a clean record 1, so the value appended by the test lands in record 2.
  const std::string equation = "symbol \"equation\" 2 1 0 \"E\"\nrecord 1 1 : Eps\n";
  const std::string variable = equation + "symbol \"variable\" 2 1 0 \"V\"\nrecord 1 1 : Eps\n";
  const std::string equations = "symbol \"equations\" 2 1 0 \"S\"\nrecord 1 1 : Eps\n";
  const std::string variables = "symbol \"variables\" 2 1 0 \"S\"\nrecord 1 1 : Eps\n";
  struct field {
    std::string text;  // the file up to the value under test
    fieldread read;
    std::string refusal;  // the message up to the value's text
    const char* why;
  };
  const field fields[] = {
      {equation + "record 2 1 : ", second(&vrk::readrow, &scrvrk::rowrec::type),
       "ReadRow: row 2: type ", "a row's type"},
      {equation + "record 2 1 : Eps\nrecord 2 6 : ", second(&vrk::readrow, &scrvrk::rowrec::match),
       "ReadRow: row 2: match ", "a row's match"},
      {equation + "record 2 1 : Eps\nrecord 2 7 : ",
       second(&vrk::readrow, &scrvrk::rowrec::marginalflag), "ReadRow: row 2: marginal flag ",
       "a row's marginal flag"},
      {variable + "record 2 1 : ", second(&vrk::readcolumn, &scrvrk::colrec::type),
       "ReadColumn: column 2: type ", "a column's type"},
      {variable + "record 2 1 : 3\nrecord 2 5 : ",
       second(&vrk::readcolumn, &scrvrk::colrec::sosset), "ReadColumn: column 2: SOS set ",
       "a column's SOS set"},
      {variable + "record 2 1 : Eps\nrecord 2 9 : ",
       second(&vrk::readcolumn, &scrvrk::colrec::nzcount), "ReadColumn: column 2: nonzero count ",
       "a column's nonzero count"},
      {variable + "record 2 1 : Eps\nrecord 2 10 : ",
       second(&vrk::readcolumn, &scrvrk::colrec::marginalflag),
       "ReadColumn: column 2: marginal flag ", "a column's marginal flag"},
      {equations + "record 2 1 : ", second(&vrk::readrowsol, &scrvrk::solrec::status),
       "ReadRowSol: row 2: status ", "a row's status"},
      {equations + "record 2 1 : 1\nrecord 2 2 : ",
       second(&vrk::readrowsol, &scrvrk::solrec::basis), "ReadRowSol: row 2: basis ",
       "a row's basis"},
      {variables + "record 2 1 : ", second(&vrk::readcolumnsol, &scrvrk::solrec::status),
       "ReadColumnSol: column 2: status ", "a column's status"},
      {variables + "record 2 1 : 1\nrecord 2 2 : ",
       second(&vrk::readcolumnsol, &scrvrk::solrec::basis), "ReadColumnSol: column 2: basis ",
       "a column's basis"},
  };
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  struct value {
    const char* stored;  // in the stand-in's spelling
    std::int32_t reads;
    const char* text;  // the refused value's text; nullptr: read
    const char* why;
  };
  // Numbers round half away from zero and are clamped to the int32 ends. Eps reads as 0. Values
  // read as special values are refused: 1e300 counts as Undf, and 2e301 is named AcroN, while
  // 9.999e299 and -1e300 stay plain numbers.
  constexpr value values[] = {
      {"2", 2, nullptr, "a whole number"},
      {"2.5", 3, nullptr, "halves away from zero"},
      {"-2.5", -3, nullptr, "halves away from zero, negative"},
      {"7.9", 8, nullptr, "rounded to the nearest: the loader judges 8"},
      {"3e9", highest, nullptr, "beyond the range: its upper end"},
      {"-3e9", lowest, nullptr, "below the range: its lower end"},
      {"9.999e299", highest, nullptr, "just below undefined: a number"},
      {"-1e300", lowest, nullptr, "a huge negative number is no special value"},
      {"Eps", 0, nullptr, "EPS reads as 0, a number"},
      {"Undf", 0, "Undf", "undefined"},
      {"1e300", 0, "Undf", "undefined, written as its number"},
      {"NA", 0, "NA", "not available"},
      {"+Inf", 0, "+Inf", "plus infinity"},
      {"-Inf", 0, "-Inf", "minus infinity"},
      {"2e301", 0, "AcroN", "an acronym"},
      {"INF", 0, "+Inf", "an IEEE plus infinity"},
      {"-INF", 0, "-Inf", "an IEEE minus infinity"},
      {"nan", 0, "NaN", "NaN"},
  };
  for (const field& f : fields) {
    SCOPED_TRACE(f.why);
    for (const value& x : values) {
      SCOPED_TRACE(x.why);
      // The header line, then the field's prefix, then the value text under test on its own line.
      testutil::write_file(file("m.vrk"), "zlmvrk 1 \"ScratchVrk\"\n" + f.text + x.stored + "\n");
      scrvrk::tscratchvrk reader;
      q5rt::sstr msg;
      ASSERT_TRUE(reader.createforreading(file("m.vrk"), msg).empty()) << msg.view();
      std::int32_t got = -1;
      const int rc = f.read(reader, got);
      const std::string message(reader.getlasterrmsg().view());
      // A null text means the value must read with result 0 and no message. Otherwise the result
      // is 1 and the message ends in "is no integer".
      if (x.text == nullptr) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(message, "");
        EXPECT_EQ(got, x.reads);
      } else {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(message, f.refusal + x.text + " is no integer");
      }
    }
  }
}

// A file whose code has no constants ends in the instructions' state: a valid file that
// the close takes.
TEST_F(ScrVrk, InstructionsWithoutConstantsFinishCleanly) {
  {
    scrvrk::tscratchvrk v;
    q5rt::sstr msg;
    ASSERT_TRUE(v.createforwriting(file("m.vrk"), msg).empty());
    EXPECT_EQ(v.writerow({}), 0);
    EXPECT_EQ(v.writecolumn({}), 0);
    EXPECT_EQ(v.writenlinstr(1, 3, 1), 0);
    EXPECT_EQ(v.writedone(), 0);
    EXPECT_TRUE(v.message().empty()) << v.message().view();
  }
  scrvrk::tscratchvrk v;
  q5rt::sstr msg;
  ASSERT_TRUE(v.createforreading(file("m.vrk"), msg).empty());
  // A file with instructions but an empty constant pool reads back a constant count of 0.
  EXPECT_EQ(v.constantcount(), 0);
  std::int32_t row = 0, opcode = 0, operand = 0;
  EXPECT_EQ(v.readnlinstr(row, opcode, operand), 0);
  EXPECT_EQ(v.readnlinstr(row, opcode, operand), 1);
  EXPECT_EQ(v.readdone(), 0);
  // The reader stays in stread after readdone, and does not move to stfailed.
  EXPECT_EQ(v.currentstate(), scrvrk::stread);
  EXPECT_TRUE(v.message().empty()) << v.message().view();
}

// ---- the state machine ----

TEST_F(ScrVrk, CallsOutOfContextAndBadArgumentsLeaveExactMessages) {
  using op = std::function<int(scrvrk::tscratchvrk&)>;
  const op row = [](scrvrk::tscratchvrk& v) { return v.writerow({}); };
  const op col = [](scrvrk::tscratchvrk& v) { return v.writecolumn({}); };
  struct rowcase {
    std::vector<op> before;
    op call;
    const char* message;
    const char* why;
  };
  // The before steps must each succeed. The call under test must then return 1 and leave exactly
  // the listed message.
  const std::vector<rowcase> rows = {
      {{}, col, "WriteColumn: Calling out of context", "a column before any row"},
      {{},
       [](auto& v) { return v.writejac(1, 1.0, false); },
       "WriteJac: Calling out of context",
       "an entry before any column"},
      {{row, col}, row, "WriteRow: Calling out of context", "a row after the columns"},
      {{row},
       [](auto& v) { return v.writerowsol({}); },
       "WriteRowSol: Calling out of context",
       "a row solution in a model instance"},
      {{row},
       [](auto& v) { return v.writeconstpool(1.0); },
       "WriteConstPool: Calling out of context 10",
       "constants after rows: the state follows"},
      {{row},
       [](auto& v) { return v.writenlinstr(1, 1, 1); },
       "WriteNLInstr: Calling out of context",
       "instructions without columns"},
      {{row, col},
       [](auto& v) { return v.writejac(3, 1.0, false); },
       "WriteJac: rownum=3 outside 1 and 1",
       "an entry outside the rows written"},
      {{row, col},
       [](auto& v) { return v.writenlinstr(0, 1, 1); },
       "WriteNLInstr: rownum=0 outside 1 and 1",
       "an instruction of row 0"},
      {{},
       [](auto& v) { return v.puthtrec(23, 1.0); },
       "HT Record number 23 out of 1..22",
       "head or tail item 23"},
      {{},
       [](auto& v) {
         double x = 0;
         return v.gethtrec(1, x);
       },
       "GetHTRec: Calling out of context",
       "reading an item of a writing object"},
      {{},
       [](auto& v) {
         scrvrk::rowrec r;
         return v.readrow(r);
       },
       "ReadRow: Calling out of context",
       "reading from a writing object"},
      {{},
       [](auto& v) { return v.writedictionary(nullptr); },
       "WriteDictionary: Dictionary pointer is nil",
       "no dictionary object"},
  };
  for (const rowcase& r : rows) {
    SCOPED_TRACE(r.why);
    scrvrk::tscratchvrk v;
    q5rt::sstr msg;
    ASSERT_TRUE(v.createforwriting(file("m.vrk"), msg).empty());
    for (const op& step : r.before) ASSERT_EQ(step(v), 0) << v.message().view();
    EXPECT_EQ(r.call(v), 1);
    EXPECT_EQ(v.message().view(), r.message);
    // After the failure, even a valid writerow returns 1, and message() keeps the first failure.
    EXPECT_EQ(row(v), 1);  // the first failure stays
    EXPECT_EQ(v.getlasterrmsg().view(), r.message);
    EXPECT_EQ(v.currentstate(), scrvrk::stfailed);
    // In stfailed a further writerow is refused as out of context, and getlasterrmsg now names
    // that call.
    EXPECT_EQ(row(v), 1);  // failed: every operation out of context
    EXPECT_EQ(v.getlasterrmsg().view(), "WriteRow: Calling out of context");
  }
}

// Writing a nonlinear entry without sethavenlnz is not a returned error code: it throws a
// q5rt::exception carrying scrvrk::nlnzraised.
TEST_F(ScrVrk, NonlinearEntryWithoutTheFlagRaises) {
  scrvrk::tscratchvrk v;
  q5rt::sstr msg;
  ASSERT_TRUE(v.createforwriting(file("m.vrk"), msg).empty());
  ASSERT_EQ(v.writerow({}), 0);
  ASSERT_EQ(v.writecolumn({}), 0);
  try {
    (void)v.writejac(1, 1.0, true);
    ADD_FAILURE() << "no exception";
  } catch (const q5rt::exception& e) {
    EXPECT_EQ(e.message().view(), scrvrk::nlnzraised);
  }
}

TEST_F(ScrVrk, CreationFailuresAndALeftMessageAreReported) {
  // The refused open returns its message and also stores it, so msg equals message(). The printed
  // line appears only once v is destroyed at the end of the captured lambda.
  EXPECT_EQ(captured([&] {
              scrvrk::tscratchvrk v;
              q5rt::sstr msg;
              EXPECT_EQ(v.createforreading(file("missing.vrk"), msg).view(),
                        "Cannot open VRK file " + file("missing.vrk"));
              EXPECT_EQ(msg, v.message());
            }),
            "*** Cannot open VRK file " + file("missing.vrk") + "\n");  // left to the end
  EXPECT_EQ(captured([&] {
              scrvrk::tscratchvrk w;
              q5rt::sstr m;
              (void)w.createforwriting(file("no/dir/m.vrk"), m);
            }),
            "*** Cannot write VRK to " + file("no/dir/m.vrk") + "\n");
}

// ---- damaged files through the loader's records ----

TEST_F(ScrVrk, DamagedFilesGiveClearMessages) {
  const std::string head = "zlmvrk 1 \"ScratchVrk\"\n";
  const std::string rows = "symbol \"equation\" 2 1 0 \"Equations\"\nrecord 1 1 : Eps\n";
  struct rowcase {
    std::string text;
    const char* message;
    const char* why;
  };
  const rowcase cases[] = {
      {"symbol \"equation\" 2 1 0 \"E\"\nrecord 2 1 : Eps\n",
       "Row data does not start with row 1 but 2", "rows start with row 2"},
      {"symbol \"equation\" 1 1 0 \"E\"\nrecord 1 : Eps\n",
       "ReadRow: Symbol equation has dimension 1, expected 2", "rows of the wrong dimension"},
      {"symbol \"equation\" 2 1 0 \"E\"\nrecord 1 1 : Eps\nrecord 1 9 : 1\n",
       "ReadRowUnknown VRK row record 9", "an unknown row code"},
      {rows, "ReadColumn: Symbol variable not found", "no columns"},
      {rows + "symbol \"variable\" 2 1 0 \"V\"\nrecord 1 1 : Eps\nrecord 1 12 : 1\n",
       "ReadColumnUnknown VRK column record 12", "an unknown column code"},
      {rows + "symbol \"variable\" 2 1 0 \"V\"\nrecord 2 1 : Eps\n",
       "Column data does not start with column 1 but 2", "columns start with column 2"},
      {rows +
           "symbol \"variable\" 2 1 0 \"V\"\nrecord 1 1 : Eps\nrecord 1 9 : 2\nrecord 1 33 : 1\n",
       "ReadJac: the column holds fewer Jacobian entries than its count", "an entry missing"},
  };
  for (const rowcase& c : cases) {
    SCOPED_TRACE(c.why);
    testutil::write_file(file("bad.vrk"), head + c.text);
    std::int32_t rc = -1;
    // A layout-5 file is opened through the general matrix reader crmat.
    gdutils::modfileptr h = gdutils::crmat(rc, 5, 0, 0, file("bad.vrk"));
    ASSERT_TRUE(h);
    gdutils::matrow r;
    gdutils::matcol col;
    gdutils::matdat d;
    // The && stops at the first failing read. Entries are read only if the column read succeeded,
    // up to its nonzero count.
    bool ok = gdutils::rdmathead(*h) && gdutils::rdmatrow(*h, r) && gdutils::rdmatcol(*h, col);
    for (std::int32_t k = 0; ok && k < col.nzcount; ++k) ok = gdutils::rdmatdat(*h, d);
    EXPECT_FALSE(ok);
    // The handle's message is the file name, a colon and the object's text.
    EXPECT_EQ(h->errmsg.view(), file("bad.vrk") + ": " + c.message);
    const std::string out = captured([&] { (void)gdutils::closemod(h); });
    // A message the object holds is printed by the close; the handle's own is not.
    if (std::string_view(c.message).starts_with("ReadJac")) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(out, std::string("*** Problems in CloseMod: ") + c.message + "\n");
    }
  }
  // A file without the expected header is refused at the open, with vrkopenfailed and a printed
  // line.
  testutil::write_file(file("bad.vrk"), "not a data-exchange file\n");
  std::int32_t rc = -1;
  EXPECT_EQ(captured([&] { EXPECT_FALSE(gdutils::crmat(rc, 5, 0, 0, file("bad.vrk"))); }),
            "*** OpenMod for " + file("bad.vrk") + " failed: Cannot open VRK file " +
                file("bad.vrk") + "\n");
  EXPECT_EQ(rc, gdutils::vrkopenfailed);
}

// ---- whole models and solutions ----

// The parts of the model record that the scratch files carry.
struct snapshot {
  std::vector<std::int32_t> rowtype, rowmatch, coltype, colsos, rowfirst, rowlast;
  std::vector<double> rowrhs, rowmarginal, collower, collevel, colupper, colmarginal, colprio, pool;
  std::vector<std::string> entries, code;
  // The defaulted == compares every vector, so one different field or entry makes two loads
  // unequal.
  bool operator==(const snapshot&) const = default;
};

// Copies the scalar vectors, then flattens the Jacobian into text. Each column's entries are
// listed by walking colnext, then each row's nonlinear entries by walking rownlnext, so both link
// orders are part of the comparison.
snapshot take(const gcdata::tmodel& m) {
  snapshot s{m.rowtype,     m.rowmatch,    m.coltype,  m.colsosset, m.rowfirstinstr, m.rowlastinstr,
             m.rowrhs,      m.rowmarginal, m.collower, m.collevel,  m.colupper,      m.colmarginal,
             m.colpriority, m.pool,        {},         {}};
  for (std::size_t j = 0; j < m.colfirst.size(); ++j) {
    for (const zlmspecs::tjacrec* e = m.colfirst[j]; e != nullptr; e = e->colnext) {
      s.entries.push_back(std::to_string(e->col) + "," + std::to_string(e->row) + "," +
                          std::to_string(e->jacval) + "," + std::to_string(e->nonlin));
    }
  }
  for (std::size_t r = 0; r < m.rownlfirst.size(); ++r) {
    for (const zlmspecs::tjacrec* e = m.rownlfirst[r]; e != nullptr; e = e->rownlnext) {
      s.entries.push_back("nl " + std::to_string(e->row) + "," + std::to_string(e->col));
    }
  }
  for (const ctvnl::tnlcode& c : m.instr) {
    // Instructions are recorded as the numeric opcode code and operand, so two loads compare on
    // values only.
    s.code.push_back(std::to_string(ctvnl::code(c.opcode)) + " " + std::to_string(c.operand));
  }
  return s;
}

// Loads the control file and its scratch files, the names taken in the control's folder.
snapshot load(const std::string& ctl, const std::string& mat = "", const std::string& cod = "",
              std::int32_t filetype = -1) {
  q5rt::sstr msg;
  EXPECT_TRUE(gcload::loadcontrol(ctl, msg)) << msg.view();
  gcdata::tmodel& m = gcdata::mymodel;
  const std::string folder = fs::path(ctl).parent_path().string() + "/";
  // Names in the control file are taken in the control's folder, unless the caller passes a full
  // path to override them.
  m.matfile.assign_cut(mat.empty() ? folder + std::string(m.matfile.view()) : mat);
  m.instrfile.assign_cut(cod.empty() ? folder + std::string(m.instrfile.view()) : cod);
  // The default -1 keeps the control file's file type.
  if (filetype >= 0) m.filetype = filetype;
  EXPECT_EQ(gcload::loaddata(), gcload::loadok);
  return take(m);
}

TEST_F(ScrVrk, ModelsReadBackAsInTheTextAndBinaryLayouts) {
  for (const char* fixture : {"layout0", "layout3"}) {
    SCOPED_TRACE(fixture);
    const std::string ctl =
        testutil::source_dir() + "/tests/e2e/fixtures/" + fixture + "/model.ctl";
    const snapshot original = load(ctl);
    ASSERT_FALSE(original.entries.empty());
    ASSERT_FALSE(original.code.empty());
    // The fixture is rewritten in the text layout, binary layouts 1 and 2, and the data-exchange
    // layout 5.
    for (const std::int32_t layout : {0, 1, 2, 5}) {
      SCOPED_TRACE(layout);
      (void)load(ctl);
      // withlayout builds the file type to write from the model's own type and the layout under
      // test.
      const std::int32_t ft = scratchwrite::withlayout(gcdata::mymodel.filetype, layout);
      ASSERT_EQ(scratchwrite::writemodel(gcdata::mymodel, ft, file("m.mat"), file("m.cod")), "");
      // Layout 5 keeps the instructions in the matrix file, so the matrix name is passed for both.
      EXPECT_TRUE(load(ctl, file("m.mat"), layout == 5 ? file("m.mat") : file("m.cod"), ft) ==
                  original);
    }
  }
}

// The solution of a model in layout 5 reads back as the text layout's.
TEST_F(ScrVrk, SolutionsReadBackAsInTheTextLayout) {
  const std::string ctl = testutil::source_dir() + "/tests/e2e/fixtures/layout0/model.ctl";
  (void)load(ctl);
  gcdata::tmodel& m = gcdata::mymodel;
  gcdata::gcallocsolution();
  // Rows and columns get distinct levels, bases and marginals: row 1 gets a zero marginal and
  // column 1 basis 0.
  for (std::size_t i = 0; i < m.rowlevel.size(); ++i) {
    m.rowlevel[i] = 1.5 * static_cast<double>(i + 1);
    m.rowbasis[i] = 2;
    m.rowmarginal[i] = i == 0 ? 0.0 : -0.25;
  }
  for (std::size_t j = 0; j < m.collevel.size(); ++j) {
    m.collevel[j] = 2.0;
    m.colbasis[j] = j == 0 ? 0 : 2;
    m.colstatus[j] = 1;
  }
  m.solvestat = zlmspecs::solvestatus::normalcompletion;
  m.modelstat = zlmspecs::modelstatus::locallyoptimal;
  auto readall = [](std::int32_t ft, const std::string& name) {
    std::vector<std::string> got;
    std::int32_t rc = -1;
    gdutils::modfileptr h = gdutils::crsol(rc, ft, name);
    EXPECT_TRUE(h) << rc;
    if (!h) return got;
    std::int32_t index = 0;
    double value = 0;
    // Part 0 reads head items until index 0, then every row and column record. Part 1 reads the
    // tail items and stops.
    for (int part = 0; part < 2; ++part) {
      while (gdutils::rdsolheadtail(*h, index, value) && index != 0) {
        if (value == zlmspecs::valna) continue;  // layout 5 stores no NA item
        got.push_back("item " + std::to_string(index) + " " + std::to_string(value));
      }
      if (part == 1) break;
      const gcdata::tmodel& mm = gcdata::mymodel;
      for (std::int32_t k = 0; k < mm.rows + mm.cols; ++k) {
        // wrsolrowsdone is called when the row records end, before the first column record is
        // read.
        if (k == mm.rows) gdutils::wrsolrowsdone(*h);
        gdutils::solrec r;
        EXPECT_TRUE(gdutils::rdsolrecex(*h, r)) << h->errmsg.view();
        got.push_back(std::to_string(r.status) + " " + std::to_string(r.basis) + " " +
                      std::to_string(r.level) + " " + std::to_string(r.marginal));
      }
    }
    EXPECT_EQ(gdutils::closemod(h), 0);
    return got;
  };
  // Index false holds the text layout's records and index true holds layout 5's.
  std::vector<std::string> bylayout[2];
  for (const std::int32_t layout : {0, 5}) {
    m.filetype = layout;
    m.solfile.assign_cut(file("m" + std::to_string(layout) + ".sol"));
    gcdata::gcwritesol();
    // The solution is written through gcwritesol with the model's file type and name set, then
    // read back with crsol in the same layout.
    bylayout[layout == 5] = readall(layout, file("m" + std::to_string(layout) + ".sol"));
  }
  EXPECT_FALSE(bylayout[0].empty());
  // Head item 9 is dropped once rows are written in layout 5.
  std::vector<std::string> text = bylayout[0];
  std::erase_if(text, [](const std::string& s) { return s.starts_with("item 9 "); });
  EXPECT_EQ(bylayout[1], text);
}

}  // namespace
