// Model loading: the small model in every layout, what the load derives (instruction
// ranges, function use, Jacobian lists, bound classes and kinds) and the refusal of
// malformed, truncated and out-of-range scratch files with "*** " lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/statlib.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "instance/gdutils_records.h"
#include "support/modelfiles.h"
#include "support/modelrecord.h"
#include "support/testutil.h"

namespace {

using gcdata::tmodel;

// The scratch goldens: rows 2.5 * sqr(x1) + x2 =E= 3 and x1 + 2 x2 =L= 4.
std::string golden(const std::string& name) {
  // Reads a fixture from the source tree, so the test does not depend on the folder it runs in.
  return testutil::read_file(testutil::source_dir() + "/tests/instance/fixtures/scratch/" + name);
}

// The instruction file as text: opcode and operand pairs Header, PushV of column 1, CallArg1 of
// function 9, MulI of constant 1 and Store of row 1. Then an empty relocation table and a pool
// with one constant, 2.5.
constexpr const char* goodcod =
    "$NL CODE\n18 0\n1 1\n20 9\n12 1\n3 1\n"
    "$VARIABLE RELOCATION TABLE\n0\n$CONSTANT POOL\n1\n2.5\n";
// The head line of the matrix text. The bounds below use 3E300 and 4E300 from it in place of plus
// and minus infinity.
constexpr const char* head = "3E300 4E300 1E300 2E300 5E300 1E301\n";

// Two row records (type, rhs and two more fields), then per column a record led by its entry
// count, lower bound, level and upper bound, each followed by its entries as row, value and
// nonlinear flag. Column 1 has x1 at level 1 with entries 5 (nonlinear) and 1, and column 2 has x2
// at level 0.5.
std::string goodmat() {
  return std::string(head) +
         "0 3 0 0\n2 4 0 2\n"
         "2 0 1 3E300 0 0 0\n1 5 1\n2 1 0\n"
         "2 4E300 0.5 10 0 0 0\n1 1 0\n2 2 0\n";
}

// The status-file lines that the load writes (the log stays off).
struct statuslines {
  std::vector<std::string> lines;
  // Keeps only what arrives on channel 1. The user pointer is the statuslines object that
  // registered this callback.
  static void take(const q5rt::sstr& text, std::int32_t channel, void* user) {
    if (channel == 1) static_cast<statuslines*>(user)->lines.push_back(text.str());
  }
  // Opens the status output and points its writes at this object, so each test sees only the lines
  // written while its statuslines exists.
  statuslines() {
    (void)statlib::gstatopen(0, 2, "");
    statlib::registerwritecallback(&take, this);
  }
  // Unregisters, so no write after this object's end reaches a dangling pointer. Only one object
  // may be alive at a time, which is why each loop declares it inside its own row.
  ~statuslines() { statlib::registerwritecallback(nullptr, nullptr); }
  // Lines keep their "=C" prefix and their newline, so all() reads like the status file itself.
  std::string all() const {
    std::string s;
    for (const auto& l : lines) s += l;
    return s;
  }
};

class LoadData : public testing::Test {
 protected:
  // The small model's control values with the two files in the folder.
  tmodel control(std::int32_t filetype = 0) const {
    // Counts match the fixture files: 2 rows, 2 columns, 4 nonzeros, 5 instructions, one constant
    // and x2 as the objective variable. Any mismatch makes loadmodel fail.
    tmodel m;
    m.rows = 2;
    m.cols = 2;
    m.nonzeros = 4;
    m.instrcount = 5;
    m.poolsize = 1;
    m.objvar = 2;
    m.filetype = filetype;
    m.instrfile.assign_cut(dir.file("m.cod"));
    m.matfile.assign_cut(dir.file("m.mat"));
    return m;
  }
  // Both names are fixed, so every row of a table overwrites the previous row's files.
  void files(const std::string& cod, const std::string& mat) const {
    testutil::write_file(dir.file("m.cod"), cod);
    testutil::write_file(dir.file("m.mat"), mat);
  }

  // A fresh temporary folder per test, removed when the fixture ends.
  testutil::tempdir dir;
};

using testutil::describe;

TEST_F(LoadData, SmallModelLoadsIntoTheSameRecordInEveryLayout) {
  std::vector<std::string> records;
  for (int layout = 0; layout <= 3; ++layout) {
    SCOPED_TRACE(layout);
    const std::string n = std::to_string(layout);
    files(golden("small.cod." + n), golden("small.mat." + n));
    statuslines out;
    tmodel m = control(layout);
    // A matrix name that does not exist makes this load fail. That leaves a cause behind, which
    // the good load below must clear.
    m.matfile.append_cut(".none");
    ASSERT_NE(gcload::loadmodel(m), gcload::loadok);
    m.matfile.assign_cut(dir.file("m.mat"));
    // Drops the failed load's lines, so the check after the good load sees only what that load
    // wrote.
    out.lines.clear();
    ASSERT_EQ(gcload::loadmodel(m), gcload::loadok) << out.all();
    EXPECT_TRUE(out.lines.empty()) << out.all();
    EXPECT_EQ(gcload::loadcause(), "") << "a failed load's cause is gone";
    records.push_back(describe(m));
  }
  // Layout 0 is the reference. Any layout that reads a value differently shows up as a differing
  // description.
  for (std::size_t k = 1; k < records.size(); ++k) EXPECT_EQ(records[k], records[0]) << k;
}

// The small model's matrix written in a layout with the column bounds +infinity (x1's
// upper) and -infinity (x2's lower) as IEEE values, in place of the special values.
std::string infinitebounds(std::int32_t layout) {
  // Reads the text golden and writes the same records into memory in the given layout. The only
  // change is the two special bounds, which become IEEE infinities. ok stays true only while every
  // read succeeds.
  std::int32_t rc = 0;
  const std::string text = golden("small.mat.0");
  gdutils::modfileptr in = gdutils::parsemat(rc, 0, 0, 0, text, "small");
  gdutils::modfileptr out = gdutils::memwrite(rc, layout, "inf");
  gdutils::setmatflags(*out, 0, 0);
  bool ok = gdutils::rdmathead(*in);
  gdutils::wrmathead(*out);
  for (int i = 0; i < 2; ++i) {
    gdutils::matrow r;
    ok = ok && gdutils::rdmatrow(*in, r);
    gdutils::wrmatrow(*out, r);
  }
  for (int j = 0; j < 2; ++j) {
    gdutils::matcol c;
    ok = ok && gdutils::rdmatcol(*in, c);
    // In the small model 3e300 is x1's upper bound and 4e300 is x2's lower bound, per the comment
    // above.
    if (c.upper == 3e300) c.upper = std::numeric_limits<double>::infinity();
    if (c.lower == 4e300) c.lower = -std::numeric_limits<double>::infinity();
    gdutils::wrmatcol(*out, c);
    for (int k = 0; k < c.nzcount; ++k) {
      gdutils::matdat e;
      ok = ok && gdutils::rdmatdat(*in, e);
      gdutils::wrmatdat(*out, e);
    }
  }
  EXPECT_TRUE(ok) << in->errmsg.view();
  return gdutils::closemem(out);
}

// Replaces only the first occurrence. If what is absent, find gives npos and std::string::replace
// throws std::out_of_range.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  return text.replace(text.find(what), what.size(), with);
}

