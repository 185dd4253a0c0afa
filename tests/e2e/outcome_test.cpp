// The outcome printer (build/tools/outcome) on known runs: a status file and a solution
// file kept as fixtures, in the text layout with a dictionary and in a binary layout without
// one, compared with golden files; on damaged, hostile and large runs made from them; and
// statustexts, which names a status pair.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frame/statlibobj.h"
#include "support/golden.h"
#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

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

// ---- damaged and hostile runs ----

// A copy of a fixture run ("text" or "binary") in a folder of its own, to be damaged.
struct runcopy {
  explicit runcopy(const std::string& name) {
    for (const fs::directory_entry& e : fs::directory_iterator(fixture(name)))
      fs::copy(e.path(), dir.path() / e.path().filename());
  }
  // Line n (1-based) of the control file set to text.
  void controlline(int n, const std::string& text) const {
    std::string control = testutil::read_file(file("model.ctl"));
    testutil::set_line(control, n, text);
    testutil::write_file(file("model.ctl"), control);
  }
  // The file replaced by something else (removed when make is empty).
  void replace(const std::string& name, const std::function<void(const std::string&)>& make) const {
    fs::remove(file(name));
    if (make) make(file(name));
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  testutil::run_result run(const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args = options;
    args.push_back(dir.path().string());
    return testutil::run_program_within(20, OUTCOME_PATH, args, "",
                                        {"LD_LIBRARY_PATH=" + testutil::standinlib()});
  }
  testutil::tempdir dir;
};

constexpr int rowsline = 3, colsline = 4, dictline = 24;

// A failed run: exit code 1, the one *** line that names the file and says why, and no
// number printed at all (no summary, no record).
void expectrefused(const testutil::run_result& run, const std::string& line) {
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_EQ(run.out.rfind("*** outcome: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("== summary"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(" level "), std::string::npos) << "a record was printed:\n" << run.out;
}

TEST(Outcome, DamagedRunsStopWithTheirLineAndPrintNoRecord) {
  struct row {
    const char* fixture;
    std::function<void(const runcopy&)> damage;
    std::string line;
    const char* why;
  };
  const auto ctl = [](int n, const char* text) {
    return [n, text](const runcopy& c) { c.controlline(n, text); };
  };
  const auto sol = [](const std::string& bytes) {
    return [bytes](const runcopy& c) { testutil::write_file(c.file("model.sol"), bytes); };
  };
  const row rows[] = {
      {"text", ctl(rowsline, "-5 0 0 0 0 1 0 1 0 0 0 0"), "declares -5 rows: a count below 0",
       "negative rows: once printed the rows' records as columns"},
      {"binary", ctl(colsline, "-1 0 0 0 0 0 0 0"), "declares -1 columns: a count below 0",
       "negative columns"},
      {"text", ctl(rowsline, "2000000000 0 0 0 0 1 0 1 0 0 0 0"),
       "control file declares 2000000000 rows and 2 columns: more records than the solution file",
       "rows beyond what the file can hold"},
      {"text", ctl(rowsline, "3 0 0 0 0 1 0 1 0 0 0 0"),
       "the file disagrees with the control file's 3 rows and 2 columns",
       "one row more than the file holds"},
      {"text", ctl(rowsline, "1 0 0 0 0 1 0 1 0 0 0 0"),
       "the file disagrees with the control file's 1 rows and 2 columns",
       "one row fewer: the last column is read as a tail item"},
      {"text", ctl(colsline, "1 0 0 0 0 0 0 0"),
       "the file disagrees with the control file's 2 rows and 1 columns", "one column fewer"},
      {"binary", ctl(rowsline, "3 0 0 0 0 1 0 1 0 0 0 0"),
       "record 5 of 5 (column 2) is no record as the link writes them",
       "binary: one row more reads the tail's first item as a record"},
      {"binary", ctl(colsline, "3 0 0 0 0 0 0 0"), "is no record as the link writes them",
       "binary: one column more"},
      {"binary", ctl(colsline, "1 0 0 0 0 0 0 0"), "the file disagrees",
       "binary: one column fewer"},
      {"text", sol(""), "model.sol: empty", "empty"},
      {"text", sol("hello world\n"), "not a solution file", "garbage"},
      {"text", sol(testutil::read_file(fixture("text/model.sol")) + "3 0 3 0\n"),
       "more follows the tail's ending item", "a record behind the tail"},
      {"text", sol("1 2\n2 7\n42 1\n0 0\n"), "holds item 42", "an item no writer writes"},
      {"text", sol("1 2\n0 0\n0 0\n"), "no solver status and model status", "no status pair"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const runcopy c(r.fixture);
    r.damage(c);
    expectrefused(c.run(), r.line);
  }
}

// Each file that the control file names, missing or no regular file: refused at once, the
// reason in words, never a wait on a pipe.
TEST(Outcome, FilesThatAreNoFilesAreRefusedWithoutWaiting) {
  struct kind {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* line;
  };
  const kind kinds[] = {
      {"missing", nullptr, ": missing (No such file or directory)"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, ": a folder, not a file"},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       ": a pipe, device or socket, not a file"},
      {"empty", [](const std::string& p) { testutil::write_file(p, ""); }, ": empty"},
  };
  const std::pair<const char*, const char*> files[] = {
      {"model.sol", "solution file "}, {"model.sta", "status file "}, {"model.dct", "dictionary "}};
  for (const auto& [name, what] : files) {
    for (const kind& k : kinds) {
      SCOPED_TRACE(std::string(name) + " " + k.what);
      const runcopy c("text");
      c.replace(name, k.make);
      const testutil::run_result run = c.run();
      expectrefused(run, what + c.file(name) + k.line);
    }
  }
}

// A device node made in the test's own folder (the null device's numbers): refused as well.
TEST(Outcome, DeviceNodesAreRefused) {
  for (const char* name : {"model.sol", "model.sta", "model.dct"}) {
    SCOPED_TRACE(name);
    const runcopy c("text");
    fs::remove(c.file(name));
    if (::mknod(c.file(name).c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
      GTEST_SKIP() << "mknod is not allowed here: " << std::strerror(errno);
    expectrefused(c.run(), c.file(name) + ": a pipe, device or socket, not a file");
  }
}

// Every cut of the solution file before its last line end stops the read where it was cut:
// the text layout at every byte, the binary layout (one 800-byte record) at a few.
TEST(Outcome, CutSolutionFilesStopWhereTheyWereCut) {
  for (const char* name : {"text", "binary"}) {
    const std::string whole = testutil::read_file(fixture(name) + "/model.sol");
    const bool text = std::string(name) == "text";
    const std::vector<std::size_t> cuts =
        text ? std::vector<std::size_t>{} : std::vector<std::size_t>{1, 9, 400, whole.size() - 1};
    std::vector<std::size_t> all = cuts;
    for (std::size_t n = 1; text && n + 1 < whole.size(); ++n) all.push_back(n);
    for (const std::size_t n : all) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(n) + " bytes");
      const runcopy c(name);
      testutil::write_file(c.file("model.sol"), whole.substr(0, n));
      const testutil::run_result run = c.run();
      expectrefused(run, "solution file " + c.file("model.sol") + ": ");
      const bool cut = run.out.find(": cut ") != std::string::npos ||
                       run.out.find("not a solution file") != std::string::npos;
      EXPECT_TRUE(cut) << run.out;
    }
  }
}

// The status file is appended to by every run: only the last run's part is shown, from its
// audit line on, and BARON's own codes are labelled as BARON's beside the solution file's
// status pair.
TEST(Outcome, ShowsTheLastRunOfTheStatusFileAndLabelsBaronsCodes) {
  const runcopy c("text");
  const std::string sta = testutil::read_file(c.file("model.sta"));
  const std::string earlier =
      std::string{statlibobj::statcode::editsymbol, statlibobj::statcode::audit} +
      "an earlier run's banner\n" + statlibobj::statcode::editsymbol +
      statlibobj::statcode::copyline + "an earlier run's line\n" + "  Barstatus:  9\n";
  testutil::write_file(c.file("model.sta"), earlier + sta);
  const testutil::run_result run = c.run();
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out.find("an earlier run"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("from line 4)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("BARON's own codes                  Barstatus 3, Model status 4 "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Barstatus:                  3   <- BARON's own code"), std::string::npos)
      << run.out;
}

// The environment of a capped run: under AddressSanitizer, which maps huge shadow regions,
// its own resident-set cap in place of the address-space limit.
std::vector<std::string> cappedenv(long capmib, std::size_t& addressspace) {
  std::vector<std::string> env{"LD_LIBRARY_PATH=" + testutil::standinlib()};
#ifdef BL_ADDRESS_SANITIZER
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                (asan != nullptr && *asan != 0 ? ":" : "") +
                "hard_rss_limit_mb=" + std::to_string(capmib));
  addressspace = 0;
#else
  addressspace = static_cast<std::size_t>(capmib) << 20;
#endif
  return env;
}

// Memory follows neither what the files declare nor what they hold: a status file of 64 MB
// of short lines (held whole it took eight times its size) and counts of 2e9 run under an
// address space of 256 MB and end with a small peak.
TEST(Outcome, MemoryStaysSmallWhateverTheFilesHoldOrDeclare) {
  constexpr long capmib = 256;
  std::size_t addressspace = 0;
  const std::vector<std::string> env = cappedenv(capmib, addressspace);
  {
    SCOPED_TRACE("a status file of 64 MB of short lines");
    const runcopy c("text");
    const std::string sta = testutil::read_file(c.file("model.sta"));
    std::string chunk;
    for (int k = 0; k < 1 << 16; ++k) chunk += k % 2 == 0 ? "=Cx\n" : "y\n";
    {
      std::ofstream out(c.file("model.sta"), std::ios::binary);
      out << sta;
      for (int k = 0; k < 64 * (1 << 20) / static_cast<int>(chunk.size()); ++k) out << chunk;
    }
    const testutil::run_result run = testutil::run_program_capped(60, addressspace, OUTCOME_PATH,
                                                                  {c.dir.path().string()}, "", env);
    EXPECT_EQ(run.exit_code, 0) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("more lines of the listing not shown (the first 1000 are): outcome "
                           "--all prints all"),
              std::string::npos);
    EXPECT_NE(run.out.find("more notes not shown"), std::string::npos);
    EXPECT_NE(run.out.find("  column ship('plant a') level 0.5"), std::string::npos);
    EXPECT_LT(run.peakkib, 64 * 1024) << "KiB at the peak";
  }
  {
    SCOPED_TRACE("rows and columns of 2e9");
    const runcopy c("text");
    c.controlline(rowsline, "2000000000 0 0 0 0 1 0 1 0 0 0 0");
    c.controlline(colsline, "2000000000 0 0 0 0 0 0 0");
    const testutil::run_result run = testutil::run_program_capped(20, addressspace, OUTCOME_PATH,
                                                                  {c.dir.path().string()}, "", env);
    expectrefused(run, "more records than the solution file");
    EXPECT_LT(run.peakkib, 64 * 1024) << "KiB at the peak";
  }
}

// A model of 10^5 rows: the summary comes before any record, the records are cut to the
// first 1000 rows with a line that says how to print all, and --all prints every row.
TEST(Outcome, LargeModelsShowTheSummaryFirstAndCutTheRecords) {
  constexpr int rows = 100000;
  const runcopy c("text");
  c.controlline(rowsline, std::to_string(rows) + " 0 0 0 0 1 0 1 0 0 0 0");
  c.controlline(dictline, "");
  std::string sol = "1 1\n2 2\n4 0.5\n5 12\n9 1\n0 0\n";
  for (int k = 0; k < rows; ++k) sol += "1.5 0 2 0\n";
  sol += "0 0.5 0 0\n0 -1 0 0\n1 77\n5 11\n0 0\n";
  testutil::write_file(c.file("model.sol"), sol);

  const testutil::run_result run = c.run();
  ASSERT_EQ(run.exit_code, 0) << run.out.substr(0, 3000);
  const std::size_t summary = run.out.find("== summary");
  const std::size_t firstrecord = run.out.find("  row    row 1 level 1.5");
  ASSERT_NE(firstrecord, std::string::npos);
  EXPECT_LT(summary, firstrecord);
  for (const char* line :
       {"  iterations                         77\n", "  best possible objective (bound)    11\n",
        "  rows and columns                   100000 rows, 2 columns\n"}) {
    EXPECT_LT(run.out.find(line), firstrecord) << line;
  }
  EXPECT_NE(run.out.find("  row    row 1000 level"), std::string::npos);
  EXPECT_EQ(run.out.find("  row    row 1001 level"), std::string::npos);
  EXPECT_NE(run.out.find("  ... 99000 more rows not shown (the first 1000 are): outcome --all "
                         "prints all\n  column column 1 level 0 "),
            std::string::npos);

  const testutil::run_result all = c.run({"--all"});
  EXPECT_EQ(all.exit_code, 0);
  EXPECT_NE(all.out.find("  row    row 100000 level 1.5"), std::string::npos);
  EXPECT_EQ(all.out.find("more rows not shown"), std::string::npos);
}

}  // namespace
