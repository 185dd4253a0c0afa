// The real binary on model instances in the data-exchange scratch layout (file type 5),
// made from the text fixtures by scratchcopy; the data-exchange stand-in found through the
// system loader's search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

// The data-exchange library for the child processes.
class VrkRun : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("LD_LIBRARY_PATH");
    saved_ = old != nullptr ? old : "";
    had_ = old != nullptr;
    ::setenv("LD_LIBRARY_PATH", testutil::standinlib().c_str(), 1);
  }
  void TearDown() override {
    if (had_) {
      ::setenv("LD_LIBRARY_PATH", saved_.c_str(), 1);
    } else {
      ::unsetenv("LD_LIBRARY_PATH");
    }
  }

  // The layout0 fixture copied to in/ and written in layout 5 to out/; with the example's
  // system folder beside it when sysdir is set, so that BARON runs.
  void makeinstance(bool sysdir = false) {
    fs::create_directory(dir.path() / "out");
    testutil::copycase(fixture("layout0"), dir.path() / "in", sysdir);
    const auto made = testutil::run_program(SCRATCHCOPY_PATH, {"model.ctl", "5", "../out"},
                                            (dir.path() / "in").string());
    ASSERT_EQ(made.exit_code, 0) << made.out;
  }
  testutil::run_result run(const std::vector<std::string>& env = {}) {
    return testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                 (dir.path() / "out").string(), env);
  }
  std::string out(const std::string& name) const {
    return testutil::read_file((dir.path() / "out" / name).string());
  }
  static std::string fixture(const std::string& name) {
    return testutil::source_dir() + "/tests/e2e/fixtures/" + name;
  }
  static std::string banner() {
    std::string line = testutil::run_program(testutil::baronlink_path(), {"AUDIT"}).out;
    if (!line.empty()) line.pop_back();
    return line;
  }
  static std::string withbanner(std::string text) {
    const std::string line = banner();
    for (std::size_t at = text.find("@BANNER@"); at != std::string::npos;
         at = text.find("@BANNER@"))
      text.replace(at, 8, line);
    return text;
  }

  testutil::tempdir dir;

 private:
  std::string saved_;
  bool had_ = false;
};

TEST_F(VrkRun, LoadsALayoutFiveInstanceAndWritesItsSolutionInLayoutFive) {
  makeinstance();
  const testutil::run_result r = run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  // The same run as on the text layout: the log and status file of that fixture.
  // The copy names the original's system folder with its absolute path.
  const std::string sysdir = (dir.path() / "in" / "sysdir").string() + "/";
  const auto golden = [&sysdir](const std::string& name) {
    std::string text = withbanner(testutil::read_file(fixture("layout0/" + name)));
    const std::string relative = "\"sysdir/";
    if (const std::size_t at = text.find(relative); at != std::string::npos)
      text.replace(at, relative.size(), "\"" + sysdir);
    return text;
  };
  EXPECT_EQ(out("model.log"), golden("expected.log"));
  EXPECT_EQ(out("model.sta"), golden("expected.sta"));
  EXPECT_EQ(out("model.sol"),
            "zlmvrk 1 \"ScratchVrk\"\n"
            "symbol \"option\" 1 1 0 \"HTRecord\"\n"
            "record 1 : 13\nrecord 2 : 13\nrecord 9 : 1\n");
}

TEST_F(VrkRun, DamagedDataExchangeFilesEndTheLoadWith13And13) {
  const std::string rowsymbol = "symbol \"equation\" 2";
  // The copy's control file names its files with absolute paths.
  const std::string vrkfile = (dir.path() / "out" / "model.vrk").string();
  struct row {
    std::string extra;  // appended to the file, whose rows are renamed; all of it when
                        // the rows stay
    bool keeprows;
    std::string message;
    bool inlog;
    const char* why;
  };
  const row rows[] = {
      {"", false, "ReadRow: Symbol equation not found", true, "no rows"},
      {"symbol \"equation\" 1 1 0 \"E\"\nrecord 1 : Eps\n", false,
       "ReadRow: Symbol equation has dimension 1, expected 2", true, "rows of the wrong dimension"},
      {"garbage\n", true, "*** OpenMod for " + vrkfile + " failed: Cannot open VRK file " + vrkfile,
       false, "not a data-exchange file"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.why);
    makeinstance();
    std::string vrk = out("model.vrk");
    if (!c.keeprows) vrk.replace(vrk.find(rowsymbol), rowsymbol.size(), "symbol \"equatio\" 2");
    testutil::write_file((dir.path() / "out" / "model.vrk").string(), vrk + c.extra);
    const testutil::run_result r = run();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    if (c.inlog) {
      EXPECT_NE(out("model.log").find(c.message), std::string::npos) << out("model.log");
    }
    EXPECT_NE(out("model.sol").find("record 1 : 13\nrecord 2 : 13\n"), std::string::npos)
        << out("model.sol");
    fs::remove_all(dir.path() / "in");
    fs::remove_all(dir.path() / "out");
  }
}