// A real beyond the doubles in a text file ("1e400") reads as the special value that the
// binary layouts give an IEEE infinity: one model gives one record, the bound classes
// included, whatever its layout.
TEST_F(LoadData, InfiniteBoundsGiveTheSameRecordInEveryLayout) {
  // The plain text files give the reference record that every layout below must reproduce.
  files(golden("small.cod.0"), golden("small.mat.0"));
  tmodel want = control(0);
  ASSERT_EQ(gcload::loadmodel(want), gcload::loadok);
  const std::string text =
      replaced(replaced(golden("small.mat.0"), "3E300", "1e400"), "4E300 0.5", "-1e400 0.5");
  for (int layout = 0; layout <= 3; ++layout) {
    SCOPED_TRACE(layout);
    const std::string n = std::to_string(layout);
    // The text layout gets the infinities as reals too large for a double. The binary layouts get
    // IEEE infinities from infinitebounds.
    files(golden("small.cod." + n), layout == 0 ? text : infinitebounds(layout));
    statuslines out;
    tmodel m = control(layout);
    ASSERT_EQ(gcload::loadmodel(m), gcload::loadok) << out.all();
    // Whatever the layout, the load stores the special values 3e300 and 4e300, never an IEEE
    // infinity.
    EXPECT_EQ(m.colupper[0], 3e300);
    EXPECT_EQ(m.collower[1], 4e300);
    EXPECT_EQ(m.colboundclass, (std::vector<std::uint8_t>{2, 3}));
    EXPECT_EQ(describe(m), describe(want));
  }
}

