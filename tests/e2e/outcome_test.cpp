// The outcome printer (build/tools/outcome) on known runs: a status file and a solution
// file kept as fixtures, in the text layout with a dictionary and in a binary layout without
// one, compared with golden files; on damaged, hostile and large runs made from them; and
// statustexts, which names a status pair.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/q5rt.h"
#include "frame/statlibobj.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "instance/gdutils_scratch.h"
#include "instance/gdutils_solution.h"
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
  const std::string usage = "usage: outcome [--all] <control file | run folder>\n";
  const std::vector<row> rows = {
      {{}, 2, usage, "no argument"},
      {{"-h"}, 2, usage, "-h asks for the usage, not for a control file of that name"},
      {{"--help"}, 2, usage, "--help"},
      {{"--all"}, 2, usage, "a lone --all"},
      {{"--all", "--all"}, 2, usage, "an option in the place of the name"},
      {{outdir},
       1,
       "*** outcome: no control file (*.ctl) in " + outdir + "\n",
       "a folder without a control file"},
      {{outdir + "missing.ctl"},
       1,
       "*** outcome: control file " + outdir + "missing.ctl: No such file or directory\n",
       "a control file that is not there: answered at once (the link's reader waits)"},
      {{outdir + "text/model.ctl/model.ctl"},
       1,
       "*** outcome: control file " + outdir + "text/model.ctl/model.ctl: Not a directory\n",
       "a name below a file"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const testutil::run_result run = testutil::run_program(OUTCOME_PATH, r.args);
    EXPECT_EQ(run.exit_code, r.exit_code);
    EXPECT_EQ(run.out.substr(0, r.exit_code == 2 ? std::string::npos : r.out.size()), r.out);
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
  // The text run's solution file with an item after the head's item 6.
  const auto afteritem6 = [](const std::string& item) {
    std::string text = testutil::read_file(fixture("text/model.sol"));
    return text.insert(text.find("\n6 0\n") + 5, item + "\n");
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
      {"text", sol(afteritem6("7 5")), "the head holds item 7, an item the link never writes",
       "head item 7: the writer writes 1 to 6 and 9"},
      {"text", sol(afteritem6("8 4")), "the head holds item 8, an item the link never writes",
       "head item 8"},
      {"text", sol(afteritem6("10 5")), "the head holds item 10, an item the link never writes",
       "head item 10"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const runcopy c(r.fixture);
    r.damage(c);
    expectrefused(c.run(), r.line);
  }
}

// A run read without its dictionary: exit code 0, the summary, one line that says why the
// names are missing (it starts with why), and every record by its number.
void expectnumbered(const testutil::run_result& run, const std::string& why) {
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(run.out.find("== summary"), std::string::npos) << run.out;
  const std::string line = "  (rows and columns are numbered: " + why;
  const std::size_t at = run.out.find(line);
  EXPECT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("numbered", at + line.size()), std::string::npos) << "said once";
  for (const char* record : {"  row    row 1 level 3 ", "  column column 2 level 0.5 "})
    EXPECT_NE(run.out.find(record), std::string::npos) << record << run.out;
}

// Each file that the control file names, missing or no regular file: the solution file and
// the status file are refused at once, the reason in words, never a wait on a pipe; without
// its dictionary the run is read all the same (the link too runs on), its records numbered.
TEST(Outcome, FilesThatAreNoFilesAreRefusedWithoutWaiting) {
  struct kind {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* line;
  };
  const kind kinds[] = {
      {"missing", nullptr, ": missing (No such file or directory)"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); },
       ": a folder, no regular file"},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       ": a named pipe, no regular file"},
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
      if (std::string(name) == "model.dct") {
        expectnumbered(run, what + c.file(name) + k.line + ")\n");
      } else {
        expectrefused(run, what + c.file(name) + k.line);
      }
    }
  }
}

