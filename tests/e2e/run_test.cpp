// The real binary on model fixtures: every case folder in fixtures/ holds a control file
// with relative names (the run's working folder is a copy of the case folder), the
// scratch files and the expected log, status file and solution file, compared byte for
// byte ("@BANNER@" stands for the banner line). UPDATE_GOLDEN=1 rewrites the expected
// files from the run for review.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/q5process.h"
#include "support/endlessfifo.h"
#include "support/golden.h"
#include "support/testpipe.h"
#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
  return testutil::source_dir() + "/tests/e2e/fixtures/" + name;
}

std::string banner() {
  std::string line = testutil::run_program(testutil::baronlink_path(), {"AUDIT"}).out;
  if (!line.empty()) line.pop_back();
  return line;
}

// Copies the case folder into a fresh folder and runs baronlink there on model.ctl; with
// sysdir, the example's system folder is copied in as sysdir/ first, as a user runs a case.
struct caserun {
  explicit caserun(const std::string& name, bool sysdir = false) {
    testutil::copycase(fixture(name), dir.path(), sysdir);
    result = testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, dir.path().string(),
                                   testutil::standinenv());
  }
  std::string output(const std::string& file) const {
    return fs::exists(dir.file(file)) ? testutil::read_file(dir.file(file)) : "(missing)";
  }
  testutil::tempdir dir;
  testutil::run_result result;
};

void expectgolden(const std::string& casename, const std::string& golden, const std::string& got,
                  const std::string& line) {
  EXPECT_TRUE(testutil::matchesgolden(fixture(casename + "/" + golden), got, {{"@BANNER@", line}}));
}

TEST(Run, ModelFixturesWriteTheLogStatusAndSolutionGoldenFiles) {
  struct row {
    const char* name;
    const char* why;
  };
  constexpr row rows[] = {
      {"layout0", "text layout: the whole road to the solution file"},
      {"layout1", "binary records, all payload"},
      {"layout2", "binary records framed by 792"},
      {"layout3", "binary records framed by FF and 790"},
      {"truncated-text", "instruction file cut short: read past its end, 13/13"},
      {"truncated-binary", "matrix file cut inside its first record, 13/13"},
      {"malformed", "a malformed number in the matrix file, 13/13"},
      {"out-of-range", "control file with one row fewer than the files: left-over data"},
  };
  const std::string line = banner();
  ASSERT_EQ(line.size(), 78u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    const caserun run(r.name);
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_EQ(run.result.out, "");
    expectgolden(r.name, "expected.log", run.output("model.log"), line);
    expectgolden(r.name, "expected.sta", run.output("model.sta"), line);
    expectgolden(r.name, "expected.sol", run.output("model.sol"), line);
  }
}

// Run with the example's system folder, every case that reaches BARON's input file gives
// BARON the time limit and tolerances of the example's template (its lines 10 and 12).
TEST(Run, CasesGiveBaronTheTemplatesLimits) {
  for (const char* name :
       {"layout0", "layout1", "layout2", "layout3", "extfunc", "rowtext", "convert/linear",
        "convert/nonlinear", "convert/plantedjacobian", "convert/mixed"}) {
    SCOPED_TRACE(name);
    const caserun run(name, true);
    EXPECT_EQ(run.result.exit_code, 0);
    const std::string input = run.output("mybaron.scr");
    const std::size_t start = input.find("\nOPTIONS{\n");
    ASSERT_NE(start, std::string::npos) << input;
    const std::string options = input.substr(start, input.find("\n}\n", start) - start);
    for (const char* limit : {"\nEpsA: 1e-6;\n", "\nEpsR: 0.0001;\n", "\nMaxTime: 1000;\n"})
      EXPECT_NE(options.find(limit), std::string::npos) << limit << options;
  }
}

// The solution files of these runs (13/13, no records) are pinned by the goldens above.
TEST(Run, FailedLoadsNameTheFileAndNeverRunBaron) {
  for (const char* name : {"truncated-text", "truncated-binary", "malformed", "out-of-range"}) {
    SCOPED_TRACE(name);
    const caserun run(name);
    const std::string sta = run.output("model.sta");
    EXPECT_NE(sta.find("\n=C*** Error in "), std::string::npos) << sta;
    EXPECT_EQ(sta.find("BARON is not run"), std::string::npos) << sta;
  }
}

