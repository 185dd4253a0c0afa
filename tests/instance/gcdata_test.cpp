/*
 * Tests the shared model record in gcdata: one-based element access, option lookup by key,
 * allocation of the solution arrays, the status pair and the file list, and the log, status and
 * memo files. Tests that use the global gcdata::mymodel get it reset by the fixture before and
 * after, so no test sees fields another one set. The file tests write into a temporary folder and
 * read the text back afterwards. The two tests that end the process run their body in a child
 * process through EXPECT_EXIT, and the parent then checks the files the child left behind.
 */
#include "instance/gcdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/testutil.h"

namespace {

class GcdataTest : public testing::Test {
 protected:
  // A fresh record before each test, so fields set by an earlier test cannot change what this
  // one's calls return.
  void SetUp() override { gcdata::mymodel = gcdata::tmodel{}; }
  // Cleared again afterwards, so fields set here do not outlive the test.
  void TearDown() override { gcdata::mymodel = gcdata::tmodel{}; }
};

// Rows, columns, pool entries and instructions count from 1 in the record's arrays.
TEST_F(GcdataTest, ElementsCountFromOne) {
  // Element numbers 1..3 map to the vector's indices 0..2.
  std::vector<double> levels = {10, 20, 30};
  EXPECT_EQ(gcdata::element(levels, 1), 10);
  EXPECT_EQ(gcdata::element(levels, 3), 30);
  gcdata::element(levels, 2) = 25;  // a place to write to
  EXPECT_EQ(levels[1], 25);
  struct row {
    std::int32_t i;
    double expected;
    const char* why;
  };
  // elementor returns its third argument for any number outside 1..size and the stored value
  // otherwise.
  constexpr row rows[] = {
      {1, 10, "the first element"},     {3, 30, "the last element"},
      {0, -1, "there is no element 0"}, {4, -1, "one beyond the array"},
      {-5, -1, "a negative number"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    // For example, i = 4 on these three levels would be levels[3], one past the end, so the
    // fallback -1 comes back instead.
    EXPECT_EQ(gcdata::elementor(levels, r.i, -1), r.expected);
  }
  // An empty vector has no valid number at all, so even number 1 yields the fallback.
  EXPECT_EQ(gcdata::elementor(std::vector<double>{}, 1, 7.5), 7.5) << "not allocated";
}

TEST_F(GcdataTest, ControlOptionsByKey) {
  struct row {
    void (*set)(gcdata::tmodel&);
    int key;
    bool defined;
    double value;
    const char* why;
  };
  // Each row sets some fields on a fresh record and asks for one key. Keys 1 and 2 also need their
  // flag field set. Keys 3, 5 and 8 turn negatives into 0. Key 20 treats the value 1 as not given.
  // Keys outside 1..21 are never defined.
  const row rows[] = {
      {[](gcdata::tmodel& m) { m.ctlreal8 = 3.5; }, 1, false, 0, "key 1 needs its flag"},
      {[](gcdata::tmodel& m) { m.ctlflag57 = 1, m.ctlreal8 = 3.5; }, 1, true, 3.5,
       "key 1 with flag"},
      {[](gcdata::tmodel& m) { m.ctlflag56 = 1, m.ctlreal7 = -2; }, 2, true, -2, "key 2 with flag"},
      {[](gcdata::tmodel& m) { m.ctlint76 = -1; }, 3, true, 0, "key 3 negative counts as 0"},
      {[](gcdata::tmodel& m) { m.ctlint76 = 7; }, 3, true, 7, "key 3"},
      {[](gcdata::tmodel& m) { m.ctlint77 = 0; }, 4, false, 0, "key 4 needs a positive value"},
      {[](gcdata::tmodel& m) { m.ctlint77 = 12; }, 4, true, 12, "key 4"},
      {[](gcdata::tmodel& m) { m.ctlreal1 = -1; }, 5, true, 0, "key 5 negative counts as 0"},
      {[](gcdata::tmodel& m) { m.ctlreal0 = 1.5; }, 6, true, 1.5, "key 6"},
      {[](gcdata::tmodel& m) { m.ctlreal2 = 2.5; }, 7, true, 2.5, "key 7"},
      {[](gcdata::tmodel& m) { m.ctlint26 = -3; }, 8, true, 0, "key 8 negative counts as 0"},
      {[](gcdata::tmodel& m) { m.ctlreal9 = -9; }, 9, true, -9, "key 9 as it is"},
      {[](gcdata::tmodel& m) { m.ctlint100[4] = -4; }, 14, true, -4, "key 14 when not 0"},
      {[](gcdata::tmodel& m) { m.ctlint100[0] = 0; }, 10, false, 0, "key 10 at 0"},
      {[](gcdata::tmodel& m) { m.ctlreal20[2] = 0.5; }, 17, true, 0.5, "key 17"},
      {[](gcdata::tmodel& m) { m.ctlreal20[4] = 0; }, 19, false, 0, "key 19 at 0"},
      {[](gcdata::tmodel& m) { m.ctlreal5 = 1; }, 20, false, 0, "key 20 at 1 is not given"},
      {[](gcdata::tmodel& m) { m.ctlreal5 = 0.5; }, 20, true, 0.5, "key 20"},
      {[](gcdata::tmodel& m) { m.ctlreal4 = 0; }, 21, false, 0, "key 21 needs a positive value"},
      {[](gcdata::tmodel& m) { m.ctlreal4 = 4; }, 21, true, 4, "key 21"},
      {[](gcdata::tmodel& m) { m.ctlreal9 = 1; }, 0, false, 0, "key 0 is unknown"},
      {[](gcdata::tmodel& m) { m.ctlreal9 = 1; }, 22, false, 0, "key 22 is unknown"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    // Reset for every row, because each row sets different fields and a value left over from the
    // row before could make a key look defined.
    gcdata::mymodel = gcdata::tmodel{};
    r.set(gcdata::mymodel);
    // Starts at 99, not 0, so the rows that expect 0 for an undefined key show that gcgetzolmopt
    // writes 0 over the argument rather than leaving it untouched.
    double value = 99;
    EXPECT_EQ(gcdata::gcgetzolmopt(r.key, value), r.defined);
    EXPECT_EQ(value, r.value);
  }
}

TEST_F(GcdataTest, SolutionArraysAllocatedOnceStatusesClearedEachTime) {
  auto& m = gcdata::mymodel;
  m.rows = 3;
  m.cols = 2;
  // With 3 rows and 2 columns, the row arrays get 3 entries and the column arrays 2.
  gcdata::gcallocsolution();
  EXPECT_TRUE(m.solutionstored);
  // Every row's level can be written by its number right after, as the rows' evaluation does.
  for (std::int32_t r = 1; r <= m.rows; ++r) gcdata::element(m.rowlevel, r) = 10.0 * r;
  for (std::int32_t r = 1; r <= m.rows; ++r)
    EXPECT_EQ(gcdata::elementor(m.rowlevel, r, -1), 10.0 * r) << "row " << r;
  EXPECT_EQ(gcdata::elementor(m.rowlevel, m.rows + 1, -1), -1) << "no row beyond the rows";
  // The size checks the 1-based column count 2, not some larger capacity.
  ASSERT_EQ(m.colstatus.size(), 2U);
  // Markers in the status and basis arrays, so the next call's effect on each array can be told
  // apart.
  m.rowstatus[2] = 7;
  m.colstatus[0] = 8;
  m.colbasis[1] = 9;
  // A second call keeps the levels and the basis but sets every status back to 0.
  gcdata::gcallocsolution();
  EXPECT_EQ(m.rowlevel, (gcdata::unsetarray<double>{10, 20, 30})) << "levels stay";
  EXPECT_EQ(m.colbasis[1], 9) << "basis stays";
  EXPECT_EQ(m.rowstatus[2], 0);
  EXPECT_EQ(m.colstatus[0], 0);
  // With a basis preset both basis arrays hold it, new or old; levels still stay.
  gcdata::gcallocsolution(3);
  EXPECT_EQ(m.rowlevel[1], 20);
  EXPECT_EQ(m.colbasis, (std::vector<std::int32_t>{3, 3}));
  EXPECT_EQ(m.rowbasis, (std::vector<std::int32_t>{3, 3, 3}));
  // An emptied basis array is remade at the row count, 3 entries, and filled with the preset
  // again.
  m.rowbasis.clear();
  gcdata::gcallocsolution(3);
  EXPECT_EQ(m.rowbasis, (std::vector<std::int32_t>{3, 3, 3}));
  // gcsetstatus stores both values on mymodel, where the load and the solver also keep them.
  gcdata::gcsetstatus(zlmspecs::solvestatus::normalcompletion,
                      zlmspecs::modelstatus::locallyoptimal);
  EXPECT_EQ(m.solvestat, zlmspecs::solvestatus::normalcompletion);
  EXPECT_EQ(m.modelstat, zlmspecs::modelstatus::locallyoptimal);
  // addfname appends, so the newest name is at the back of filelist.
  gcdata::addfname("a.lst");
  EXPECT_EQ(gcdata::filelist.back().view(), "a.lst");
}

TEST_F(GcdataTest, LogStatusAndMemoLines) {
  testutil::tempdir dir;
  auto& m = gcdata::mymodel;
  m.logoption = 2;
  m.logfile.assign_cut(dir.file("run.log"));
  m.statfile.assign_cut(dir.file("run.sta"));
  gcdata::gcopenlog();
  gcdata::gcopenstat();
  // With the log and the status file both open, gclogstat writes its line to each.
  gcdata::gclogstat("both places");
  // No memo is open yet, so this line reaches only the status file. The log check below needs the
  // next lines to follow "both places" directly.
  gcdata::gcmemo("no memo yet");
  // The folder does not exist, so the open fails. It writes the "Could not open memo" line and an
  // RC line with the system error text to the log and the status file, and leaves no memo open.
  gcdata::gcopenmemo(dir.file("no/such/memo.txt"));
  EXPECT_FALSE(gcdata::fnmemoopen());
  gcdata::gcopenmemo(dir.file("memo.txt"));
  EXPECT_TRUE(gcdata::fnmemoopen());
  // A memo line goes to the memo file and the status file but never to the log.
  gcdata::gcmemo("memo line");
  gcdata::gcclosememo();
  EXPECT_FALSE(gcdata::fnmemoopen());
  gcdata::gcclosestat();
  gcdata::gccloselog();

  const std::string log = testutil::read_file(dir.file("run.log"));
  const std::string sta = testutil::read_file(dir.file("run.sta"));
  // RC=2 pairs the error number with q5rt's text for it, so the test does not depend on the
  // platform's wording.
  const std::string rc = "*** RC=2 " + q5rt::syserrortext(2).str();
  const std::string nomemo = "*** Could not open memo " + dir.file("no/such/memo.txt");
  // One contiguous find proves the order of the three log lines and that nothing came between
  // them.
  EXPECT_NE(log.find("both places\n" + nomemo + "\n" + rc + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("memo line"), std::string::npos);
  for (const std::string line :
       {"both places", "no memo yet", nomemo.c_str(), rc.c_str(), "memo line"}) {
    // Every status-file line carries a leading "C" before its text.
    EXPECT_NE(sta.find("C" + line + "\n"), std::string::npos) << line << " in\n" << sta;
  }
  EXPECT_EQ(testutil::read_file(dir.file("memo.txt")), "memo line\n");
}

TEST_F(GcdataTest, StatusFileThatCannotOpenEndsTheRun) {
  testutil::tempdir dir;
  const std::string logname = dir.file("dead.log");
  // The status file cannot be opened, so gcopenstat ends the process with the exit code
  // gcdata::statuslost. If gcopenstat returned, abort would give a different exit and the test
  // would fail.
  EXPECT_EXIT(
      {
        auto& m = gcdata::mymodel;
        m.logoption = 2;
        m.logfile.assign_cut(logname);
        m.statfile.assign_cut(dir.file("no/such/run.sta"));
        gcdata::gcopenlog();
        gcdata::gcopenstat();
        std::abort();  // never reached
      },
      testing::ExitedWithCode(gcdata::statuslost), "");
  // The parent reads the log the child wrote, showing that both failure lines were written out
  // before the child exited.
  const std::string log = testutil::read_file(logname);
  EXPECT_NE(log.find("*** Status File open Failed - we are dead\n*** status open failed: " +
                     q5rt::syserrortext(2).str() + "\n"),
            std::string::npos)
      << log;
}

TEST_F(GcdataTest, CloseDownClosesAnOpenMemoFile) {
  testutil::tempdir dir;
  const std::string memo = dir.file("memo.txt");
  // halt(0) ends the child without an explicit gcclosememo.
  EXPECT_EXIT(
      {
        gcdata::gcopenmemo(memo);
        gcdata::gcmemo("kept at exit");
        q5rt::halt(0);
      },
      testing::ExitedWithCode(0), "");
  // The line is in the memo file afterwards, so halt closed the open memo on its way out.
  EXPECT_EQ(testutil::read_file(memo), "kept at exit\n");
}

}  // namespace
