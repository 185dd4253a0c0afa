// The outcome printer (build/tools/outcome) on known runs: a status file and a solution
// file kept as fixtures, in the text layout with a dictionary and in a binary layout without
// one, compared with golden files; and statustexts, which names a status pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden.h"
#include "support/testutil.h"

namespace {

std::string fixture(const std::string& name) {
  return testutil::source_dir() + "/tests/e2e/fixtures/outcome/" + name;
}

// Both runs are one model's (2 rows, 2 columns, status 2/7) written in two layouts, so the
// numbers of the two goldens agree.
TEST(Outcome, KnownRunsMatchTheirGoldenFiles) {
  struct row {
    const char* name;
    const char* argument;  // the run folder, or a file of it
    const char* why;
  };
  constexpr row rows[] = {
      {"text", "", "text layout, named by its folder: rows and columns by dictionary name"},
      {"binary", "/model.ctl", "layout 2 named by its control file, no dictionary: numbered"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string dir = fixture(r.name);
    const testutil::run_result run = testutil::run_program(
        OUTCOME_PATH, {dir + r.argument}, "", {"LD_LIBRARY_PATH=" + testutil::standinlib()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(testutil::matchesgolden(dir + "/expected.txt", run.out, {{"@DIR@", dir}}));
  }
}

TEST(Outcome, RefusesWhatNamesNoRun) {
  struct row {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    const char* why;
  };
  const std::string outdir = fixture("");
  const std::vector<row> rows = {
      {{}, 2, "usage: outcome [--all] <control file | run folder>\n", "no argument"},
      {{outdir},
       1,
       "*** outcome: no control file (*.ctl) in " + outdir + "\n",
       "a folder without a control file"},
      {{outdir + "missing.ctl"},
       1,
       "*** outcome: control file " + outdir + "missing.ctl: No such file or directory\n",
       "a control file that is not there"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const testutil::run_result run = testutil::run_program(OUTCOME_PATH, r.args);
    EXPECT_EQ(run.exit_code, r.exit_code);
    EXPECT_EQ(run.out.substr(0, r.out.size()), r.out);
  }
}

TEST(Outcome, StatusTextsNamesAPairOrSaysItsUsage) {
  struct row {
    std::vector<std::string> args;
    int exit_code;
    const char* out;
    const char* why;
  };
  const std::vector<row> rows = {
      {{"2", "7"},
       0,
       "solver status 2: Iteration Interrupt\nmodel status 7: Feasible Solution\n",
       "the stand-in's pair"},
      {{"13", "99"},
       0,
       "solver status 13: System Failure\nmodel status 99: (no such status)\n",
       "a number outside the table"},
      {{}, 2, "", "no pair: the usage on standard error"},
      {{"2"}, 2, "", "half a pair"},
      {{"2", "x"}, 2, "", "not a number"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const testutil::run_result run = testutil::run_program(STATUSTEXTS_PATH, r.args);
    EXPECT_EQ(run.exit_code, r.exit_code);
    EXPECT_EQ(run.out, r.out);
  }
}

}  // namespace