// A run without its status file gives the modelling system nothing to read: exit code 1.
TEST(Run, StatusFileThatCannotBeOpenedEndsTheRunWithOne) {
  const caserun run("no-status-file");  // log on standard output
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_EQ(run.result.out,
            "*** Status File open Failed - we are dead\n"
            "*** status open failed: No such file or directory\n");
  EXPECT_FALSE(fs::exists(run.dir.file("model.sol")));

  // The example's template itself as the control file: its paths are still placeholders.
  testutil::tempdir dir;
  const auto templ = testutil::run_program(
      testutil::baronlink_path(), {testutil::source_dir() + "/examples/model/baron.ctl.in"},
      dir.path().string(), testutil::standinenv());
  EXPECT_EQ(templ.exit_code, 1) << templ.out;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Run, AppendedStatusFileStartsTheRunWithTheAuditLine) {
  testutil::tempdir dir;
  fs::copy(fixture("layout0"), dir.path(), fs::copy_options::recursive);
  testutil::write_file(dir.file("model.sta"), "=0earlier run\n=Cearlier\n=Cthird\n");
  const auto result = testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                            dir.path().string(), testutil::standinenv());
  EXPECT_EQ(result.exit_code, 0);
  const std::string sta = testutil::read_file(dir.file("model.sta"));
  EXPECT_EQ(sta.rfind("=0earlier run\n=Cearlier\n=Cthird\n=0" + banner() + "\n=C\n", 0), 0u) << sta;
}

// The text-layout case in a fresh folder with control-file lines replaced (numbered from
// 1): 21 names the status file, 22 the solution file, 25 holds the log option (3: the log
// on standard output).
constexpr int statusline = 21;
constexpr int solutionline = 22;
constexpr int logoptionline = 25;

struct editedcase {
  // With sysdir, the example's system folder beside it, so that the run reaches BARON.
  explicit editedcase(const std::vector<std::pair<int, std::string>>& lines, bool sysdir = false) {
    testutil::copycase(fixture("layout0"), dir.path(), sysdir);
    std::istringstream in(testutil::read_file(dir.file("model.ctl")));
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    for (const auto& [number, text] : lines) all.at(static_cast<std::size_t>(number - 1)) = text;
    std::string out;
    for (const auto& line : all) out += line + "\n";
    testutil::write_file(dir.file("model.ctl"), out);
  }
  testutil::run_result run() const {
    return testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, dir.path().string(),
                                 testutil::standinenv());
  }
  std::string output(const std::string& file) const {
    return fs::exists(dir.file(file)) ? testutil::read_file(dir.file(file)) : "(missing)";
  }
  testutil::tempdir dir;
};

// A scratch file on a pipe shows its size only at its end: declared counts of 2e9 size no
// array before their records come. The pipe here ends at once: the load reports a short
// file and the run ends 13/13 within seconds, its memory small. The address space is capped
// so that a run that reserves for the counts fails instead of filling the machine (under
// AddressSanitizer, which maps huge shadow regions, its own resident-set cap does that).
TEST(Run, HugeCountsOnAPipeThatEndsAtOnceReserveNothing) {
  constexpr const char* huge = "2000000000";
  const std::string rows = std::string(huge) + " 0 0 0 0 1 0 1 0 0 0 0";
  const std::string cols = std::string(huge) + " 0 0 0 0 0 0 0";
  const std::string code = std::string(huge) + " " + huge + " 10";  // instructions, constants
  struct row {
    std::vector<std::pair<int, std::string>> lines;
    const char* message;
    const char* why;
  };
  const row cases[] = {
      {{{3, rows}, {4, cols}, {18, "model.fifo"}},
       "*** Error in matrix file model.fifo, line 1: Read past end of file",
       "the matrix file: rows and columns"},
      {{{9, code}, {19, "model.fifo"}},
       "*** Error in instruction file model.fifo, line 1: Read past end of file",
       "the instruction file: instructions and constants"},
  };
  constexpr long capmib = 512;
  for (const row& r : cases) {
    SCOPED_TRACE(r.why);
    std::vector<std::pair<int, std::string>> lines = r.lines;
    lines.emplace_back(logoptionline, "3");
    const editedcase c(lines);
    const testutil::endlessfifo empty(c.dir.file("model.fifo"), "", "");
    std::vector<std::string> env = testutil::standinenv();
#ifdef BL_ADDRESS_SANITIZER
    env.push_back(testutil::asanoptionswith("hard_rss_limit_mb=" + std::to_string(capmib)));
    constexpr std::size_t addressspace = 0;
#else
    constexpr std::size_t addressspace = std::size_t{capmib} << 20;
#endif
    const auto result = testutil::run_program_capped(20, addressspace, testutil::baronlink_path(),
                                                     {"model.ctl"}, c.dir.path().string(), env);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find(r.message), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Out of memory"), std::string::npos) << result.out;
    const std::string sol = c.output("model.sol");
    EXPECT_EQ(sol.rfind("1 13\n2 13\n", 0), 0u) << "solver and model status 13/13: " << sol;
    EXPECT_LT(result.peakkib, 128 * 1024) << "KiB at the peak";
  }
}

