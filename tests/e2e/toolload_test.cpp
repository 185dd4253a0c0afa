// Every program that loads a model instance (rowtext, writemodel, scratchcopy, empcheck)
// stops with one line and exit code 1 on a model that cannot be loaded, which names the
// load's own cause: rows and columns that were never read are not walked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

TEST(ToolLoad, AModelThatCannotBeLoadedEndsTheToolWithItsLine) {
  struct tool {
    std::string program;
    std::vector<std::string> args;
  };
  const std::string empcheck = testutil::binary_dir() + "/tests/empcheck";
  const tool tools[] = {
      {ROWTEXT_PATH, {"model.ctl"}},
      {ROWTEXT_PATH, {"model.ctl", "--style", "0"}},
      {WRITEMODEL_PATH, {"model.ctl", "mps", "out/model.mps"}},
      {WRITEMODEL_PATH, {"model.ctl", "lp", "out/model.lp"}},
      {WRITEMODEL_PATH, {"model.ctl", "defvars", "out/none"}},
      {SCRATCHCOPY_PATH, {"model.ctl", "1", "out"}},
      {empcheck, {"model.ctl", "model.emp"}},
  };
  struct row {
    const char* folder;    // under tests/e2e/fixtures
    const char* reason;    // the end of the tool's line: the load's own cause
    const char* loadline;  // the start of the load's own line
    const char* why;
  };
  const row rows[] = {
      {"outcome/text", "could not open instruction file model.cod: RC=2 No such file or directory",
       "*** could not open instruction file model.cod", "no scratch files at all"},
      {"outcome/binary",
       "could not open instruction file model.cod: RC=2 No such file or directory",
       "*** could not open instruction file model.cod", "the same in a binary layout"},
      {"truncated-text", "Error in instruction file model.cod, line 4: Read past end of file",
       "*** Error in instruction file model.cod", "an instruction file cut short"},
      {"malformed", "Error in matrix file model.mat, line 3: Invalid numeric format",
       "*** Error in matrix file model.mat", "a matrix file with a word for a number"},
      {"out-of-range",
       "Error in matrix file model.mat: the file holds more than 1 rows and 2 columns",
       "*** Error in matrix file model.mat", "a matrix file with more rows than declared"},
  };
  const std::string head = "*** Could not load the model of control file \"model.ctl\": ";
  for (const row& r : rows) {
    for (const tool& t : tools) {
      std::string call = fs::path(t.program).filename().string();
      for (const std::string& a : t.args) call += " " + a;
      SCOPED_TRACE(std::string(r.why) + ": " + call);
      testutil::tempdir dir;
      fs::copy(testutil::source_dir() + "/tests/e2e/fixtures/" + r.folder, dir.path(),
               fs::copy_options::recursive);
      fs::create_directory(dir.path() / "out");
      const testutil::run_result got =
          testutil::run_program(t.program, t.args, dir.path().string(), testutil::standinenv());
      EXPECT_EQ(got.exit_code, 1) << "no signal: " << got.out;
      EXPECT_NE(("\n" + got.out).find("\n" + head + r.reason + "\n"), std::string::npos) << got.out;
      EXPECT_TRUE(fs::is_empty(dir.path() / "out")) << "nothing written";
      // The load's own line: in writemodel's log; the others open none and show it on
      // standard output.
      const std::string lines =
          t.program == WRITEMODEL_PATH ? testutil::read_file(dir.file("model.log")) : got.out;
      EXPECT_NE(lines.find(r.loadline), std::string::npos) << lines;
    }
  }
}

}  // namespace
