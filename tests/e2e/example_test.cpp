// The bundled example (examples/model) run as scripts/run-example.sh runs it: the control
// file written from its template for a fresh folder, the stand-ins. A normal run logs no
// "***" line, BARON gets a time limit above 0 whatever the option file holds, and the
// stand-in's answer is the one the example's README states, near the optimum 0.5.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/testutil.h"

namespace {

// The template with this clone's paths, the run folder and the option file of the run.
std::string controlfile(const testutil::tempdir& dir) {
  const std::string source = testutil::source_dir();
  std::string text = testutil::read_file(source + "/examples/model/baron.ctl.in");
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"@MODEL@/baron.opt", dir.file("baron.opt")},
      {"@MODEL@", source + "/examples/model"},
      {"@SYSDIR@", source + "/examples/sysdir"},
      {"@RUN@", dir.path().string()},
  };
  for (const auto& [from, to] : paths) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, from.size(), to);
  }
  return text;
}

// The lines of a text that start with the prefix.
std::vector<std::string> lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

TEST(Example, TimeLimitAndAQuietRun) {
  struct row {
    std::string options;
    std::string maxtime;
    bool quiet;
    const char* why;
  };
  const std::string bundled =
      testutil::read_file(testutil::source_dir() + "/examples/model/baron.opt");
  const std::vector<row> rows = {
      {bundled, "MaxTime: 60;", true, "the bundled option file"},
      {"EpsR 1e-6\n", "MaxTime: 1000;", true, "an option file without MaxTime"},
      {"MaxTme 60\n", "MaxTime: 1000;", false, "a misspelt MaxTime"},
      {"MaxTime: 60;\n", "MaxTime: 1000;", false, "a line copied from BARON's input file"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    testutil::write_file(dir.file("baron.ctl"), controlfile(dir));
    testutil::write_file(dir.file("baron.opt"), r.options);
    const testutil::run_result run =
        testutil::run_program(testutil::baronlink_path(), {dir.file("baron.ctl")},
                              dir.path().string(), testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0) << run.out;
    const std::string log = testutil::read_file(dir.file("baron.log"));
    EXPECT_EQ(lines(testutil::read_file(dir.file("mybaron.scr")), "MaxTime:"),
              std::vector<std::string>{r.maxtime});
    const std::vector<std::string> faults = lines(log, "***");
    if (r.quiet) {
      EXPECT_TRUE(faults.empty()) << log;
    } else {
      EXPECT_EQ(faults.size(), 1u) << log;  // the option file's complaint alone
    }
    // Head items 1, 2 and 5: the stand-in's sampled point, 0.0201 above the optimum 0.5.
    const std::string sol = testutil::read_file(dir.file("baron.sol"));
    EXPECT_EQ(sol.rfind("1 2\n2 7\n", 0), 0u) << sol;
    const std::vector<std::string> objective = lines(sol, "5 ");
    ASSERT_FALSE(objective.empty()) << sol;
    EXPECT_NEAR(std::stod(objective.front().substr(2)), 0.5201, 1e-4) << sol;
  }
}

}  // namespace