// A solution file that cannot be written whole is no answer: the log says why, the partial
// file is removed by the run's removal rule (a symbolic link itself goes, never its target)
// and the exit code is 1. The full disk is made by the preloaded library (for the root user
// too); the log is on standard output.
TEST(Run, SolutionFileThatCannotBeWrittenEndsTheRunWithOne) {
  const std::string asanoptions = testutil::asanoptionswith("verify_asan_link_order=0");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to a file elsewhere" : "a regular file");
    const editedcase c({{logoptionline, "3"}});
    testutil::tempdir elsewhere;
    const std::string target = elsewhere.file("model.sol");
    if (link) {
      testutil::write_file(target, "the user's own\n");
      fs::create_symlink(target, c.dir.file("model.sol"));
    }
    std::vector<std::string> env = testutil::standinenv();
    env.insert(env.end(), {asanoptions, "LD_PRELOAD=" WRITEFAULT_PATH, "WRITEFAULT_NAME=model.sol",
                           "WRITEFAULT_MODE=write"});
    const auto result = testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                              c.dir.path().string(), env);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("*** failed write on solution: model.sol\n"
                              "*** RC=28 No space left on device\n"),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.dir.file("model.sol"))));
    EXPECT_EQ(fs::exists(target), link) << "the link's target stays";
  }
}