// An integer field that holds no number ends the load before BARON runs: row 2's type
// would else read as 0, an equation where the model says <=. The copy's row 2 is
// "x1 + 2*x2 <= 4" (type 2), its column 1 continuous (type 0, stored as Eps).
TEST_F(VrkRun, IntegerFieldsWithoutANumberEndTheLoadBeforeBaronRuns) {
  const std::string vrkfile = (dir.path() / "out" / "model.vrk").string();
  const std::string rowtype = "record 2 1 : 2\n";
  const std::string coltype = "record 1 1 1 : Eps\n";
  struct row {
    const std::string& record;  // the record whose value is replaced
    std::string value;          // in the stand-in's spelling
    std::string logline;        // the load's line; empty: BARON runs
    std::string baronrow;       // BARON's row 2 when it runs
    const char* why;
  };
  const std::string refused = "*** Error in matrix file " + vrkfile + ": ";
  const row rows[] = {
      {rowtype, "NA", refused + "ReadRow: row 2: type NA is no integer", "", "not available"},
      {rowtype, "nan", refused + "ReadRow: row 2: type NaN is no integer", "", "NaN"},
      {rowtype, "+Inf", refused + "ReadRow: row 2: type +Inf is no integer", "", "plus infinity"},
      {rowtype, "-Inf", refused + "ReadRow: row 2: type -Inf is no integer", "", "minus infinity"},
      {rowtype, "INF", refused + "ReadRow: row 2: type +Inf is no integer", "",
       "an IEEE plus infinity"},
      {rowtype, "-INF", refused + "ReadRow: row 2: type -Inf is no integer", "",
       "an IEEE minus infinity"},
      {rowtype, "1e300", refused + "ReadRow: row 2: type Undf is no integer", "", "undefined"},
      {coltype, "NA", refused + "ReadColumn: column 1: type NA is no integer", "",
       "a column's type not available"},
      {coltype, "nan", refused + "ReadColumn: column 1: type NaN is no integer", "",
       "a column's type NaN"},
      {rowtype, "7.9", "*** Error in matrix file " + vrkfile + ", row 2: unknown row type 8", "",
       "rounded to a type that does not exist: refused as before"},
      {rowtype, "2", "", "e2:    x1 + 2*x2 <= 4;", "the copy as made: <="},
      {rowtype, "Eps", "", "e2:    x1 + 2*x2 == 4;", "EPS reads as 0: an equation"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.why);
    makeinstance(true);
    std::string vrk = out("model.vrk");
    const std::size_t at = vrk.find(c.record);
    ASSERT_NE(at, std::string::npos) << vrk;
    vrk.replace(at, c.record.size(), c.record.substr(0, c.record.find(':') + 2) + c.value + "\n");
    testutil::write_file(vrkfile, vrk);
    const testutil::run_result r = run(testutil::standinenv());
    EXPECT_EQ(r.exit_code, 0);
    const std::string log = out("model.log");
    const bool baron = fs::exists(dir.path() / "out" / "mybaron.scr");
    if (c.logline.empty()) {
      ASSERT_TRUE(baron) << log;
      EXPECT_EQ(log.find("*** Error in matrix file"), std::string::npos) << log;
      EXPECT_NE(out("mybaron.scr").find("\n" + c.baronrow + "\n"), std::string::npos)
          << out("mybaron.scr");
    } else {
      EXPECT_FALSE(baron) << "no BARON input file";
      EXPECT_NE(("\n" + log).find("\n" + c.logline + "\n"), std::string::npos) << log;
      EXPECT_NE(out("model.sol").find("record 1 : 13\nrecord 2 : 13\n"), std::string::npos)
          << out("model.sol");
    }
    fs::remove_all(dir.path() / "in");
    fs::remove_all(dir.path() / "out");
  }
}

}  // namespace