// A device node made in the test's own folder (the null device's numbers): refused as well,
// as a dictionary not read.
TEST(Outcome, DeviceNodesAreRefused) {
  for (const char* name : {"model.sol", "model.sta", "model.dct"}) {
    SCOPED_TRACE(name);
    const runcopy c("text");
    fs::remove(c.file(name));
    if (::mknod(c.file(name).c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
      GTEST_SKIP() << "mknod is not allowed here: " << std::strerror(errno);
    const std::string line = c.file(name) + ": a device, no regular file";
    if (std::string(name) == "model.dct") {
      expectnumbered(c.run(), "dictionary " + line + ")\n");
    } else {
      expectrefused(c.run(), line);
    }
  }
}

// A dictionary that cannot name the records: its library refuses it, or it names other
// counts of rows and columns than the records (no number under a name not its own).
TEST(Outcome, DictionariesThatCannotNameTheRecordsLeaveThemNumbered) {
  struct row {
    const char* dictionary;
    std::string why;  // behind "dictionary <path>"
    const char* what;
  };
  const std::string whole = testutil::read_file(fixture("text/model.dct"));
  const std::string lastcolumn = "col ship 'plant a'\n";
  const std::string fewer = whole.substr(0, whole.find(lastcolumn));
  const row rows[] = {
      {"no dictionary at all\n", ": cannot be read (", "not a dictionary"},
      {fewer.c_str(), " names 2 rows and 1 columns where the records are 2 rows and 2 columns)\n",
       "fewer names than the records"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const runcopy c("text");
    testutil::write_file(c.file("model.dct"), r.dictionary);
    expectnumbered(c.run(), "dictionary " + c.file("model.dct") + r.why);
  }
}

// Every cut of the text layout's solution file before its last line end stops the read
// where it was cut (its first line cut inside is no solution file's).
TEST(Outcome, CutTextSolutionFilesStopWhereTheyWereCut) {
  const std::string whole = testutil::read_file(fixture("text") + "/model.sol");
  for (std::size_t n = 1; n + 1 < whole.size(); ++n) {
    SCOPED_TRACE("cut to " + std::to_string(n) + " bytes");
    const runcopy c("text");
    testutil::write_file(c.file("model.sol"), whole.substr(0, n));
    const testutil::run_result run = c.run();
    expectrefused(run, "solution file " + c.file("model.sol") + ": ");
    const bool cut = run.out.find(": cut ") != std::string::npos ||
                     run.out.find("not a solution file") != std::string::npos;
    EXPECT_TRUE(cut) << run.out;
  }
}

// The binary run's solution file for `rows` rows (level 1.5, basic: 9 bytes each) and its
// two columns, head items 1, 2 and the end (27 bytes), written as the link writes it,
// with the control file declaring those rows.
void writebinaryrows(const runcopy& c, int rows) {
  c.controlline(rowsline, std::to_string(rows) + " 0 0 0 0 1 0 1 0 0 0 0");
  q5rt::sstr msg;
  ASSERT_TRUE(gcload::loadcontrol(c.file("model.ctl"), msg)) << msg.view();
  std::int32_t rc = 0;
  gdutils::modfileptr h = gdutils::cwsol(rc, gcdata::mymodel.filetype, c.file("model.sol"));
  ASSERT_TRUE(h != nullptr) << rc;
  for (const auto& [index, value] : {std::pair{1, 1.0}, {2, 1.0}, {0, 0.0}})
    gdutils::wrsolheadtail(*h, index, value);
  for (int k = 0; k < rows + 2; ++k) {
    if (k == rows) gdutils::wrsolrowsdone(*h);
    gdutils::wrsolrec(*h, 0, 2, 1.5, 0.0);
  }
  gdutils::wrsolheadtail(*h, 0, 0.0);
  ASSERT_EQ(gdutils::closemod(h), 0);
}

// A binary solution file (layout 2: records of 800 bytes, 792 of them payload between two
// 4-byte framings) cut anywhere says where: the head, the record or the tail that the cut
// falls into, as the text layout does; a cut behind the tail's ending item, in the zero
// fill of the last record, is a cut too.
TEST(Outcome, CutBinarySolutionFilesSayWhereTheyWereCut) {
  struct row {
    int rows;        // 0: the fixture's file (2 rows); else writebinaryrows
    std::size_t n;   // bytes kept
    const char* at;  // behind "cut "
    const char* why;
  };
  // The fixture's payload: the head 72 bytes, four records of 17, the tail 27 (to byte 171).
  const row rows[] = {
      {0, 1, "at the head (the file ends there)", "inside the first framing"},
      {0, 9, "at the head", "inside the first item"},
      {0, 75, "at the head", "inside the head's ending item"},
      {0, 76, "at record 1 of 4 (row 1) (the file ends there)", "the head whole, no record"},
      {0, 100, "at record 2 of 4 (row 2) ", "inside the second record"},
      {0, 120, "at record 3 of 4 (column 1) ", "inside the first column"},
      {0, 150, "at the tail (the file ends there)", "inside the tail"},
      {0, 400, "behind the tail's ending item", "inside the zero fill"},
      {0, 799, "behind the tail's ending item", "inside the last framing"},
      // Records 1 to 85 end by payload byte 792, record 86 starts the second record; the
      // tail's ending item is its payload bytes 946 to 954.
      {100, 800, "at record 86 of 102 (row 86) (the file ends there)", "at the records' border"},
      {100, 805, "at record 86 of 102 (row 86) ", "the second record's first payload byte"},
      {100, 830, "at record 88 of 102 (row 88) ", "inside the second record"},
      {100, 958, "at the tail (the file ends there)", "inside the tail's ending item"},
      {100, 1599, "behind the tail's ending item", "the last framing's last byte missing"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.why) + ": cut to " + std::to_string(r.n) + " bytes");
    const runcopy c("binary");
    if (r.rows > 0) writebinaryrows(c, r.rows);
    const std::string whole = testutil::read_file(c.file("model.sol"));
    ASSERT_LT(r.n, whole.size());
    testutil::write_file(c.file("model.sol"), whole.substr(0, r.n));
    expectrefused(c.run(), "solution file " + c.file("model.sol") + ": cut " + r.at);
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

// A run folder with other control files than the run's: the one whose status file and
// solution file the folder holds is the run's (a hessian control file is no control file);
// when none or more than one is, the candidates are named.
TEST(Outcome, FindsTheRunsControlFileAmongOthers) {
  const std::string model = testutil::read_file(fixture("text/model.ctl"));
  std::string elsewhere = model;
  testutil::set_line(elsewhere, 22, "another.sol");
  const std::string hessian =
      "2 equnum\n3 varnum\n0 algfiletype\n4 nlcode\n0 nlcon\n4 maxsingle\n1 nlequs\nhess.scr\n";
  struct row {
    std::vector<std::pair<std::string, std::string>> others;  // name, contents
    const char* candidates;                                   // empty: the run is read
    const char* why;
  };
  const row rows[] = {
      {{{"hess.ctl", hessian}}, "", "the hessian control file of HessCtrlName hess.ctl"},
      {{{"copy.ctl", elsewhere}}, "", "a control file whose solution file is not there"},
      {{{"copy.ctl", model}}, "copy.ctl, model.ctl", "two control files of the folder's files"},
      {{{"hess.ctl", hessian}, {"copy.ctl", model}},
       "copy.ctl, hess.ctl, model.ctl",
       "two of the folder's files and the hessian one"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const runcopy c("text");
    for (const auto& [name, contents] : r.others) testutil::write_file(c.file(name), contents);
    const testutil::run_result run = c.run();
    if (*r.candidates == 0) {
      EXPECT_EQ(run.exit_code, 0) << run.out;
      EXPECT_EQ(run.out.rfind("== outcome of the run of " + c.file("model.ctl") + "\n", 0), 0u)
          << run.out;
    } else {
      expectrefused(run, "more than one control file (*.ctl) in " + c.dir.path().string() + ": " +
                             r.candidates +
                             "; not one alone names a status file and a solution file that "
                             "the folder holds: name one\n");
    }
  }
}

// Control bytes (ESC and the others below 0x20, and 0x7f) in a dictionary name, a line of the
// status file and a file name reach the terminal as \xHH: the output holds no control byte
// but its line ends.
TEST(Outcome, ControlBytesArePrintedEscaped) {
  const runcopy c("text");
  std::string dct = testutil::read_file(c.file("model.dct"));
  for (std::size_t at = dct.find("north"); at != std::string::npos; at = dct.find("north", at + 1))
    dct.insert(at + 5, "\x1b[2J\x7f");
  testutil::write_file(c.file("model.dct"), dct);
  testutil::write_file(c.file("model.sta"),
                       testutil::read_file(c.file("model.sta")) + "=Cring\x07 tab\t end\n");
  c.controlline(23, "model\x1b]0;title\x07.log");
  const testutil::run_result run = c.run();
  EXPECT_EQ(run.exit_code, 0) << run.out;
  for (const char* shown :
       {"  row    cap(north\\x1b[2J\\x7f) level 3 ", "  ring\\x07 tab\\x09 end\n",
        "model\\x1b]0;title\\x07.log (the link's lines"})
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
  for (const char b : run.out) {
    const auto u = static_cast<unsigned char>(b);
    ASSERT_FALSE((u < 0x20 && b != '\n') || u == 0x7f) << "control byte " << int{u} << run.out;
  }
}

// Another program's run appended to the status file, with its own audit line (such as the
// conversion program that a writer starts), is not this run's: not shown, its BARON codes
// not taken; one line says where it stands.
TEST(Outcome, AnotherProgramsRunInTheStatusFileIsNotShown) {
  const runcopy c("text");
  const std::string sta = testutil::read_file(c.file("model.sta"));
  const auto lines = std::count(sta.begin(), sta.end(), '\n');
  testutil::write_file(c.file("model.sta"), sta +
                                                "=0Zolm/CONVERT    26.1.0 b87dae82 Dec 12, 2026\n"
                                                "=Cthe conversion's line\n  Barstatus:  9\n");
  const testutil::run_result run = c.run();
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out.find("CONVERT"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("the conversion's line"), std::string::npos) << run.out;
  for (const std::string& line :
       {std::string("BARON's own codes                  Barstatus 3, Model status 4 "),
        "== status file of this run (" + c.file("model.sta") + ", lines 1 to " +
            std::to_string(lines) + "), as the listing shows it\n",
        "-- lines " + std::to_string(lines + 1) + " to " + std::to_string(lines + 3) +
            " of the status file are another program's run (from its audit line): not shown\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

// A writer run on the link's control file after the link appends its lines to the same
// status file, behind its own audit line: they are not the link's run.
TEST(Outcome, AWritersLinesAfterTheRunAreNotTheRuns) {
  testutil::tempdir dir;
  testutil::copycase(testutil::source_dir() + "/tests/e2e/fixtures/layout0", dir.path());
  const std::string cwd = dir.path().string();
  ASSERT_EQ(
      testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, cwd, testutil::standinenv())
          .exit_code,
      0);
  ASSERT_EQ(testutil::run_program(WRITEMODEL_PATH, {"model.ctl", "lp", "out.lp"}, cwd).exit_code,
            0);
  const testutil::run_result run =
      testutil::run_program_within(20, OUTCOME_PATH, {cwd}, "", testutil::standinenv());
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const std::size_t theirs = run.out.find("of the status file are another program's run");
  EXPECT_NE(theirs, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("LP        : out.lp"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Solution      = 0.5"), std::string::npos) << run.out;
}

// The project's own runs as a user makes them: every case folder of the fixtures run by the
// link with the example's system folder (they name a dictionary that they do not hold; the
// link runs on), then read: the summary, and the records by number under the dictionary's
// line. A run that stopped early (its status file cannot be opened) leaves no solution file.
TEST(Outcome, ReadsEveryFixtureRunWithoutItsDictionary) {
  const fs::path top = testutil::source_dir() + "/tests/e2e/fixtures";
  int runs = 0, withrecords = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(top)) {
    const fs::path folder = e.path().parent_path();
    if (e.path().filename() != "model.ctl" || *folder.lexically_relative(top).begin() == "outcome")
      continue;
    SCOPED_TRACE(folder.string());
    testutil::tempdir dir;
    testutil::copycase(folder, dir.path());
    const testutil::run_result link = testutil::run_program(
        testutil::baronlink_path(), {"model.ctl"}, dir.path().string(), testutil::standinenv());
    const testutil::run_result run = testutil::run_program_within(
        20, OUTCOME_PATH, {dir.path().string()}, "", testutil::standinenv());
    ++runs;
    if (link.exit_code != 0) {
      expectrefused(run, "solution file " + dir.file("model.sol") + ": missing");
      continue;
    }
    if (run.out.find("  no row or column records: the model status reports no solution\n") !=
        std::string::npos) {
      EXPECT_EQ(run.exit_code, 0) << run.out;
      continue;
    }
    ++withrecords;
    expectnumbered(
        run, "dictionary " + dir.file("model.dct") + ": missing (No such file or directory))\n");
  }
  EXPECT_GE(runs, 14);
  EXPECT_GE(withrecords, 5) << "layout0 to layout3 and extfunc report their records";
}

}  // namespace
