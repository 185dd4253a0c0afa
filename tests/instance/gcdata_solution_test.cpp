// The solution file: its records byte for byte in the text and binary layouts, the
// readers of the same format, and whole files written from the model record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "frame/statlib.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "instance/gdutils_solution.h"
#include "support/testutil.h"

namespace {

// Copies the eight bytes of the double in host byte order, which is how the binary records below
// hold each stored number.
std::string dbl(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}

// The bytes a writing handle produces for one call, the record's zero fill cut off.
template <typename Write>
std::string written(std::int32_t filetype, Write write) {
  std::int32_t rc = 0;
  gdutils::modfileptr h = gdutils::memwrite(rc, filetype, "mem");
  gdutils::setsolflags(*h);
  write(*h);
  std::string bytes = gdutils::closemem(h);
  // Only layouts whose units digit is 1 are trimmed: closemem hands back the record with its zero
  // fill, and everything after the last nonzero byte is cut. Bytes that were all zero would come
  // back empty, since npos + 1 wraps to 0.
  if (filetype % 10 == 1) bytes.erase(bytes.find_last_not_of('\0') + 1);
  return bytes;
}

TEST(SolutionRecords, BytesInTextAndBinaryLayouts) {
  struct row {
    std::int32_t filetype;
    std::int32_t status, basis;
    double level, marginal, scale;
    std::string bytes;
    const char* why;
  };
  // In the text layout a record reads level, marginal, basis, status, and a scales digit of 3
  // (filetype 3000) appends the scale. In the binary layouts a one-byte tag comes first, followed
  // by only the doubles it says are stored.
  const row rows[] = {
      {0, 0, 0, 7.0, 1.5, 1, "0 1.5 0 0\n", "at lower bound: level written as 0"},
      {0, 0, 2, 3.2, 0.0, 1, "3.2 0 2 0\n", "basic row"},
      {0, 1, 1, 4.0, -2.0, 1, "0 -2 1 1\n", "at upper bound with status 1"},
      {3000, 0, 2, 3.2, 0.0, 1, "3.2 0 2 0 1\n", "scales digit 3: the scale follows"},
      {1, 0, 2, 3.2, 0.0, 1, "\x68" + dbl(3.2), "basic row: tag 68 hex, then the level"},
      {1, 0, 0, 7.0, 1.5, 1, "\x50" + dbl(1.5), "at lower bound: tag 50 hex, the marginal"},
      {1, 3, 3, 0.0, 0.0, 1, "\x7f", "superbasic at 0 with marginal 0: the tag alone"},
      {3001, 2, 2, 1.0, 0.5, 2.0, std::string("\x0a") + dbl(1.0) + dbl(0.5) + dbl(2.0),
       "scaled: level, marginal and scale stored"},
      {3001, 0, 2, 1.0, 0.5, 1.0, "\x48" + dbl(1.0) + dbl(0.5), "scaled with scale 1: none"},
      {1001, 0, 2, 1.0, 0.0, 2.0, "\x68" + dbl(1.0), "scales digit 1 writes no scale"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(written(r.filetype,
                      [&](gdutils::tmodfile& h) {
                        gdutils::wrsolrecex(h, r.status, r.basis, r.level, r.marginal, r.scale);
                      }),
              r.bytes);
    // The reader gives the record back, with level 0 at a bound.
    std::int32_t rc = 0;
    std::string data = r.bytes;
    // The binary reader is given a whole 800-byte record, so the short expected bytes are
    // zero-filled to that size. The text layout is read as it stands.
    if (r.filetype % 10 != 0) data.resize(800, '\0');
    gdutils::modfileptr h = gdutils::parsesol(rc, r.filetype, data, "mem");
    gdutils::solrec got;
    ASSERT_TRUE(gdutils::rdsolrecex(*h, got)) << h->errmsg.str();
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(got.basis, r.basis);
    // A record at a bound (basis 0 or 1) is written with level 0, so that is what the reader
    // returns.
    EXPECT_EQ(got.level, r.basis <= 1 ? 0.0 : r.level);
    EXPECT_EQ(got.marginal, r.marginal);
    // The scale is returned only when the handle reports a scaled solution; otherwise it is 1.
    EXPECT_EQ(got.scale, h->scaledsol ? r.scale : 1.0);
    EXPECT_TRUE(got.aswritten);
    // rdsolrec reads the same record (a scale is read past), without the scale.
    std::string twice = r.bytes + r.bytes;
    if (r.filetype % 10 != 0) twice.resize(800, '\0');
    h = gdutils::parsesol(rc, r.filetype, twice, "mem");
    std::int32_t status = -1, basis = -1;
    double level = -1, marginal = -1;
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(gdutils::rdsolrec(*h, status, basis, level, marginal)) << h->errmsg.str();
      EXPECT_EQ(status, got.status);
      EXPECT_EQ(basis, got.basis);
      EXPECT_EQ(level, got.level);
      EXPECT_EQ(marginal, got.marginal);
    }
  }
}

// Bytes that read as a record but that the writer never writes are told apart: a reader of
// a file whose counts disagree with it sees them.
TEST(SolutionRecords, RecordsTheWriterNeverWritesAreMarked) {
  struct row {
    std::int32_t filetype;
    std::string bytes;
    bool aswritten;
    const char* why;
  };
  // Each row holds bytes the reader accepts as a record but the writer would not produce in that
  // form; aswritten must be false for exactly these. For example, "3.2 0 0 0" stores a level
  // although basis 0 is at a bound, where the writer puts 0.
  const row rows[] = {
      {0, "3.2 0 2 0\n", true, "text: a basic row"},
      {0, "0 1.5 0 0\n", true, "text: at its lower bound"},
      {0, "3.2 0 0 0\n", false, "text: a level at a bound"},
      {0, "0 0 4 0\n", false, "text: basis beyond 3"},
      {0, "0 0 2 -1\n", false, "text: status below 0"},
      {0, "1 1001\n2 0\n", false, "text: two tail items read as one record"},
      {1, "\x68" + dbl(3.2), true, "binary: a basic row"},
      {1, "\x74", true, "binary: at a bound, nothing stored"},
      {1, std::string("\x01") + dbl(1001), false, "binary: tail item 1 read as a record"},
      {1, std::string("\x00") + dbl(0), false, "binary: the ending item read as a record"},
      {1, "\x48" + dbl(0) + dbl(1), false, "binary: a stored level of 0"},
      {1, "\x58" + dbl(0), false, "binary: a stored marginal of 0"},
      {1, "\xf4", false, "binary: the unused top bit"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    std::string data = r.bytes;
    // The padding is decided on filetype != 0 here, unlike the units-digit test above; the rows
    // only use layouts 0 and 1, so both rules agree.
    if (r.filetype != 0) data.resize(800, '\0');
    std::int32_t rc = 0;
    gdutils::modfileptr h = gdutils::parsesol(rc, r.filetype, data, "mem");
    gdutils::solrec got;
    ASSERT_TRUE(gdutils::rdsolrecex(*h, got)) << h->errmsg.str();
    EXPECT_EQ(got.aswritten, r.aswritten);
  }
}

TEST(SolutionRecords, HeadItemsAndTheTextReaderAtTheEnd) {
  // A head or tail item is written as an index and a value: a text line in layout 0, an index byte
  // followed by the double in layout 1.
  EXPECT_EQ(written(0, [](gdutils::tmodfile& h) { gdutils::wrsolheadtail(h, 2, 13); }), "2 13\n");
  EXPECT_EQ(written(1, [](gdutils::tmodfile& h) { gdutils::wrsolheadtail(h, 9, 0.5); }),
            "\x09" + dbl(0.5));
  std::int32_t rc = 0;
  const std::string data = "5 12.5\n";
  gdutils::modfileptr h = gdutils::parsesol(rc, 0, data, "sol");
  std::int32_t index = -1;
  double value = -1;
  ASSERT_TRUE(gdutils::rdsolheadtail(*h, index, value));
  EXPECT_EQ(index, 5);
  EXPECT_EQ(value, 12.5);
  // Past the end of the text, the item reader still succeeds and gives index 0 with value 0, which
  // is the ending item.
  ASSERT_TRUE(gdutils::rdsolheadtail(*h, index, value));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(value, 0.0);
  // Past the end, record reads also succeed, each giving status 1, basis 3, and 1e20 for both
  // level and marginal.
  for (int k = 0; k < 2; ++k) {  // every record past the end
    gdutils::solrec r;
    ASSERT_TRUE(gdutils::rdsolrecex(*h, r));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.basis, 3);
    EXPECT_EQ(r.level, 1e20);
    EXPECT_EQ(r.marginal, 1e20);
  }
}

// The small model (x1 in rows 1 and 2, objective variable x2 in rows 1 and 2) loaded into
// gcdata::mymodel, with the solution file in a temporary folder.
class WriteSol : public testing::Test {
 protected:
  void SetUp() override {
    // A 2-row, 2-column instance with 4 nonzeros, 5 instructions and one pool constant. The counts
    // set below must match these files for loaddata to return loadok.
    testutil::write_file(dir.file("m.cod"),
                         "$NL CODE\n18 0\n1 1\n20 9\n12 1\n3 1\n"
                         "$VARIABLE RELOCATION TABLE\n0\n$CONSTANT POOL\n1\n2.5\n");
    testutil::write_file(dir.file("m.mat"),
                         "3E300 4E300 1E300 2E300 5E300 1E301\n0 3 0 0\n2 4 0 2\n"
                         "2 0 1 3E300 0 0 0\n1 5 1\n2 1 0\n2 4E300 0.5 10 0 0 0\n1 1 0\n2 2 0\n");
    gcdata::tmodel& m = gcdata::mymodel;
    // The model record is global, so it is reset before the load; TearDown resets it again after
    // each test.
    m = gcdata::tmodel{};
    m.rows = 2, m.cols = 2, m.nonzeros = 4, m.instrcount = 5, m.poolsize = 1, m.objvar = 2;
    m.instrfile.assign_cut(dir.file("m.cod"));
    m.matfile.assign_cut(dir.file("m.mat"));
    m.solfile.assign_cut(dir.file("m.sol"));
    ASSERT_EQ(gcload::loaddata(), gcload::loadok);
    // Set after the load so that it replaces whatever the load left there. The second row's 2e300
    // is what the tests below treat as an absent marginal, written as "2E300".
    m.rowmarginal = {0.25, 2e300};
  }
  void TearDown() override { gcdata::mymodel = gcdata::tmodel{}; }