// Started with standard output closed, the link must not open the status file as
// descriptor 1: log lines (here the log is on standard output) never reach it.
TEST(Run, ClosedStandardOutputNeverReachesTheStatusFile) {
  const editedcase c({{logoptionline, "3"}});
  std::string line = "cd " + q5process::shellquoted(c.dir.path().string()) + " && env";
  for (const std::string& var : testutil::standinenv()) line += " " + q5process::shellquoted(var);
  line += " " + q5process::shellquoted(testutil::baronlink_path()) + " model.ctl >&- 2>&-";
  const int status = std::system(line.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::istringstream sta(testutil::read_file(c.dir.file("model.sta")));
  int lines = 0;
  for (std::string l; std::getline(sta, l); ++lines) EXPECT_EQ(l.substr(0, 1), "=") << l;
  EXPECT_GT(lines, 5);
  EXPECT_TRUE(fs::exists(c.dir.file("model.sol")));
}

// A status file that is not a regular file (a device; here a pipe in the run's folder that
// the test holds open) is never read ahead (from a pipe or an endless device that read would
// not end): the run writes to it and ends as usual. A run that waited would be ended.
TEST(Run, StatusFileOnADeviceIsWrittenWithoutReadingIt) {
  const editedcase c({{statusline, "device.sta"}});
  testutil::testpipe pipe(c.dir.file("device.sta"));
  const auto result = testutil::run_program_within(60, testutil::baronlink_path(), {"model.ctl"},
                                                   c.dir.path().string(), testutil::standinenv());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(testutil::read_file(c.dir.file("model.sol")),
            testutil::read_file(fixture("layout0/expected.sol")));
  EXPECT_EQ(pipe.drained().rfind("=0", 0), 0u) << "the status lines went into the pipe";
}

// The run with the stand-in BARON acting on a scenario (standins/README.md) while it runs, the
// link started by sh -c with the script (the link's path as $0).
testutil::run_result runwithscenario(const editedcase& c, const std::string& scenario,
                                     const std::string& script) {
  testutil::write_file(c.dir.file("scenario.txt"), scenario);
  std::vector<std::string> env = testutil::standinenv();
  env.push_back("BARON_STANDIN_SCENARIO=" + c.dir.file("scenario.txt"));
  return testutil::run_program_within(60, "/bin/sh", {"-c", script, testutil::baronlink_path()},
                                      c.dir.path().string(), env);
}

// A reader of the link's output, a named pipe, that leaves while BARON runs: the scenario
// opens "gone.fifo", upon which the reader closes the pipe and ends, and reads "gone.fifo" to
// its end, which comes once the reader has ended. A write that then finds no reader takes its
// file's own failure path, never the signal that would end the link: the status file's
// "*** StatLib." lines on standard output, and the run goes on to BARON's answer; the log on
// standard output ends the run as any failed write there does
// (FailedWriteOnStandardOutputAborts).
TEST(Run, AReaderThatLeavesTakesTheFilesOwnFailurePath) {
  struct row {
    const char* why;
    std::vector<std::pair<int, std::string>> lines;
    const char* redirect;  // of the link's standard output
    int exitcode;
    const char* out;  // a line's start on standard output; empty: not looked at
    bool answered;    // the solution file holds BARON's answer (2/7); else there is none
  };
  const row rows[] = {
      {"the status file a named pipe",
       {{statusline, "out.fifo"}},
       "",
       0,
       "*** StatLib.StatusWriteLn ",
       true},
      {"the log on standard output, a pipe",
       {{logoptionline, "3"}},
       " > out.fifo",
       128 + SIGABRT,
       "",
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const editedcase c(r.lines, true);
    for (const char* pipe : {"out.fifo", "gone.fifo"})
      ASSERT_EQ(::mkfifo(c.dir.file(pipe).c_str(), 0600), 0) << pipe;
    const auto result = runwithscenario(
        c, "run cat " + q5process::shellquoted(c.dir.file("gone.fifo")) + "\n",
        "ulimit -c 0; (exec 3<out.fifo; exec 4>gone.fifo; exec 3<&-) & \"$0\" model.ctl" +
            std::string(r.redirect) + "; rc=$?; wait; exit $rc");
    EXPECT_EQ(result.exit_code, r.exitcode) << result.out;
    EXPECT_NE(result.out.find(r.out), std::string::npos) << result.out;
    if (r.answered) {
      EXPECT_EQ(c.output("model.sol").substr(0, 8), "1 2\n2 7\n") << c.output("model.log");
    } else {
      EXPECT_FALSE(fs::exists(c.dir.file("model.sol"))) << "the run ended at the failed write";
    }
  }
}

// Every process that the run starts (BARON, and what BARON starts) begins with the default
// action of the signals that a failed write raises, also where the link itself was started
// with them ignored: each is neither ignored, caught nor blocked in a command of the scenario.
TEST(Run, ProcessesOfTheRunStartWithTheDefaultActionOfFailedWrites) {
  if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "no /proc/self/status here";
  const editedcase c({}, true);
  const std::string seen = c.dir.file("signals.txt");
  const auto result =
      runwithscenario(c, "run cat /proc/self/status > " + q5process::shellquoted(seen) + "\n",
                      "trap '' PIPE XFSZ; exec \"$0\" model.ctl");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  std::istringstream status(testutil::read_file(seen));
  int masks = 0;
  for (std::string line; std::getline(status, line);) {
    for (const char* mask : {"SigBlk:", "SigIgn:", "SigCgt:"}) {
      if (!line.starts_with(mask)) continue;
      ++masks;
      const unsigned long long bits = std::stoull(line.substr(std::strlen(mask)), nullptr, 16);
      for (const int signum : {SIGPIPE, SIGXFSZ})
        EXPECT_EQ(bits >> (signum - 1) & 1u, 0u) << line << ": signal " << signum;
    }
  }
  EXPECT_EQ(masks, 3) << testutil::read_file(seen);
}

// A solution file without a name is the text writer's empty name, standard output: the
// answer is written there, as the run's other text files take an empty name.
TEST(Run, ASolutionFileWithoutANameIsWrittenOnStandardOutput) {
  const editedcase c({{solutionline, ""}}, true);
  const auto result = c.run();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.out.substr(0, 8), "1 2\n2 7\n") << result.out;
  EXPECT_EQ(c.output("model.log").find("*** failed"), std::string::npos) << c.output("model.log");
}

// A path line too long for its string is a control-file error naming the line, never a
// file written under a shortened name.
TEST(Run, OverLongPathInTheControlFileIsAControlFileError) {
  const editedcase c({{solutionline, std::string(256, 's')}});
  const auto result = c.run();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out,
            "*** Zolm/BARON could not load controlfile \"model.ctl\"\n"
            "*** Msg=File name too long in line 22\n");
  EXPECT_FALSE(fs::exists(c.dir.file(std::string(255, 's'))));
  EXPECT_FALSE(fs::exists(c.dir.file("model.log")));
}

}  // namespace