TEST_F(LoadData, WhatTheLoadDerives) {
  files(goodcod, goodmat());
  tmodel m = control();
  // headinfo is zeroed first, so the 2e300 checked below must come from the file's head line.
  m.headinfo.fill(0);
  ASSERT_EQ(gcload::loadmodel(m), gcload::loadok);
  // Even a successful load leaves the failure pair. It stays until something sets the status
  // again, as gcsetstatus does.
  EXPECT_EQ(m.solvestat, zlmspecs::solvestatus::systemfailure);
  EXPECT_EQ(m.modelstat, zlmspecs::modelstatus::errornosolution);
  EXPECT_EQ(m.headinfo[0], 2e300);
  EXPECT_EQ(m.tailinfo[10], 2e300);
  EXPECT_EQ(m.valmin, 4e300);
  EXPECT_EQ(m.rowtype, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(m.rowrhs, (std::vector<double>{3, 4}));
  // Row 1's code runs from its Header to its Store; row 2 is linear.
  EXPECT_EQ(m.rowfirstinstr, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(m.rowlastinstr, (std::vector<std::int32_t>{5, 0}));
  ASSERT_EQ(m.instr.size(), 5u);
  // instr is zero-based, so instr[2] is instruction 3, the CallArg1 of function 9. That one call
  // gives funcuse[9] the count 1.
  EXPECT_EQ(m.instr[2].opcode, ctvnl::opcode::callarg1);
  EXPECT_EQ(m.instr[2].operand, 9);
  EXPECT_EQ(m.pool, (std::vector<double>{2.5}));
  EXPECT_EQ(m.funcuse[9], 1);
  EXPECT_EQ(m.collevel, (std::vector<double>{1, 0.5}));
  EXPECT_EQ(m.colupper, (std::vector<double>{3e300, 10}));
  // x1 >= 0: lower only, positive; x2 <= 10 from minus infinity: upper only, negative.
  EXPECT_EQ(m.colboundclass, (std::vector<std::uint8_t>{2, 3}));
  // For continuous columns colsosset holds the bound kind counted in boundkindcount: x1 has kind 2
  // and x2 kind 1, so kinds 1 and 2 each count once.
  EXPECT_EQ(m.colsosset, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(m.boundkindcount, (std::array<std::int32_t, 3>{0, 1, 1}));
  // The load makes neither the solution arrays nor the scales; gcallocsolution creates the former.
  EXPECT_TRUE(m.rowlevel.empty());
  EXPECT_TRUE(m.colbasis.empty());
  EXPECT_TRUE(m.rowscale.empty());
  // Rows list their elements in column order; only the nonlinear one is in the
  // nonlinear list.
  const std::string lists = describe(m);
  // describe writes per row its columns and then its nonlinear columns after "nl:". Per column it
  // writes row=value, with "n" marking a nonlinear entry.
  EXPECT_NE(lists.find("row 1: 1 2 nl: 1\n"), std::string::npos) << lists;
  EXPECT_NE(lists.find("row 2: 1 2 nl:\n"), std::string::npos) << lists;
  EXPECT_NE(lists.find("col 1: 1=5n 2=1\n"), std::string::npos) << lists;
  EXPECT_NE(lists.find("col 2: 1=1 2=2\n"), std::string::npos) << lists;
}

TEST_F(LoadData, BoundClassAndKindOfContinuousColumns) {
  struct row {
    const char* bounds;  // lower and upper as the matrix file writes them
    std::uint8_t boundclass;
    std::int32_t kind;
    const char* why;
  };
  // For example, "-5 0" has two finite bounds, so class 1, and nothing above 0, so kind 1. "0 0"
  // has equal bounds, so class 4, and nothing below 0, so kind 2.
  constexpr row rows[] = {
      {"0 0", 4, 2, "0..0 is fixed and positive"},
      {"-5 0", 1, 1, "-5..0: both bounds, negative"},
      {"4E300 7", 3, 1, "-inf..7: upper only, negative"},
      {"3 10", 1, 0, "3..10: both bounds, free"},
      {"4E300 3E300", 0, 0, "free both ways"},
      {"2.5 2.5", 4, 0, "fixed away from 0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string bounds = r.bounds;
    const std::string lower = bounds.substr(0, bounds.find(' '));
    const std::string upper = bounds.substr(bounds.find(' ') + 1);
    // One column without entries, whose level is its lower bound, and no rows. The empty
    // instruction file is never read, because the count below is 0.
    files("", std::string(head) + "0 " + lower + " " + lower + " " + upper + " 0 0 0\n");
    tmodel m = control();
    m.rows = 0, m.cols = 1, m.nonzeros = 0, m.instrcount = 0, m.objvar = 0;
    ASSERT_EQ(gcload::loadmodel(m), gcload::loadok);
    EXPECT_EQ(m.colboundclass[0], r.boundclass);
    EXPECT_EQ(m.colsosset[0], r.kind);
    EXPECT_EQ(m.boundkindcount[static_cast<std::size_t>(r.kind)], 1);
    // Only class 4, equal bounds, counts as a fixed column.
    EXPECT_EQ(m.fixedcols, r.boundclass == 4 ? 1 : 0);
  }
}

TEST_F(LoadData, NoInstructionsOpensNoInstructionFile) {
  files("", std::string(head) + "0 3 0 0\n1 0 0 1 0 0 0\n1 2 0\n");
  tmodel m = control();
  m.rows = 1, m.cols = 1, m.nonzeros = 1, m.instrcount = 0, m.objvar = 1;
  // The instruction file does not exist, yet the load succeeds, because no instruction file is
  // opened when the count is 0.
  m.instrfile.assign_cut(dir.file("missing.cod"));
  ASSERT_EQ(gcload::loadmodel(m), gcload::loadok);
  EXPECT_TRUE(m.instr.empty());
  EXPECT_EQ(m.rowfirstinstr, (std::vector<std::int32_t>{0}));
}

TEST_F(LoadData, ScalesAskedForButNotInTheFileReadAsOne) {
  files(goodcod, goodmat());
  tmodel m = control();
  // Asks for scales that the file, written without them, does not hold. The load then makes both
  // scale arrays all ones and sets scalevalues.
  m.scaleopt = 1;
  ASSERT_EQ(gcload::loadmodel(m), gcload::loadok);
  EXPECT_EQ(m.scalevalues, 1);
  EXPECT_EQ(m.rowscale, (std::vector<double>{1, 1}));
  EXPECT_EQ(m.colscale, (std::vector<double>{1, 1}));
}

TEST_F(LoadData, BadFilesAreReportedAndFailTheLoad) {
  const std::string cod = goodcod;
  const std::string mat = goodmat();
  const auto replace = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  struct row {
    std::string cod;
    std::string mat;
    void (*adjust)(tmodel&);
    std::int32_t rc;
    std::string message;  // part of the status-file lines; "@" stands for the folder
    const char* why;
  };
  const auto none = [](tmodel&) {};
  // Each row spoils one thing, either the text or a control value, and names the return code and a
  // piece of the status lines. The lines checked are cut short, have bad operands, counts or
  // types, or declare sizes the files cannot hold.
  const row rows[] = {
      {cod.substr(0, 20), mat, none, gcload::loadinstrfailed,
       "=C*** Error in instruction file @m.cod, line 4: Read past end of file",
       "instruction file cut short"},
      {replace(cod, "3 1\n", "3 3\n"), mat, none, gcload::loadinstrfailed,
       "=C*** Error in instruction file @m.cod, instruction 5: Store of row 3 outside 1..2",
       "Store of a row the model does not have"},
      {replace(cod, "3 1\n", "3 0\n"), mat, none, gcload::loadinstrfailed, "Store of row 0",
       "Store of row 0"},
      {replace(cod, "1 1\n", "1 7\n"), mat, none, gcload::loadinstrfailed,
       "instruction 2: PushV of column 7 outside 1..2", "column operand out of range"},
      {replace(cod, "12 1\n", "12 2\n"), mat, none, gcload::loadinstrfailed,
       "instruction 4: MulI of constant 2 outside 1..1", "pool entry out of range"},
      {replace(cod, "12 1\n", "45 1\n"), mat, none, gcload::loadinstrfailed,
       "instruction 4: unknown opcode 45", "unknown opcode"},
      {replace(cod, "POOL\n1\n", "POOL\n2\n"), mat, none, gcload::loadinstrfailed,
       "@m.cod: constant count 2 outside 0..1", "more constants than the pool holds"},
      {replace(cod, "POOL\n1\n", "POOL\n-1\n"), mat, none, gcload::loadinstrfailed,
       "constant count -1 outside 0..1", "negative constant count"},
      {cod, mat, [](tmodel& m) { m.instrcount = 4; }, gcload::loadinstrfailed,
       "@m.cod: the file does not hold 4 instructions", "fewer instructions declared"},
      {cod, mat, [](tmodel& m) { m.instrcount = 6; }, gcload::loadinstrfailed,
       "@m.cod, line 7: Invalid numeric format", "more instructions declared"},
      {cod, mat, [](tmodel& m) { m.instrcount = 40; }, gcload::loadinstrfailed,
       "@m.cod: 40 instructions declared, the file is shorter",
       "far more instructions than the file can hold"},
      {cod, replace(mat, "2 4 0 2\n", "9 4 0 2\n"), none, gcload::loadmatrixfailed,
       "=C*** Error in matrix file @m.mat, row 2: unknown row type 9", "row type out of range"},
      {cod, replace(mat, "2 4E300", "2 4E300 0.5 10 0 8 0\n1 1 0\n2 2 0\n#"), none,
       gcload::loadmatrixfailed, "column 2: unknown column type 8", "column type out of range"},
      {cod, replace(mat, "2 1 0\n", "3 1 0\n"), none, gcload::loadmatrixfailed,
       "column 1: Jacobian entry in row 3 outside 1..2", "entry in a row the model lacks"},
      {cod, replace(mat, "1 5 1\n", "0 5 1\n"), none, gcload::loadmatrixfailed,
       "column 1: Jacobian entry in row 0 outside 1..2", "entry in row 0"},
      {cod, replace(mat, "2 0 1 3E300", "-1 0 1 3E300"), none, gcload::loadmatrixfailed,
       "column 1: negative nonzero count -1", "negative nonzero count"},
      {cod, mat.substr(0, mat.size() - 8), none, gcload::loadmatrixfailed,
       "@m.mat, line 8: Read past end of file", "matrix file cut short"},
      {cod, replace(mat, "2 4 0 2", "2 4x 0 2"), none, gcload::loadmatrixfailed,
       "@m.mat, line 3: Invalid numeric format", "malformed number"},
      {cod, mat + "1 1 0\n", none, gcload::loadmatrixfailed,
       "=C*** Error in matrix file @m.mat: the file holds more than 2 rows and 2 columns",
       "an entry more than the last column's count"},
      {cod, mat, [](tmodel& m) { m.cols = 1, m.objvar = 1; }, gcload::loadmatrixfailed,
       "the file holds more than 2 rows and 1 columns", "fewer columns declared"},
      {cod, mat, [](tmodel& m) { m.poolsize = 1500000000; }, gcload::loadinstrfailed,
       "@m.cod: 1500000000 constants declared, the file is shorter",
       "a pool size no file of this size can hold"},
      {cod, mat, [](tmodel& m) { m.rows = 2000000000; }, gcload::loadmatrixfailed,
       "@m.mat: 2000000000 rows and 2 columns declared, the file is shorter",
       "a row count no file of this size can hold: no arrays made"},
      {cod, mat, [](tmodel& m) { m.rows = -1; }, gcload::loadbadsizes,
       "=C*** Control file gives a negative count of rows: -1", "negative row count"},
      {cod, mat, [](tmodel& m) { m.poolsize = -2; }, gcload::loadbadsizes,
       "negative count of constants: -2", "negative pool size"},
      {cod, mat, [](tmodel& m) { m.objvar = 3; }, gcload::loadbadsizes,
       "=C*** Control file gives objective variable 3 outside 0..2", "objective variable"},
      {cod, mat, [](tmodel& m) { m.objrow = -1; }, gcload::loadbadsizes,
       "objective row -1 outside 0..2", "objective row"},
      {cod, mat, [](tmodel& m) { m.instrfile.append_cut(".none"); }, gcload::loadinstrfailed,
       "=C*** could not open instruction file @m.cod.none\n=C*** RC=2 No such file or directory",
       "instruction file missing"},
      {cod, mat, [](tmodel& m) { m.matfile.append_cut(".none"); }, gcload::loadmatrixfailed,
       "=C*** could not open matrix file @m.mat.none\n=C*** RC=2 No such file or directory",
       "matrix file missing"},
      {cod, mat, [](tmodel& m) { m.filetype = -1; }, gcload::loadinstrfailed,
       "=C*** could not open instruction file @m.cod\n=C*** RC=22 Invalid argument",
       "negative file type"},
  };
  // The folder ends in "/" because the messages write it directly in front of the file name.
  const std::string folder = dir.path().string() + "/";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    files(r.cod, r.mat);
    tmodel m = control();
    r.adjust(m);
    statuslines out;
    EXPECT_EQ(gcload::loadmodel(m), r.rc);
    std::string expected = r.message;
    for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
      expected.replace(at, 1, folder);
    EXPECT_NE(out.all().find(expected), std::string::npos) << out.all();
    // The first line written must be an error line, so nothing else is written before it.
    EXPECT_EQ(out.all().rfind("=C*** ", 0), 0u) << out.all();
    // The cause a tool's own line names: the same lines, as one.
    std::string cause;
    // Each line loses its 6-character "=C*** " prefix and its newline, and the lines are joined
    // with ": ". For example, a missing matrix file gives "could not open matrix file X: RC=2 No
    // such file or directory".
    for (const std::string& l : out.lines)
      cause.append(cause.empty() ? "" : ": ").append(l.substr(6, l.size() - 7));
    EXPECT_EQ(gcload::loadcause(), cause);
    // A failed load leaves the same failure pair as a good one, so the status alone cannot tell
    // the two apart.
    EXPECT_EQ(m.solvestat, zlmspecs::solvestatus::systemfailure);
    EXPECT_EQ(m.modelstat, zlmspecs::modelstatus::errornosolution);
  }
}

// The code and the matrix are read side by side, yet the outcome is that of reading the
// code first: a failed code reports only itself and leaves no trace of the matrix, a good
// code lets the matrix's own failure through.
TEST_F(LoadData, FailedCodeHidesTheMatrixBadMatrixStillReported) {
  // Opcode 45 in place of MulI makes instruction 4 fail.
  const std::string badcod =
      std::string(goodcod).replace(std::string(goodcod).find("12 1"), 4, "45 1");
  // Column 1's second entry now names row 3 of a 2-row model.
  const std::string badmat = goodmat().replace(goodmat().find("2 1 0\n"), 6, "3 1 0\n");
  // With the bad code, a good and a bad matrix must give the same result, so the matrix's own
  // error never shows.
  for (const std::string& mat : {goodmat(), badmat}) {
    files(badcod, mat);
    tmodel m = control();
    m.scaleopt = 1;
    statuslines out;
    EXPECT_EQ(gcload::loadmodel(m), gcload::loadinstrfailed);
    EXPECT_NE(out.all().find("unknown opcode 45"), std::string::npos) << out.all();
    EXPECT_EQ(out.all().find("matrix"), std::string::npos) << out.all();
    // The arrays are made at the declared sizes but stay zero, with no entry lists. scaleopt is
    // set only to show that no scales are made either.
    EXPECT_EQ(m.jacelements.size(), 0U);
    EXPECT_EQ(m.rowrhs, (std::vector<double>{0, 0}));
    EXPECT_EQ(m.collevel, (std::vector<double>{0, 0}));
    EXPECT_EQ(m.colfirst, (std::vector<gcdata::elemptr>{nullptr, nullptr}));
    EXPECT_TRUE(m.rowscale.empty());
    EXPECT_EQ(m.scalevalues, 0);
    EXPECT_EQ(m.fixedcols, 0);
  }
  files(goodcod, badmat);
  tmodel m = control();
  statuslines out;
  EXPECT_EQ(gcload::loadmodel(m), gcload::loadmatrixfailed);
  EXPECT_EQ(out.all(), "=C*** Error in matrix file " + dir.file("m.mat") +
                           ", column 1: Jacobian entry in row 3 outside 1..2\n");
  // With good code the matrix error is returned, yet the instruction ranges were already filled.
  EXPECT_EQ(m.rowfirstinstr, (std::vector<std::int32_t>{1, 0}));  // the code was read
}

TEST_F(LoadData, BinaryFilesCutShortOrOverreadAreReported) {
  struct row {
    int layout;
    bool cutcod;       // the instruction file is cut, else the matrix file
    std::size_t keep;  // bytes kept
    std::int32_t instrcount;
    std::int32_t rows;
    std::int32_t cols;
    std::int32_t nonzeros;
    std::int32_t rc;
    const char* message;
    const char* why;
  };
  // The kept sizes cut a record, empty a file, or leave the counts off from what the file holds.
  // The zero fill named in some rows is what the reader takes in place of bytes the file lacks, so
  // a NoOp or an empty column is read rather than a read error.
  constexpr row rows[] = {
      {1, true, 7, 2, 2, 2, 4, gcload::loadinstrfailed, "m.cod, record 1: incomplete record",
       "part of a record"},
      {2, false, 0, 5, 2, 2, 4, gcload::loadmatrixfailed,
       "2 rows and 2 columns declared, the file is shorter", "empty matrix file"},
      {2, false, 800, 5, 700, 2, 4, gcload::loadmatrixfailed, "m.mat, record 2: read past the end",
       "far more rows declared than the file holds"},
      {3, true, 800, 300, 2, 2, 4, gcload::loadinstrfailed, "300 instructions declared",
       "instruction count beyond the file"},
      {1, true, 800, 6, 2, 2, 4, gcload::loadinstrfailed,
       "the file does not hold 6 instructions: instruction 6 is not a Store",
       "one instruction more than the file holds: the zero fill reads as a NoOp"},
      {2, false, 800, 5, 1, 2, 4, gcload::loadmatrixfailed, "the file holds more than 1 rows",
       "one row fewer declared: the rest of the file is left over"},
      {1, false, 800, 5, 2, 3, 6, gcload::loadmatrixfailed,
       "m.mat: the file holds 4 Jacobian entries, the control file declares 6",
       "a column more declared: the zero fill reads as a column without entries"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string n = std::to_string(r.layout);
    std::string cod = golden("small.cod." + n);
    // The goldens are reread for each row, so the cut of one row does not carry over into the
    // next.
    std::string mat = golden("small.mat." + n);
    (r.cutcod ? cod : mat).resize(r.keep);
    files(cod, mat);
    tmodel m = control(r.layout);
    m.instrcount = r.instrcount;
    m.rows = r.rows;
    m.cols = r.cols;
    m.nonzeros = r.nonzeros;
    statuslines out;
    EXPECT_EQ(gcload::loadmodel(m), r.rc);
    EXPECT_NE(out.all().find(r.message), std::string::npos) << out.all();
  }
}

// Writes bytes into the named pipe at path in small pieces with pauses, from a thread of
// its own, then closes it. The open does not wait: it is retried until the reader has
// the pipe open (for at most a few seconds), so that a reader that never comes leaves no
// thread behind.
class slowfeed {
 public:
  // bytes_ is set in the initializer list, before the thread that reads it starts in the
  // constructor body. mkfifo fails if the path exists, so each row removes the old pipe first.
  slowfeed(const std::string& path, std::string bytes) : bytes_(std::move(bytes)) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    thread_ = std::thread([this, path] { feed(path); });
  }
  // Joins, so the pipe is closed before the test goes on. The join waits at most about the
  // five-second open deadline when no reader comes.
  ~slowfeed() { thread_.join(); }
  slowfeed(const slowfeed&) = delete;
  slowfeed& operator=(const slowfeed&) = delete;

 private:
  void feed(const std::string& path) const {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int fd = -1;
    // A non-blocking write-only open of a FIFO fails with ENXIO while no reader has it open. It is
    // retried every millisecond, and any other error or the deadline ends the loop.
    while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    // No reader came in time, or the open failed otherwise, so nothing is written.
    if (fd < 0) return;
    (void)::fcntl(fd, F_SETFL, 0);  // writes wait for room
    // 37-byte pieces with 2 ms pauses. A 400-byte feed arrives in 11 pieces, ten of 37 and one of
    // 30, so the reader keeps meeting partial records.
    constexpr std::size_t piece = 37;
    for (std::size_t at = 0; at < bytes_.size(); at += piece) {
      std::this_thread::sleep_for(2ms);
      const std::size_t n = std::min(piece, bytes_.size() - at);
      // A write that is short or fails stops the feed, and the pipe is closed early.
      if (::write(fd, bytes_.data() + at, n) != static_cast<ssize_t>(n)) break;
    }
    ::close(fd);
  }

  std::string bytes_;
  std::thread thread_;
};

// The matrix file is a named pipe fed slowly: the load waits for its bytes and gives the
// record of the file. A feed that stops early is a file cut while the load reads it: the
// load ends with the message of a short file.
TEST_F(LoadData, MatrixFromAPipeFedSlowlyOrCutShort) {
  struct row {
    int layout;
    std::size_t keep;  // bytes fed; 0: all
    std::int32_t rc;
    const char* message;
    const char* why;
  };
  // keep 0 feeds the whole golden. 57 bytes end the text inside a row, and 400 bytes end a binary
  // record.
  constexpr row rows[] = {
      {0, 0, gcload::loadok, "", "text"},
      {1, 0, gcload::loadok, "", "layout 1"},
      {3, 0, gcload::loadok, "", "layout 3"},
      {0, 57, gcload::loadmatrixfailed, "m.fifo, line 4: Read past end of file",
       "text cut in a row"},
      {2, 400, gcload::loadmatrixfailed, "m.fifo, record 1: incomplete record at the end",
       "a binary record cut"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string n = std::to_string(r.layout);
    files(golden("small.cod." + n), golden("small.mat." + n));
    tmodel want = control(r.layout);
    // The reference record comes from the regular files of the same layout.
    ASSERT_EQ(gcload::loadmodel(want), gcload::loadok);
    std::string mat = golden("small.mat." + n);
    if (r.keep > 0) mat.resize(r.keep);
    const std::string fifo = dir.file("m.fifo");
    // Removes the previous row's pipe, since mkfifo refuses an existing path.
    std::filesystem::remove(fifo);
    tmodel m = control(r.layout);
    m.matfile.assign_cut(fifo);
    statuslines out;
    {
      // Its scope ends only after the load and the join, so the checks below run with the feeding
      // thread finished.
      const slowfeed feed(fifo, mat);
      EXPECT_EQ(gcload::loadmodel(m), r.rc) << out.all();
    }
    // A good load must match the regular-file record and write nothing. A failed one must report
    // the short file.
    if (r.rc == gcload::loadok) {
      EXPECT_EQ(describe(m), describe(want));
      EXPECT_TRUE(out.lines.empty()) << out.all();
    } else {
      EXPECT_NE(out.all().find(r.message), std::string::npos) << out.all();
    }
  }
}

// The control file is read, then a scratch file is cut in the middle of a record before
// the load, in the text layout and the binary layouts: the load reports the file with its
// own message and status, and the run goes on with the status pair 13/13.
TEST(LoadCut, AFileCutAfterTheControlFileWasRead) {
  testutil::tempdir dir;
  const std::string base = dir.path().string();
  struct row {
    const char* layout;  // of scratchcopy; empty: the text files as written
    const char* file;
    std::int32_t rc;
    const char* message;
  };
  // Rows with a layout use a copy that scratchcopy makes in that layout. The rows without one cut
  // the text files written by writemodel.
  constexpr row rows[] = {
      {"", "model.mat", gcload::loadmatrixfailed, "=C*** Error in matrix file "},
      {"", "model.cod", gcload::loadinstrfailed, "=C*** Error in instruction file "},
      {"1", "model.mat", gcload::loadmatrixfailed, "record 1: incomplete record"},
      {"2", "model.cod", gcload::loadinstrfailed, "record 1: incomplete record"},
      {"3", "model.mat", gcload::loadmatrixfailed, "record 1: incomplete record"},
      {"4", "model.cod", gcload::loadinstrfailed, "record 1: incomplete record"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.layout) + " " + r.file);
    // Rewrites the example model every row, since the previous row cut one of its files.
    barontest::writemodel(barontest::examplemodel(), base);
    std::string where = base;
    if (*r.layout != '\0') {
      where = base + "/layout" + r.layout + r.file;
      std::filesystem::create_directory(where);
      // The program copies the model named by the control file into the folder in the layout
      // given. Any failure stops the test before the load.
      const testutil::run_result made = testutil::run_program(
          SCRATCHCOPY_PATH, {base + "/model.ctl", r.layout, where}, "", testutil::standinenv());
      ASSERT_EQ(made.exit_code, 0) << made.out;
    }
    // A copy names its files relative to its folder, where the link runs.
    const std::filesystem::path here = std::filesystem::current_path();
    // The copy names its files relative to its folder, as the comment above says, so the current
    // directory must be that folder while the control file and the data are read.
    std::filesystem::current_path(where);
    gcdata::mymodel = gcdata::tmodel{};
    q5rt::sstr msg;
    // The control file is read whole, and only afterwards is a scratch file halved, so the cut
    // shows up in loaddata and not in loadcontrol.
    ASSERT_TRUE(gcload::loadcontrol(where + "/model.ctl", msg)) << msg.view();
    const std::string cut = where + "/" + r.file;
    const std::string bytes = testutil::read_file(cut);
    testutil::write_file(cut, bytes.substr(0, bytes.size() / 2));
    statuslines out;
    // loaddata loads into gcdata::mymodel, the record that loadcontrol filled.
    EXPECT_EQ(gcload::loaddata(), r.rc);
    EXPECT_NE(out.all().find(r.message), std::string::npos) << out.all();
    EXPECT_EQ(gcdata::mymodel.solvestat, zlmspecs::solvestatus::systemfailure);
    EXPECT_EQ(gcdata::mymodel.modelstat, zlmspecs::modelstatus::errornosolution);
    // Restored for each row, so the next row's relative paths start from the test's own directory.
    std::filesystem::current_path(here);
  }
  // The global record is cleared, so no other test sees this model.
  gcdata::mymodel = gcdata::tmodel{};
}

// ---- large generated matrices ----

// A generated model: rows and columns of every type and bound, entries spread over the
// rows, some nonlinear, some columns empty and one column holding many entries.
struct bigmodel {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int32_t nonzeros = 0;
  std::vector<gdutils::matrow> rowrecs;
  std::vector<gdutils::matcol> colrecs;
  std::vector<gdutils::matdat> entries;

  bigmodel(std::int32_t r, std::int32_t c, unsigned seed) : rows(r), cols(c) {
    std::mt19937 rng(seed);
    // Returns a number in 0..n-1.
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Includes 3e300 and 4e300, the special values the head line gives for the infinite bounds.
    const double bounds[] = {0.0, 1.0, -1.0, 3e300, 4e300, 2.5, -7.25};
    for (std::int32_t i = 0; i < rows; ++i) {
      gdutils::matrow row;
      // Types 0..6; the bad-file test uses type 7 as one outside the range.
      row.type = pick(7);
      row.rhs = pick(3) == 0 ? 0.0 : 0.5 * pick(100) - 20;
      row.marginalflag = pick(2);
      row.marginal = row.marginalflag == 1 ? 0.25 * pick(9) : 0.0;
      row.scale = pick(4) == 0 ? 2.0 : 1.0;
      // About one row in five gets a column number in 1..cols as its match, and the rest get 0.
      row.match = pick(5) == 0 ? pick(cols) + 1 : 0;
      rowrecs.push_back(row);
    }
    for (std::int32_t j = 0; j < cols; ++j) {
      gdutils::matcol col;
      // About a third of the columns draw a type 0..6, and the others stay type 0.
      col.type = pick(3) == 0 ? pick(7) : 0;
      col.lower = bounds[pick(7)];
      // About a quarter of the columns get equal bounds, so those are fixed.
      col.upper = pick(4) == 0 ? col.lower : bounds[pick(7)];
      col.level = 0.5 * pick(5);
      // Only types 3 and 4 get a set number, 1..3.
      col.sosset = col.type == 3 || col.type == 4 ? pick(3) + 1 : 0;
      col.priority = col.type != 0 ? 1.0 + pick(4) : 1.0;
      col.scale = pick(3) == 0 ? 4.0 : 1.0;
      const std::int32_t some = pick(5) == 0 ? 0 : pick(std::min(rows, 6)) + 1;
      // A fifth of the columns have no entries, and the rest have 1..min(rows, 6). Column cols / 3
      // gets min(rows, 40): with 300 rows and 500 columns, column 167 holds 40 entries.
      col.nzcount = j == cols / 3 ? std::min(rows, 40) : some;
      // Distinct rows within the column, in no particular order.
      std::vector<std::int32_t> used;
      for (std::int32_t k = 0; k < col.nzcount; ++k) {
        // A row already used moves to the next one, wrapping from rows to 1; for example, 300
        // becomes 1 with 300 rows. This always ends, because a column never has more entries than
        // there are rows.
        std::int32_t row = pick(rows) + 1;
        while (std::find(used.begin(), used.end(), row) != used.end()) row = row % rows + 1;
        used.push_back(row);
        gdutils::matdat e;
        e.row = row;
        e.nonlin = pick(4) == 0;
        e.value = pick(3) == 0 ? 1.0 : 0.125 * pick(64) - 3;
        entries.push_back(e);
      }
      colrecs.push_back(col);
    }
    // The declared count must equal the entries written, or the load reports a mismatch.
    nonzeros = static_cast<std::int32_t>(entries.size());
  }

  void write(const std::string& name, std::int32_t filetype, std::int32_t scaleopt,
             std::int32_t priorityopt) const {
    std::int32_t rc = 0;
    // The file type and the two options decide the layout and which optional fields each record
    // carries.
    gdutils::modfileptr w = gdutils::cwmat(rc, filetype, scaleopt, priorityopt, name);
    ASSERT_TRUE(w) << rc;
    gdutils::wrmathead(*w);
    for (const auto& r : rowrecs) gdutils::wrmatrow(*w, r);
    // The entries are stored flat, so each column takes the next nzcount of them in order.
    std::size_t next = 0;
    for (const auto& c : colrecs) {
      gdutils::wrmatcol(*w, c);
      for (std::int32_t k = 0; k < c.nzcount; ++k) gdutils::wrmatdat(*w, entries[next++]);
    }
    ASSERT_EQ(gdutils::closemod(w), 0);
  }
};

// The record and the status-file lines of loading the two files.
struct loaded {
  std::int32_t rc = 0;
  std::string record;
  std::string lines;
};

// The record is built inside, so the statuslines object exists before loadmodel runs and catches
// every line the load writes.
template <typename Control>
loaded load(const Control& control) {
  tmodel m = control();
  statuslines out;
  loaded l;
  l.rc = gcload::loadmodel(m);
  l.record = describe(m);
  l.lines = out.all();
  return l;
}

class LargeMatrix : public LoadData {
 protected:
  // The code of the first row only: Header, PushV 1, Store 1.
  void writecode(std::int32_t filetype) const {
    // Three instructions, an empty relocation table and no constants, to match the counts set in
    // control below.
    std::int32_t rc = 0;
    gdutils::modfileptr w = gdutils::cwcod(rc, filetype, dir.file("m.cod"));
    ASSERT_TRUE(w);
    gdutils::wrcodhead(*w);
    gdutils::wrcodrec(*w, 18, 0);
    gdutils::wrcodrec(*w, 1, 1);
    gdutils::wrcodrec(*w, 3, 1);
    gdutils::wrcodreloc(*w);
    gdutils::wrcodpool(*w, 0);
    ASSERT_EQ(gdutils::closemod(w), 0);
  }
  // Every generated matrix shares this one-row code, with x1 as the objective variable.
  tmodel control(const bigmodel& b, std::int32_t filetype) const {
    tmodel m = LoadData::control(filetype);
    m.rows = b.rows;
    m.cols = b.cols;
    m.nonzeros = b.nonzeros;
    m.instrcount = 3;
    m.poolsize = 0;
    m.objvar = 1;
    return m;
  }
};

// Every element of the generated model in its column's list, in file order, with its row,
// value and flag; each row's list holds its elements in column order, and its nonlinear
// list the nonlinear ones.
void expectlists(const tmodel& m, const bigmodel& b) {
  std::size_t next = 0;
  // Filled in the order the columns are visited, 1 upward, so each row's vector is the column
  // order that the row list must keep.
  std::vector<std::vector<const zlmspecs::tjacrec*>> byrow(static_cast<std::size_t>(b.rows));
  for (std::int32_t j = 1; j <= b.cols; ++j) {
    const gdutils::matcol& c = b.colrecs[static_cast<std::size_t>(j - 1)];
    // colfirst is read by column number and rowfirst by zero-based index, so both numberings are
    // checked.
    const zlmspecs::tjacrec* e = gcdata::element(m.colfirst, j);
    // Follows exactly nzcount links. A short list hits the null assert, and a long one fails the
    // null check after the loop.
    for (std::int32_t k = 0; k < c.nzcount; ++k, e = e->colnext) {
      ASSERT_NE(e, nullptr) << "column " << j;
      const gdutils::matdat& d = b.entries[next++];
      EXPECT_EQ(e->row, d.row);
      EXPECT_EQ(e->col, j);
      EXPECT_EQ(e->jacval, d.value);
      EXPECT_EQ(e->nonlin, d.nonlin);
      byrow[static_cast<std::size_t>(d.row - 1)].push_back(e);
    }
    EXPECT_EQ(e, nullptr) << "column " << j;
  }
  for (std::size_t i = 0; i < byrow.size(); ++i) {
    std::vector<const zlmspecs::tjacrec*> all, nonlinear;
    for (const zlmspecs::tjacrec* e = m.rowfirst[i]; e != nullptr; e = e->rownext) all.push_back(e);
    for (const zlmspecs::tjacrec* e = m.rownlfirst[i]; e != nullptr; e = e->rownlnext)
      nonlinear.push_back(e);
    EXPECT_EQ(all, byrow[i]) << "row " << i + 1;
    std::vector<const zlmspecs::tjacrec*> want;
    // The nonlinear list must be the row list filtered by the flag, in the same order.
    std::copy_if(byrow[i].begin(), byrow[i].end(), std::back_inserter(want),
                 [](const zlmspecs::tjacrec* e) { return e->nonlin; });
    EXPECT_EQ(nonlinear, want) << "row " << i + 1;
  }
}

TEST_F(LargeMatrix, EveryEntryInItsLists) {
  struct row {
    std::int32_t rows;
    std::int32_t cols;
    std::int32_t filetype;
    std::int32_t scaleopt;
    std::int32_t priorityopt;
    const char* why;
  };
  // Each file type is paired with scale and priority options, as the why texts name them. The
  // single row forces every entry of each column into that row.
  constexpr row rows[] = {
      {300, 500, 1, 0, 0, "layout 1, no optional fields"},
      {300, 500, 101111, 1, 1, "every optional field"},
      {1000, 200, 2004, 0, 1, "layout 4, scales and priorities always"},
      {1, 50, 11, 0, 0, "a single row"},
      {300, 500, 0, 0, 0, "text"},
      {300, 500, 101110, 1, 1, "text with every optional field"},
      {200, 100, 2000, 0, 0, "text, scales and priorities always"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    // A fixed seed makes the same model on every run, so failures can be repeated.
    const bigmodel b(r.rows, r.cols, 7);
    b.write(dir.file("m.mat"), r.filetype, r.scaleopt, r.priorityopt);
    writecode(r.filetype);
    tmodel m = control(b, r.filetype);
    m.scaleopt = r.scaleopt;
    m.priorityopt = r.priorityopt;
    statuslines out;
    ASSERT_EQ(gcload::loadmodel(m), gcload::loadok) << out.all();
    expectlists(m, b);
  }
}

// Whatever is wrong deep in a large file is reported.
TEST_F(LargeMatrix, BadFilesAreReported) {
  struct row {
    void (*spoil)(bigmodel&);
    std::int32_t nonzerosdelta;  // on the declared count
    std::size_t keep;            // bytes of the matrix file kept (0: all)
    std::string trail;           // bytes put behind the file
    const char* message;
    const char* why;
  };
  const auto none = [](bigmodel&) {};
  const row rows[] = {
      {[](bigmodel& b) { b.entries[b.entries.size() - 3].row = b.rows + 1; }, 0, 0, "",
       "outside 1..", "an entry in a row the model does not have"},
      {[](bigmodel& b) { b.entries[5].row = 0; }, 0, 0, "", "Jacobian entry in row 0", "row 0"},
      {[](bigmodel& b) { b.colrecs[b.colrecs.size() / 2].type = 9; }, 0, 0, "",
       "unknown column type 9", "a column type out of range"},
      {[](bigmodel& b) { b.rowrecs[7].type = 7; }, 0, 0, "", "unknown row type 7",
       "a row type out of range"},
      {none, 1, 0, "", "Jacobian entries, the control file declares", "one entry more declared"},
      {none, -1, 0, "", "Jacobian entries, the control file declares", "one entry fewer declared"},
      {none, 0, 1600, "", "read past the end", "the file cut at a record end"},
      {none, 0, 0, std::string("\x01\0\0\0\0\0\0\0", 8), "the file holds more than",
       "a part of a record behind the file"},
      {none, 0, 0, std::string(800, '\0'), "the file holds more than", "a record of zeros more"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    // Spoiled before writing, so the bad value sits deep in an otherwise well-formed file.
    bigmodel b(300, 500, 11);
    r.spoil(b);
    b.write(dir.file("m.mat"), 1, 0, 0);
    // The file is edited as bytes after writing, for the cut and trail rows.
    std::string bytes = testutil::read_file(dir.file("m.mat"));
    if (r.keep > 0) bytes.resize(r.keep);
    bytes += r.trail;
    testutil::write_file(dir.file("m.mat"), bytes);
    writecode(1);
    // Applies the row's change to the declared count after the control values are built from the
    // generated model.
    const auto model = [&] {
      tmodel m = control(b, 1);
      m.nonzeros += r.nonzerosdelta;
      return m;
    };
    const loaded l = load(model);
    EXPECT_EQ(l.rc, gcload::loadmatrixfailed);
    EXPECT_NE(l.lines.find(r.message), std::string::npos) << l.lines;
  }
}

// Text files whose lines are not one record each: the reader takes numbers across line
// ends and skips the rest of a line.
TEST_F(LargeMatrix, TextLinesOtherThanTheWriterWritesThem) {
  // The n-th line (from 0) of the text, changed.
  const auto online = [](std::string text, std::size_t n, std::string (*change)(std::string)) {
    std::size_t at = 0;
    // Skips n newlines. The text must have more than n lines, or the search position wraps around
    // to the start.
    for (std::size_t k = 0; k < n; ++k) at = text.find('\n', at) + 1;
    const std::size_t end = text.find('\n', at);
    return text.replace(at, end - at, change(text.substr(at, end - at)));
  };
  struct row {
    std::size_t line;
    std::string (*change)(std::string);
    bool loads;
    const char* why;
  };
  // An empty line or extra fields on a line still load. A dropped flag shifts every later number
  // and fails, and so does a letter in front of a number.
  const row rows[] = {
      {900, [](std::string l) { return l + "\n"; }, true, "an empty line among the entries"},
      {900, [](std::string l) { return l.substr(0, l.rfind(' ')); }, false,
       "an entry without its flag: the next line's row is taken"},
      {40, [](std::string l) { return l.replace(l.find(' '), 1, "\n"); }, true,
       "a row on two lines"},
      {700, [](std::string l) { return l + " 7 9"; }, true, "more fields than a record takes"},
      {1500, [](std::string l) { return "x" + l; }, false, "a malformed number"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    // Same seed for every row, so each row differs from the plain file only by its one edit.
    const bigmodel b(300, 500, 5);
    b.write(dir.file("m.mat"), 0, 0, 0);
    testutil::write_file(dir.file("m.mat"),
                         online(testutil::read_file(dir.file("m.mat")), r.line, r.change));
    writecode(0);
    const auto model = [&] { return control(b, 0); };
    const loaded l = load(model);
    // Only success or failure is checked; the message varies with where the misreading ends.
    EXPECT_EQ(l.rc == gcload::loadok, r.loads) << l.lines;
  }
  // Line ends of two bytes: the same record as with one.
  const bigmodel b(300, 500, 5);
  b.write(dir.file("m.mat"), 0, 0, 0);
  const auto model = [&] { return control(b, 0); };
  const loaded plain = load(model);
  ASSERT_EQ(plain.rc, gcload::loadok) << plain.lines;
  std::string text = testutil::read_file(dir.file("m.mat"));
  // Puts "\r" before each "\n" and then skips both bytes. For example, "a\nb\n" becomes
  // "a\r\nb\n", and the next search starts at index 3, finding the newline at 4.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
    text.insert(at, "\r");
  }
  testutil::write_file(dir.file("m.mat"), text);
  const loaded crlf = load(model);
  EXPECT_EQ(crlf.rc, gcload::loadok) << crlf.lines;
  // The two-byte line ends must give exactly the record of the plain file.
  EXPECT_EQ(crlf.record, plain.record);
}

}  // namespace