  // A stored solution: row 1 basic, row 2 at its upper bound, columns basic and at lower.
  static void storesolution() {
    gcdata::tmodel& m = gcdata::mymodel;
    // The solution arrays are allocated first and then filled; the assignments below replace what
    // the allocation made.
    gcdata::gcallocsolution();
    m.rowlevel = {3, 4};
    m.rowbasis = {2, 1};
    m.rowstatus = {0, 1};
    m.collevel = {1, 0.5};
    m.colbasis = {2, 0};
    m.colmarginal = {0, -1.5};
  }

  std::string write() {
    gcdata::gcwritesol();
    return testutil::read_file(dir.file("m.sol"));
  }

  // The log of writing the solution file under the name.
  std::string writelog(const std::string& name) {
    gcdata::mymodel.solfile.assign_cut(name);
    const std::string log = dir.file("run.log");
    testutil::write_file(log, "");
    // The status log goes to the file only while it is open. Closing it and reopening with (0, 2,
    // "") restores the setting the other tests write under.
    EXPECT_EQ(statlib::gstatopen(2, 2, log), 0);
    gcdata::gcwritesol();
    statlib::gstatclose();
    (void)statlib::gstatopen(0, 2, "");
    return testutil::read_file(log);
  }

  testutil::tempdir dir;
};

// The head expected when the statuses are left as SetUp leaves them. The "0 0" item ends it.
constexpr const char* head13 = "1 13\n2 13\n3 2E300\n4 2E300\n5 2E300\n6 2E300\n9 1\n0 0\n";

TEST_F(WriteSol, StatusThirteenWritesHeadAndTailOnly) {
  gcdata::mymodel.tailinfo[0] = 12.5;  // item 1
  gcdata::mymodel.tailinfo[10] = 3;    // item 12
  // With status 13 no records follow the head. The tail lists only the two items that were set and
  // then the ending item.
  EXPECT_EQ(write(), std::string(head13) + "1 12.5\n12 3\n0 0\n");
}

TEST_F(WriteSol, RecordsByPath) {
  struct row {
    void (*setup)(gcdata::tmodel&);
    std::string records;
    const char* why;
  };
  // Worked example of the scaled row: rowmatch[0] = 2 pairs row 1 with column 2. Row 1 therefore
  // carries column 2's scale 7 and column 2 carries row 1's scale 10. Row 2 and column 1 have no
  // partner and get scale 1.
  const row rows[] = {
      {[](gcdata::tmodel&) {}, "0 0.25 3 0\n0 2E300 3 0\n1 0 3 0\n0.5 0 3 0\n",
       "no solution stored: all basic"},
      {[](gcdata::tmodel&) { storesolution(); }, "3 0.25 2 0\n0 2E300 1 1\n1 0 2 0\n0 -1.5 0 0\n",
       "stored solution"},
      {[](gcdata::tmodel& m) {
         storesolution();
         m.rowlevel.clear();
       },
       "0 0.25 2 0\n0 2E300 1 1\n1 0 2 0\n0 -1.5 0 0\n",
       "stored solution whose rows were not evaluated: levels 0, not made before"},
      {[](gcdata::tmodel& m) {
         storesolution();
         m.filetype = 3000, m.scaleopt = 1, m.scaledsol = 1;
         m.rowscale = {10, 20};
         m.colscale = {3, 7};
         m.rowmatch = {2, 9};  // row 1 matches column 2; row 2 names no column
       },
       "3 0.25 2 0 7\n0 2E300 1 1 1\n1 0 2 0 1\n0 -1.5 0 0 10\n",
       "scaled: a row and its matched column carry each other's scale"},
      {[](gcdata::tmodel& m) { m.filetype = 3000; },
       "0 0.25 3 0 1\n0 2E300 3 0 1\n1 0 3 0 1\n0.5 0 3 0 1\n",
       "scales digit 3 without a stored solution: scale 1"},
      {[](gcdata::tmodel& m) {
         m.rows = 0;
         gcdata::gcallocsolution();
         m.colbasis = {2, 0};
         m.colstatus = {1, 0};
       },
       "1 0 2 1\n0 0 0 0\n", "no rows: the stored solution's columns, not the unsolved path"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    // The cases share one test, so SetUp is run again for each to reload the instance and drop the
    // previous case's settings.
    SetUp();
    gcdata::mymodel.modelstat = zlmspecs::modelstatus::locallyoptimal;
    gcdata::mymodel.solvestat = zlmspecs::solvestatus::normalcompletion;
    r.setup(gcdata::mymodel);
    // Every expected file is this head, then the case's row and column records, then the tail's
    // ending item alone.
    EXPECT_EQ(write(),
              "1 1\n2 2\n3 2E300\n4 2E300\n5 2E300\n6 2E300\n9 1\n0 0\n" + r.records + "0 0\n");
  }
}

// The writer puts the model's slots under the named items that every reader looks up, and
// writes the records exactly when the shared rule says so.
TEST_F(WriteSol, NamedItemsCarryTheModelsSlots) {
  namespace item = gdutils::solitem;
  gcdata::tmodel& m = gcdata::mymodel;
  m.solvestat = zlmspecs::solvestatus::iterationinterrupt;
  m.modelstat = zlmspecs::modelstatus::feasiblesolution;
  m.headinfo[gcdata::headtime] = 7.5;
  m.headinfo[gcdata::headobjective] = 3.25;
  m.tailinfo[gcdata::tailiterations] = 42;
  m.tailinfo[gcdata::tailbound] = -1;
  const std::string sol = write();
  std::int32_t rc = 0;
  gdutils::modfileptr h = gdutils::parsesol(rc, 0, sol, "sol");
  // Collects index/value pairs until the ending item. It is called once for the head and once more
  // for the tail after the records have been read.
  const auto items = [&h] {
    std::map<std::int32_t, double> got;
    std::int32_t index = 0;
    double value = 0;
    while (gdutils::rdsolheadtail(*h, index, value) && index != item::end) got[index] = value;
    return got;
  };
  std::map<std::int32_t, double> head = items();
  EXPECT_EQ(head[item::solvestat], 2);
  EXPECT_EQ(head[item::modelstat], 7);
  EXPECT_EQ(head[item::solvetime], 7.5);
  EXPECT_EQ(head[item::objective], 3.25);
  EXPECT_EQ(head[item::objmarginals], 1);
  // The records are read only when the shared rule says status 7 writes them; otherwise the tail
  // read would start too early.
  ASSERT_TRUE(gdutils::recordswritten(7));
  gdutils::solrec r;
  // One record per row and per column, in that order, between head and tail.
  for (int k = 0; k < m.rows + m.cols; ++k) {
    ASSERT_TRUE(gdutils::rdsolrecex(*h, r));
    EXPECT_TRUE(r.aswritten);
  }
  std::map<std::int32_t, double> tail = items();
  EXPECT_EQ(tail[item::iterations], 42);
  EXPECT_EQ(tail[item::bound], -1);
  // The ending item of the tail must be the last thing in the file.
  EXPECT_TRUE(gdutils::rdnothingleft(*h));
}

TEST_F(WriteSol, ModelStatusDecidesWhetherRecordsFollow) {
  struct row {
    std::int32_t modelstat;
    bool records;
    const char* why;
  };
  constexpr row rows[] = {
      {1, true, "optimal"},
      {9, true, "intermediate non-integer"},
      {10, false, "integer infeasible"},
      {14, false, "no solution returned"},
      {15, true, "solved unique"},
      {17, true, "solved singular"},
      {19, false, "infeasible, no solution"},
      {0, false, "below the table"},
      {20, false, "above the table"},
      {-3, false, "negative"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    gcdata::mymodel.modelstat = zlmspecs::modelstatus{r.modelstat};
    const std::string sol = write();
    // Row 1's record of the unsolved path, "0 0.25 3 0", appears only when records are written, so
    // finding it tells whether the records are there.
    EXPECT_EQ(sol.find("0 0.25 3 0\n") != std::string::npos, r.records) << sol;
    // The writer and the shared rule must agree for every status, including those below, above and
    // outside the table.
    EXPECT_EQ(gdutils::recordswritten(r.modelstat), r.records);
  }
}

TEST_F(WriteSol, HeadItemNineFollowsTheObjectiveRowsMarginals) {
  struct row {
    std::int32_t objvar;
    double marginal1, marginal2;
    const char* item9;
    const char* why;
  };
  // Item 9 is 0 only when objvar names a column of the model and every row holding it has the
  // marginal 2e300. A NaN marginal, an objvar of 0, or one outside 1..cols gives 1.
  constexpr row rows[] = {
      {0, 2e300, 2e300, "9 1\n", "no objective variable"},
      {2, 2e300, 2e300, "9 0\n", "every row of the objective variable NA"},
      {2, 2e300, 0.0, "9 1\n", "one row with a marginal"},
      {2, 2e300, std::numeric_limits<double>::quiet_NaN(), "9 1\n",
       "a NaN marginal counts as present"},
      {3, 2e300, 2e300, "9 1\n", "objective variable beyond the columns: absent"},
      {-1, 2e300, 2e300, "9 1\n", "negative objective variable: absent"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    gcdata::mymodel.objvar = r.objvar;
    gcdata::mymodel.rowmarginal = {r.marginal1, r.marginal2};
    EXPECT_NE(write().find(r.item9), std::string::npos);
  }
}

TEST_F(WriteSol, BinaryLayoutWholeFile) {
  gcdata::mymodel.filetype = 2;
  gcdata::mymodel.modelstat = zlmspecs::modelstatus::optimal;
  gcdata::mymodel.solvestat = zlmspecs::solvestatus::normalcompletion;
  storesolution();
  const std::string sol = write();
  // The whole file is one 800-byte record: four framing bytes at each end and 792 bytes of payload
  // in between, zero-filled past the last item.
  ASSERT_EQ(sol.size(), 800u);
  std::string payload;
  // The head items, each as an index byte followed by its double, in the same order as in the text
  // layout.
  for (const auto& [index, value] : {std::pair{1, 1.0},
                                     {2, 1.0},
                                     {3, 2e300},
                                     {4, 2e300},
                                     {5, 2e300},
                                     {6, 2e300},
                                     {9, 1.0},
                                     {0, 0.0}}) {
    payload += static_cast<char>(index) + dbl(value);
  }
  payload += "\x48" + dbl(3) + dbl(0.25);    // row 1 basic
  payload += "\x55" + dbl(2e300);            // row 2 at upper bound, status 1
  payload += "\x68" + dbl(1);                // column 1 basic, marginal 0
  payload += "\x50" + dbl(-1.5);             // column 2 at lower bound
  payload += std::string(1, '\0') + dbl(0);  // tail: nothing but the ending item
  // The same four bytes frame the record at its start and at offset 796.
  EXPECT_EQ(sol.substr(0, 4), std::string("\x18\x03\0\0", 4));
  EXPECT_EQ(sol.substr(4, payload.size()), payload);
  EXPECT_EQ(sol.substr(4 + payload.size(), 792 - payload.size()),
            std::string(792 - payload.size(), '\0'));
  EXPECT_EQ(sol.substr(796), std::string("\x18\x03\0\0", 4));
}

// What the proof before BARON refuses under the solution file's name, where an open would
// write where it must not, is never opened at the end either: a link to a process's open file
// (here descriptor fd on a file of the user's), whatever ran before.
TEST_F(WriteSol, WhatMayNotStandThereIsNeverOpened) {
  testutil::write_file(dir.file("user.txt"), "the user's own\n");
  // Stays open until after the write attempt, so that /dev/fd/<fd> names an open file of this
  // process while the writer looks at the link.
  const int fd = ::open(dir.file("user.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::filesystem::create_symlink("/dev/fd/" + std::to_string(fd), dir.file("fd.sol"));
  EXPECT_EQ(writelog(dir.file("fd.sol")), "*** failed rewrite on solution: " + dir.file("fd.sol") +
                                              "\n*** It is an open file of a process\n");
  ::close(fd);
  // The refused write must leave the user's file exactly as it was.
  EXPECT_EQ(testutil::read_file(dir.file("user.txt")), "the user's own\n");
}

TEST_F(WriteSol, FileThatCannotBeOpenedIsReportedInTheLog) {
  struct row {
    const char* name;
    std::int32_t filetype;
    const char* rc;
    const char* why;
  };
  constexpr row rows[] = {
      {"no/such/folder/m.sol", 0, "*** RC=2 No such file or directory\n", "missing folder"},
      {"m.sol", 5, "*** RC=5 Input/output error\n", "data-exchange layout: refused"},
      {"folder.sol", 0, "*** RC=21 Is a directory\n", "a folder: the open says why"},
      {"folder.sol", 5, "*** RC=21 Is a directory\n", "a folder in the data-exchange layout"},
  };
  // Made once: the two folder.sol cases both find a folder already standing under the solution
  // file's name.
  std::filesystem::create_directory(dir.file("folder.sol"));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    gcdata::mymodel.filetype = r.filetype;
    EXPECT_EQ(writelog(dir.file(r.name)),
              "*** failed rewrite on solution: " + dir.file(r.name) + "\n" + r.rc);
    // For folder.sol this holds because a folder is not a regular file; for the others no file may
    // have been created at all.
    EXPECT_FALSE(std::filesystem::is_regular_file(dir.file(r.name))) << "no file made there";
  }
}

}  // namespace
