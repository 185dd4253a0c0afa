// scratchcopy's copy is a run of its own: its control file names the copy's scratch files,
// status, solution and log files and scratch folder with absolute paths into the out folder,
// so the link runs it from any folder and leaves the original's folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

// The layout0 fixture with the example's system folder in in/, and an empty out/ for its copy.
struct copyfolders {
  copyfolders() {
    fs::create_directories(out);
    testutil::copycase(testutil::source_dir() + "/tests/e2e/fixtures/layout0", in);
  }
  testutil::tempdir dir;
  const fs::path in = dir.path() / "in", out = dir.path() / "out";
};

TEST(ScratchCopy, ACopyRunsFromAnyFolderAndWritesOnlyIntoItsOwn) {
  const copyfolders f;
  const fs::path &in = f.in, &out = f.out;
  // Made from the original's folder, as the original's relative names ask; the out folder
  // named relative to it.
  const testutil::run_result made = testutil::run_program(
      SCRATCHCOPY_PATH, {"model.ctl", "1", "../out"}, in.string(), testutil::standinenv());
  ASSERT_EQ(made.exit_code, 0) << made.out;
  const std::string control = testutil::read_file((out / "model.ctl").string());
  for (const char* name : {"model.mat", "model.cod", "model.sta", "model.sol", "model.log"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(control.find((out / name).string() + "\n"), std::string::npos) << control;
  }
  // Run from the top of the temporary folder: neither the copy's nor the original's.
  const testutil::run_result run =
      testutil::run_program(testutil::baronlink_path(), {(out / "model.ctl").string()},
                            f.dir.path().string(), testutil::standinenv());
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(testutil::read_file((out / "model.sol").string()).find("\x01"), std::string::npos)
      << "a binary solution file, the layout of the copy";
  EXPECT_NE(testutil::read_file((out / "model.log").string()).find("BARON stand-in: barstatus"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(out / "mybaron.scr")) << "BARON's input file in the copy's folder";
  for (const char* name : {"model.sta", "model.sol", "model.log", "mybaron.scr"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::exists(in / name)) << "the original's folder is left as it was";
  }
}

// A run in the data-exchange layout, read back by outcome: its records, and no "***" line
// (reading past the last record is how the end is found, not a fault).
TEST(ScratchCopy, OutcomeReadsADataExchangeRunCleanly) {
  const copyfolders f;
  const fs::path &in = f.in, &out = f.out;
  const testutil::run_result made = testutil::run_program(
      SCRATCHCOPY_PATH, {"model.ctl", "5", "../out"}, in.string(), testutil::standinenv());
  ASSERT_EQ(made.exit_code, 0) << made.out;
  const testutil::run_result run = testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                                         out.string(), testutil::standinenv());
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const testutil::run_result shown =
      testutil::run_program(OUTCOME_PATH, {out.string()}, out.string(), testutil::standinenv());
  EXPECT_EQ(shown.exit_code, 0) << shown.out;
  // The listing's own "***" lines stand indented; a line of outcome's or a reader's is not.
  EXPECT_FALSE(shown.out.starts_with("***")) << shown.out;
  EXPECT_EQ(shown.out.find("\n***"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("scratch layout 5"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("column 2"), std::string::npos) << shown.out;
}

}  // namespace
