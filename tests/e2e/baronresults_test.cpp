// BARON's results read back: the real binary runs small models through the stand-in BARON,
// whose scenario file chooses the codes and texts of its result files; the solution file,
// the log and the status file are checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bindings/vrkdcdef.h"
#include "support/modelfiles.h"
#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;
using barontest::coldesc;
using barontest::examplemodel;
using barontest::ins;
using barontest::minf;
using barontest::modeldesc;
using barontest::pinf;
using barontest::rowdesc;
using ctvnl::opcode;

// The solution file in the text layout: head items, records (level, marginal, basis,
// status), tail items.
struct solution {
  std::map<int, std::string> head;
  std::vector<std::vector<std::string>> records;
  std::map<int, std::string> tail;
  [[nodiscard]] std::string status() const {
    return head.count(1) && head.count(2) ? head.at(1) + "/" + head.at(2) : "(none)";
  }
};

solution readsolution(const std::string& text) {
  solution s;
  std::istringstream in(text);
  std::string line;
  int section = 0;  // head, records, tail
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (section == 0) {
      if (f.size() == 2 && f[0] == "0") {
        section = 1;
      } else if (f.size() == 2) {
        s.head[std::stoi(f[0])] = f[1];
      }
    } else if (section == 1 && f.size() >= 4) {
      s.records.push_back(f);
    } else if (f.size() == 2) {
      section = 2;
      if (f[0] == "0") break;
      s.tail[std::stoi(f[0])] = f[1];
    }
  }
  return s;
}

// One run of baronlink on a model written into a fresh folder, the stand-in BARON answering
// by the scenario.
struct resultrun {
  resultrun(const modeldesc& d, const std::string& scenario,
            const std::function<void(const testutil::tempdir&)>& before = {},
            const std::vector<std::string>& moreenv = {}) {
    barontest::writemodel(d, dir.path().string());
    testutil::write_file(dir.file("scenario.txt"), scenario);
    if (before) before(dir);
    std::vector<std::string> env = testutil::standinenv();
    env.push_back("BARON_STANDIN_SCENARIO=" + dir.file("scenario.txt"));
    env.insert(env.end(), moreenv.begin(), moreenv.end());
    // Within a time: a run that waits on a pipe in its folder is ended.
    result = testutil::run_program_within(120, testutil::baronlink_path(), {"model.ctl"},
                                          dir.path().string(), env);
    log = file("model.log");
    sta = file("model.sta");
    sol = readsolution(file("model.sol"));
  }
  std::string file(const std::string& name) const {
    return fs::exists(dir.file(name)) ? testutil::read_file(dir.file(name)) : "(missing)";
  }
  // The run ended normally with this status and these log lines; a run that read no
  // optimal answer carries no solution records.
  void expectoutcome(const std::string& status, const std::vector<std::string>& lines) const {
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(sol.status(), status);
    expectlines(log, lines);
    if (status != "1/1") {
      EXPECT_TRUE(sol.records.empty());
    }
  }
  // Every expected line is a whole line of text ("@DIR@" stands for the run's folder).
  void expectlines(const std::string& text, const std::vector<std::string>& lines) const {
    for (std::string l : lines) {
      for (std::size_t at; (at = l.find("@DIR@")) != std::string::npos;)
        l.replace(at, 5, dir.path().string());
      EXPECT_NE(("\n" + text).find("\n" + l + "\n"), std::string::npos)
          << "missing line: " << l << "\n"
          << text;
    }
  }
  void expectnoline(const std::string& text, const std::string& start) const {
    EXPECT_EQ(("\n" + text).find("\n" + start), std::string::npos)
        << "unexpected: " << start << "\n"
        << text;
  }
  // Level, marginal, basis and status of record k (rows first, then columns; from 1).
  [[nodiscard]] std::string record(std::size_t k) const {
    if (k == 0 || k > sol.records.size()) return "(none)";
    const auto& r = sol.records[k - 1];
    return r[0] + " " + r[1] + " " + r[2] + " " + r[3];
  }
  testutil::tempdir dir;
  testutil::run_result result;
  std::string log, sta;
  solution sol;
};

// A run whose result file of a kind (res, sum) is the given text in place of the
// stand-in's own.
resultrun withfile(const modeldesc& d, const std::string& scenario, const std::string& kind,
                   const std::string& text) {
  return {d, scenario + "copy " + kind + " " + kind + ".fixture\n",
          [&](const testutil::tempdir& dir) {
            testutil::write_file(dir.file(kind + ".fixture"), text);
          }};
}

// The same rows named e(i1), e(i2) and the columns x(i1), x(i2), x(i3).
constexpr const char* dictionary =
    "label i1\nlabel i2\nlabel i3\n"
    "symbol x 5 1 \"the variables\"\nsymbol e 6 1 \"the equations\"\n"
    "row e i1\nrow e i2\ncol x i1\ncol x i2\ncol x i3\n";

// A linear model: x1 + x2 =G= 1, x1, x2 in [0, 10]; objective row x3 = x1 + x2.
modeldesc lpmodel() {
  modeldesc d;
  d.modeltype = ctvproc::proc_lp;
  d.cols = {{.upper = 10}, {.upper = 10}, {.lower = minf}};
  d.rows = {{.type = 1, .rhs = 1, .terms = {{1, 1}, {2, 1}}},
            {.type = 0, .rhs = 0, .terms = {{3, 1}, {1, -1}, {2, -1}}}};
  d.objvar = 3;
  d.objrow = 2;
  return d;
}

// The status mapping: BARON's codes, the gap report and the special cases.
TEST(BaronResults, StatusMapping) {
  struct row {
    std::string scenario;
    std::string status;
    std::vector<std::string> lines;
    const char* why;
    std::function<void(modeldesc&)> tweak = nullptr;
    bool logonly = false;  // the lines go to the log alone
  };
  const std::string sol1 = "solution 1 1 1 1\n";
  const std::vector<row> rows = {
      {sol1,
       "1/1",
       {"Solution      = 1  found at node 7", "Best possible = 1",
        "Relative gap  = 0  optcr = 0.0001"},
       "barstatus 1, gap closed"},
      {sol1 + "barstatus 2\n", "4/1", {}, "barstatus 2"},
      {sol1 + "barstatus 3\n", "2/1", {}, "barstatus 3"},
      {sol1 + "barstatus 4\n", "3/1", {}, "barstatus 4"},
      {sol1 + "barstatus 5\n",
       "1/1",
       {"--- Numerical difficulties in final local search"},
       "barstatus 5"},
      {sol1 + "barstatus 6\n", "8/1", {}, "barstatus 6"},
      {sol1 + "barstatus 7\n", "10/1", {}, "barstatus 7"},
      {sol1 + "barstatus 8\n",
       "10/1",
       {"*** BARON development exit barstatus=8", "*** report to support@baronlink.example"},
       "barstatus 8"},
      {sol1 + "barstatus 9\n",
       "4/1",
       {"*** terminated by BARON barstatus=9", "*** inspect listing file carefully"},
       "barstatus 9"},
      {sol1 + "barstatus 10\n",
       "10/1",
       {"*** BARON syntax errors barstatus=10", "*** report to support@baronlink.example"},
       "barstatus 10"},
      {sol1 + "barstatus 12\n", "1/1", {}, "barstatus 12"},
      {sol1 + "barstatus 11\n",
       "10/1",
       {"*** unknown barstatus code= 11 on @DIR@/sum.scr file"},
       "an unknown barstatus"},
      {sol1 + "barstatus x\n",
       "10/1",
       {"*** could not extract Baron Status code"},
       "barstatus not a number: 7"},
      {sol1 + "modelstatus 2\n", "1/19", {}, "infeasible"},
      {sol1 + "modelstatus 3\nnodeopt 12\n",
       "1/3",
       {"Problem found to be unbounded."},
       "unbounded"},
      {sol1 + "modelstatus 4\nlower 0.5\n",
       "1/2",
       {"Solution      = 1  found at node 7", "Best possible = 0.5"},
       "modelstatus 4: gap open, duals"},
      {sol1 + "modelstatus 4\nlower 0.5\nduals none\n",
       "1/7",
       {},
       "modelstatus 4: gap open, no duals"},
      {sol1 + "modelstatus 5\nmissingbnd 1\n",
       "1/14",
       {"*** Bounds too wide - model status uncertain"},
       "no solution, bounds too wide"},
      {sol1 + "modelstatus 5\nbarstatus 4\n",
       "8/1",
       {"*** Time or user interrupt, gap calculations",
        "*** are invalid because of an incomplete solution."},
       "interrupted"},
      {sol1 + "modelstatus 5\nbarstatus 10\n",
       "10/14",
       {"*** no solution found barstatus=10"},
       "syntax errors"},
      {sol1 + "modelstatus 5\nbarstatus 3\n", "2/12", {"*** no solution found"}, "no solution"},
      {sol1 + "modelstatus 6\n", "1/13", {}, "modelstatus 6: the candidate"},
      {sol1 + "modelstatus 0\n",
       "1/12",
       {"*** unknown modelstatus code= 0 on @DIR@/sum.scr file"},
       "modelstatus 0"},
      {sol1 + "modelstatus 7\n",
       "1/12",
       {"*** unknown modelstatus code= 7 on @DIR@/sum.scr file"},
       "modelstatus 7"},
      {sol1 + "modelstatus x\n",
       "1/14",
       {"*** could not extract Model Status code"},
       "modelstatus not a number: 5"},
      {sol1 + "lower 0.5\n",
       "1/2",
       {"Absolute gap  = 0.5  optca = 1E-6", "Relative gap  = 0.5  optcr = 0.0001"},
       "gap open with duals"},
      {sol1 + "lower 0.5\nduals none\n", "1/7", {}, "gap open without duals"},
      {sol1 + "lower -1\n",
       "1/2",
       {"Best possible = -1", "Relative gap  = NA  optcr = 0.0001"},
       "bounds of different sign"},
      {"solution 10 1 10 10\nlower 9.99999999\n", "1/1", {}, "relative gap below 2e-9"},
      {"solution 2 1 2 2\nlower 1\n",
       "1/8",
       {},
       "discrete, gap open",
       [](modeldesc& d) {
         d.modeltype = ctvproc::proc_minlp;
         d.cols[1] = {.type = 1, .upper = 1};
       }},
      {"solution 2 1 2 2\nlower 1\n",
       "1/2",
       {},
       "relaxed discrete, gap open",
       [](modeldesc& d) {
         d.modeltype = ctvproc::proc_minlp;
         d.cols[1] = {.type = 1, .upper = 1};
         d.relaxed = true;
       }},
      {"solution 2 1 1 2\nlower 1\nmodelstatus 1\n",
       "1/1",
       {"Absolute gap  = 0  optca = 1E-6", "Best possible = 2"},
       "LP: no gap",
       [](modeldesc& d) {
         d.modeltype = lpmodel().modeltype, d.cols = lpmodel().cols, d.rows = lpmodel().rows;
       }},
      {sol1,
       "1/2",
       {"***", "*** Option bounds - solution may not be global"},
       "option bounds changed",
       [](modeldesc& d) {
         d.dictionary = dictionary;
         d.options += "x.up(i1) 3\n";
       }},
      {sol1 + "missingbnd 1\nmodelstatus 5\nbarstatus 4\n",
       "8/2",
       {"*** Bounds too wide - solution may not be global"},
       "missing bounds"},
      {sol1 + "missingbnd -1\nmodelstatus 5\nbarstatus 4\n",
       "8/2",
       {"*** Bounds were not checked - solution may not be global"},
       "bounds not checked"},
      {sol1 + "missingbnd -5\nmodelstatus 5\nbarstatus 4\n",
       "8/2",
       {"*** Unexpected missingbounds code - solution may not be global"},
       "unexpected missingbounds"},
      {sol1 + "nodeopt -3\n",
       "3/14",
       {"*** No solution found - further Baron post processing aborted"},
       "nodeopt -3"},
      {sol1 + "nodeopt -2\n",
       "1/1",
       {"Solution      = 1  initial point is best found"},
       "nodeopt -2"},
      {sol1 + "nodeopt -1\n",
       "1/1",
       {"Solution      = 1  best solution found during preprocessing"},
       "nodeopt -1"},
      {sol1 + "nodeopt 12\n", "1/1", {"Solution      = 1  found at node 12"}, "nodeopt 12"},
      {sol1 + "nodeopt n\n",
       "1/1",
       {"*** nodeopt decodong error"},
       "nodeopt not a number",
       nullptr,
       true},
      {sol1 + "barstatus 4\nmodelstatus 5\nomit sum\n",
       "3/14",
       {"*** Time limit exceeded in parsing phase."},
       "time limit while parsing"},
      {sol1 + "barstatus 4\nmodelstatus 5\nomit sum\nomit res\n",
       "10/12",
       {"*** Time limit exceeded in parsing phase.", "*** could not open file @DIR@/res.scr"},
       "time limit while parsing, no res file"},
      {sol1 + "barstatus 10\nomit sum\n", "10/1", {}, "syntax errors: no sum file, no line"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = examplemodel();
    d.options = "EpsA 1e-6\nEpsR 0.0001\n";
    if (r.tweak) r.tweak(d);
    const std::string scenario =
        r.scenario.find("nodeopt") == std::string::npos ? r.scenario + "nodeopt 7\n" : r.scenario;
    const resultrun run(d, scenario);
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_EQ(run.sol.status(), r.status);
    run.expectlines(run.log, r.lines);
    for (const std::string& l : r.lines) {
      if (!r.logonly) run.expectlines(run.sta, {"=C" + l});
    }
    // The gap report ran when a solution was read: head item 5 is the objective's level
    // (each scenario's objective variable holds the solution's objective).
    const std::string model = r.status.substr(r.status.find('/') + 1);
    const bool reported =
        model == "1" || model == "2" || model == "3" || model == "7" || model == "8";
    const std::string objective = scenario.substr(9, scenario.find(' ', 9) - 9);
    EXPECT_EQ(run.sol.head.at(5), reported ? objective : "2E300");
    EXPECT_EQ(run.sol.head.at(3), reported ? "0" : "2E300");
  }
}

TEST(BaronResults, CnsAndPhaseOne) {
  {
    SCOPED_TRACE("CNS solved: model status 16, objective 0");
    modeldesc d = examplemodel();
    d.modeltype = ctvproc::proc_cns;
    d.objvar = 0;
    d.objrow = 0;
    d.cols = {{.lower = minf}, {}};
    d.rows = {{.type = 2,
               .rhs = 4,
               .terms = {{1, 0, true}, {2, 0, true}},
               .code = {ins(opcode::pushv, 1), ins(opcode::mulv, 2)}},
              {.type = 0, .rhs = 1, .terms = {{1, 1}}}};
    const resultrun run(d, "solution 0 1 2\nbarstatus 1\nmodelstatus 1\nnodeopt 1\n");
    EXPECT_EQ(run.sol.status(), "1/16");
    EXPECT_EQ(run.sol.head.at(5), "0");
  }
  // Phase one: x1 + x2 =G= 5 and x1 =L= 1 with x2 in [0, 1] cannot both hold.
  modeldesc d;
  d.cols = {{.upper = 10}, {.upper = 1}, {.lower = minf}};
  d.rows = {{.type = 1, .rhs = 5, .terms = {{1, 1}, {2, 1}}},
            {.type = 2, .rhs = 1, .terms = {{1, 1}}},
            {.type = 0, .rhs = 0, .terms = {{3, 1}, {1, -1}}}};
  d.objvar = 3;
  d.objrow = 3;
  d.options = "PhaseOne 1\n";
  {
    SCOPED_TRACE("phase one with objective 3: infeasible, violated rows marked");
    const resultrun run(d, "solution 3 1 1 1 3 0 0 0\nbarstatus 1\nmodelstatus 1\nnodeopt 1\n");
    EXPECT_EQ(run.sol.status(), "1/4");
    EXPECT_EQ(run.sol.head.at(5), "3");
    run.expectlines(run.sta, {"=C**** This is the PhaseOne solution ****"});
    EXPECT_EQ(run.record(1), "2 0 2 2") << "x1 + x2 = 2 < 5";
    EXPECT_EQ(run.record(2), "1 0 2 0") << "x1 = 1 holds";
    EXPECT_EQ(run.record(3), "0 0 2 0") << "the objective row at its right-hand side";
  }
  {
    SCOPED_TRACE("phase one at 0: feasible, nothing marked");
    const resultrun run(d, "solution 0 1 1 1 0 0 0 0\nbarstatus 1\nmodelstatus 1\nnodeopt 1\n");
    EXPECT_EQ(run.sol.status(), "1/7");
  }
}

// A maximisation: BARON's first tim bound is the solution, the second the best possible.
TEST(BaronResults, MaximisationSwapsTheTimBounds) {
  modeldesc d = examplemodel();
  d.maximize = true;
  const resultrun run(d, "solution 5 1 1 5\nlower 5\nupper 6\nnodeopt 3\nmodelstatus 1\n");
  EXPECT_EQ(run.sol.status(), "1/2");
  run.expectlines(run.log, {"Solution      = 5  found at node 3", "Best possible = 6",
                            "Absolute gap  = 1  optca = 1E-6"});
  run.expectlines(run.sta, {" zlbest     = 6", " zub        = 5"});
  EXPECT_EQ(run.sol.tail.at(5), "6");
}

// The tim line goes into the status file's notes labelled with the summary's path, and the
// lines of codes BARON does not have name the summary too, wherever the tim file is.
TEST(BaronResults, TheTimLineIsNotedUnderTheSummary) {
  modeldesc d = examplemodel();
  d.options = "TimName mytim.txt\nSumName mysum.txt\n";
  const resultrun run(d, "solution 1 1 1 1\nnodeopt 7\nbarstatus 11\nmodelstatus 7\n");
  EXPECT_EQ(run.sol.status(), "10/12");
  const std::string tim = run.file("mytim.txt");
  ASSERT_NE(tim, "(missing)");
  run.expectlines(run.sta, {"mysum.txt     = " + tim.substr(0, tim.find('\n'))});
  run.expectnoline(run.sta, "mytim.txt ");
  run.expectlines(run.log, {"*** unknown barstatus code= 11 on mysum.txt file",
                            "*** unknown modelstatus code= 7 on mysum.txt file"});
  EXPECT_EQ(run.log.find("mytim.txt file"), std::string::npos) << run.log;
}

TEST(BaronResults, TimesAndIterations) {
  struct row {
    std::string options;
    std::string scenario;
    std::string time;
    std::string iterations;
    const char* why;
  };
  const row rows[] = {
      {"", "cputime 0.5\nwalltime 0.7\nitera 10\n", "0.7", "10", "wall clock: token 15"},
      {"ClockType cpu\n", "cputime 0.5\nwalltime 0.7\n", "0.5", "0", "cpu clock: token 14"},
      {"ClockType baron\nThreads 1\n", "cputime 0.5\nwalltime 0.7\n", "0.5", "0",
       "BARON's clock, one thread"},
      {"ClockType baron\nThreads 2\n", "cputime 0.5\nwalltime 0.7\n", "0.7", "0",
       "BARON's clock, two threads"},
      {"", "itera -5\n", "0.02", "0", "a negative iteration count"},
      {"", "walltime 1.5D+01\n", "15", "0", "a D exponent"},
      {"", "cputime 0.5\nwalltime abc\n", "0.5", "0", "no wall clock time: the processor's"},
      {"", "walltime 1e300\n", "3E300", "0", "at or above 1e300: plus infinity"},
  };
  // The scenario gives the solution, so the stand-in evaluates no candidate: itera 0.
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = examplemodel();
    d.options = r.options;
    const resultrun run(d, "solution 1 1 1 1\n" + r.scenario);
    EXPECT_EQ(run.sol.head.at(4), r.time);
    EXPECT_EQ(run.sol.tail.at(1), r.iterations);
  }
}

// x1 continuous, x2 binary, x3 free: BARON declares the binary first (b2, x1, x3).
modeldesc minlpmodel() {
  modeldesc d = examplemodel();
  d.modeltype = ctvproc::proc_minlp;
  d.cols[1] = {.type = 1, .upper = 1};
  return d;
}

// Reads the column records of a per-solution file through the data-exchange library.
std::vector<std::array<double, 5>> readvrk(const std::string& file) {
  std::vector<std::array<double, 5>> recs;
  q5rt::sstr msg;
  bindproto::handle h = nullptr;
  if (!vrkdcdef::vrkcreated(h, testutil::standinlib(), msg)) {
    ADD_FAILURE() << msg.view();
    return recs;
  }
  std::int32_t err = -1, sym = -1, count = 0, dimfirst = 0;
  (void)vrkdcdef::vrkopenread(h, q5rt::sstr::cut(file), err);
  EXPECT_EQ(err, 0) << file;
  (void)vrkdcdef::vrkfindsymbol(h, q5rt::sstr::cut("x"), sym);
  (void)vrkdcdef::vrkdatareadrawstart(h, sym, count);
  std::int32_t keys[20] = {};
  std::array<double, 5> v{};
  while (vrkdcdef::vrkdatareadraw(h, keys, v.data(), dimfirst) != 0) recs.push_back(v);
  (void)vrkdcdef::vrkdatareaddone(h);
  (void)vrkdcdef::vrkclose(h);
  vrkdcdef::vrkfree(h);
  return recs;
}

TEST(BaronResults, SolutionsInBaronsOrder) {
  modeldesc d = minlpmodel();
  d.dictionary = dictionary;
  d.options = "SolPrefix sol\n";
  const resultrun run(
      d, "solution 3 0 3 3\nsolution 2 1 2 2\nsolution 0.5 1 0.5 0.5\nmodelstatus 1\nnodeopt 1\n");
  EXPECT_EQ(run.sol.status(), "1/1");
  run.expectlines(run.log, {"--- Solution 1 = 3", "--- Solution 2 = 2", "--- Solution 3 = 0.5",
                            "--- Writing solution to sol1.vrk", "--- Writing solution to sol3.vrk",
                            "Solution      = 0.5  "});
  EXPECT_EQ(run.record(3), "0.5 0 2 0") << "x1 from BARON's second place";
  EXPECT_EQ(run.record(4), "1 0 3 0") << "the binary from BARON's first place";
  EXPECT_EQ(run.record(5), "0.5 0 2 0");
  EXPECT_EQ(run.sol.head.at(5), "0.5");
  const double levels[3][3] = {{3, 0, 3}, {2, 1, 2}, {0.5, 1, 0.5}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    const auto recs = readvrk(run.dir.file("sol" + std::to_string(k + 1) + ".vrk"));
    ASSERT_EQ(recs.size(), 3U);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(recs[static_cast<std::size_t>(j)][0], levels[k][j]);
    EXPECT_EQ(recs[1][3], 1) << "the binary's upper bound";
  }
}

// Several points listed: the best-solution block after them names BARON's best. When it
// repeats an earlier point, that point (levels and objective) is the model's solution,
// without marginals (the duals printed belong to the last point listed); the listed points
// still go to the per-solution files.
TEST(BaronResults, BestOfSeveralListedPoints) {
  struct row {
    std::string scenario;
    std::string status;
    std::vector<std::string> records;  // rows 1..2, columns 1..3
    std::string objective;             // head item 5
    bool noted;                        // the "***" line that the block's point is taken
    const char* why;
  };
  const std::vector<row> rows = {
      {"best 1\nlower 0\nupper 0\n",
       "1/1",
       {"0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0"},
       "0",
       true,
       "the block repeats the first point: its levels and objective, marginals NA"},
      {"duals none\nbest 1\nlower 0\nupper 0\n",
       "1/1",
       {"0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0"},
       "0",
       true,
       "the same after a list without duals"},
      {"form list\nlower 0\nupper 0\nresline The best solution found is:\nresline\n"
       "resline   variable\t\txlo\t\txbest\t\txup\nresline   x1\t\t-1e51\t\t0\t1e51\n"
       "resline   x2\t\t0\t\t0\t1e51\nresline   x3\t\t-1e51\t\t0\t1e51\nresline\n"
       "resline The above solution has an objective value of:  0\n",
       "1/1",
       {"0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0", "0 2E300 3 0"},
       "0",
       true,
       "the block right after the duals' two empty lines, tab-separated, as BARON writes it"},
      {"",
       "1/1",
       {"0.25 0 2 0", "0 0 2 0", "0.5 0 2 0", "0.5 0 2 0", "0.5 0 2 0"},
       "0.5",
       false,
       "the block repeats the last point: the last point with its duals, as ever"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = examplemodel();
    d.dictionary = dictionary;
    d.options = "SolPrefix sol\n";
    const resultrun run(d,
                        "solution 0 0 0 0\nsolution 0.5 0.5 0.5 0.5\nmodelstatus 1\n"
                        "nodeopt 1\n" +
                            r.scenario);
    EXPECT_EQ(run.sol.status(), r.status);
    for (std::size_t k = 0; k < r.records.size(); ++k)
      EXPECT_EQ(run.record(k + 1), r.records[k]) << "record " << k + 1;
    EXPECT_EQ(run.sol.head.at(5), r.objective);
    run.expectlines(run.log, {"--- Solution 1 = 0", "--- Solution 2 = 0.5",
                              "Solution      = " + r.objective + "  "});
    const std::string note = "*** The best solution found is not the last one listed";
    if (r.noted) {
      run.expectlines(run.log, {note + ": it is the model's solution, without marginals"});
    } else {
      run.expectnoline(run.log, note);
    }
    for (int k = 1; k <= 2; ++k) {
      const auto recs = readvrk(run.dir.file("sol" + std::to_string(k) + ".vrk"));
      ASSERT_EQ(recs.size(), 3U);
      EXPECT_EQ(recs[0][0], k == 1 ? 0 : 0.5) << "listed point " << k;
    }
  }
}

// A best-solution block after several listed points that is not whole would mix its part
// with the last listed point: the list's answer stands, with one line that says so. Whole
// means every line whole: a number for each column and the objective, no column twice, the
// objective line last and with its line end (a file cut inside it may give 0 for 0.5).
TEST(BaronResults, BestBlockNotWholeLeavesTheLastListedPoint) {
  const auto block = [](const std::vector<std::string>& lines) {
    std::string text =
        "resline The best solution found is:\nresline\nresline   variable\txlo\txbest\n";
    for (const std::string& l : lines) text += "resline " + l + "\n";
    return text;
  };
  const std::string x1 = "  x1\t-1e51\t0.5\t1e51", x2 = "  x2\t0\t1.5\t1e51",
                    x3 = "  x3\t-1e51\t0.5\t1e51";
  const std::string objective = "The above solution has an objective value of: 0.5";
  struct row {
    std::string block;
    const char* why;
  };
  const std::vector<row> rows = {
      {block({x1, x3, "", objective}), "a column missing"},
      {block({x1, "  x2\t0\tnan\t1e51", x3, "", objective}), "a level that is nan"},
      {block({x1, "  x2\t0\t1e999\t1e51", x3, "", objective}), "a level beyond the double range"},
      {block({x1, x2, x3, ""}), "no objective line, the file ends"},
      {block({x1, x2, x3, "", "*** Normal completion ***"}), "no objective line, other text"},
      {block({x1, x2, x3, "", "The above solution has an objective value of: nan"}),
       "an objective that is nan"},
      {block({x1}), "the file ends inside the block"},
      {block({x1, x2, "", objective, x3}), "a column given only after the objective line"},
  };
  const std::string notwhole =
      "*** The best solution block on @DIR@/res.scr file could not be read whole: the last "
      "listed solution stands";
  const modeldesc d = examplemodel();
  const std::string list =
      "form list\nsolution 0 0 0 0\nsolution 0.4 0.4 1.6 0.4\nmodelstatus 1\nnodeopt 1\n";
  const resultrun last(d, list);  // the list alone: its last point is the answer
  ASSERT_EQ(last.sol.status(), "1/1");
  ASSERT_EQ(last.record(3) + ", " + last.record(4), "0.4 0 2 0, 1.6 0 2 0");
  ASSERT_EQ(last.sol.head.at(5), "0.4");
  // The same block whole is the answer: the rows below fail by what they lack alone.
  const resultrun best(d, list + block({x1, x2, x3, "", objective}));
  ASSERT_EQ(best.record(3) + ", " + best.record(4), "0.5 2E300 3 0, 1.5 2E300 3 0");
  const auto starred = [](const std::string& log) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = ("\n" + log).find("\n***", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const auto leavesthelist = [&](const resultrun& run) {
    EXPECT_EQ(run.sol.status(), last.sol.status());
    EXPECT_EQ(run.sol.records, last.sol.records);
    EXPECT_EQ(run.sol.head.at(5), "0.4");
    run.expectlines(run.log, {notwhole});
    EXPECT_EQ(starred(run.log), starred(last.log) + 1) << run.log;
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    leavesthelist(resultrun(d, list + r.block));
  }
  // The whole block's file, cut or with a line more: each of these is a block that is not
  // whole, though every line of it reads.
  const std::string good = best.file("res.scr");
  const std::string x1best = "\nx1\t-1e51\t0.5\t1e51\n", again = "x1\t-1e51\t0.7\t1e51\n";
  ASSERT_TRUE(good.ends_with(objective + "\n")) << good;
  ASSERT_NE(good.find(x1best), std::string::npos) << good;
  std::string twice = good;
  twice.insert(good.find(x1best) + x1best.size(), again);
  const std::vector<row> damaged = {
      {good.substr(0, good.size() - 1), "the objective line without its line end"},
      {good.substr(0, good.size() - 2), "the file ends inside the objective number: 0."},
      {good.substr(0, good.size() - 3), "the file ends inside the objective number: 0"},
      {twice, "a column named twice"},
      {good + again, "a column line after the objective line"},
      {good + "\n" + again, "the same after an empty line"},
      {good + "The above solution has an objective value of: 0.7\n", "a second objective line"},
      {good + "done\n", "a word after the objective line"},
  };
  for (const row& r : damaged) {
    SCOPED_TRACE(r.why);
    leavesthelist(withfile(d, list, "res", r.block));
  }
  // What a whole block may look like: it stays the answer.
  std::string crlf, blanks;
  for (const char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const char c : good) blanks += c == '\n' ? std::string(" \t \n") : std::string(1, c);
  const std::vector<row> whole = {
      {crlf, "CRLF line ends"},
      {blanks, "blanks and tabs at every line's end"},
      {good + "\n\n", "empty lines after the objective line"},
      {good + "  \t", "a last line of blanks without its line end"},
  };
  for (const row& r : whole) {
    SCOPED_TRACE(r.why);
    const resultrun run = withfile(d, list, "res", r.block);
    EXPECT_EQ(run.sol.records, best.sol.records);
    EXPECT_EQ(run.sol.head.at(5), "0.5");
    run.expectnoline(run.log, "*** The best solution block");
  }
}

// A res file that holds BARON's best-solution block alone: its head, BARON's two header
// lines, the column lines, an empty line and the objective line as given (none when empty).
std::string loneblock(
    const std::string& lines,
    const std::string& objective = "The above solution has an objective value of: 0.5\n") {
  return "\nThe best solution found is:\n\n  variable\txlo\txbest\txup\n" + lines + "\n" +
         objective;
}

// The "***" lines of a run's log, in order.
std::vector<std::string> starredlines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("***")) lines.push_back(line);
  }
  return lines;
}

// A res file whose answer is the best-solution block alone (no list before it) is BARON's
// answer only when that block is whole, by the rule of the block after a list; a list that
// holds no point is no answer either. Otherwise no level, no objective: the run ends with a
// line that says what is missing and the failed-solve status. So wherever the pair reports
// the block's point: the gap report's after an optimal model status, and BARON's candidate
// (1/7) for model status 6 after numerical difficulties, where no list is read. The
// objective line of a model whose objective is not reformulated is ignored (see the test
// after this one).
TEST(BaronResults, LoneBlockNotWholeIsNoAnswer) {
  const auto block = [](const std::string& lines) { return loneblock(lines); };
  const std::string x1 = "  x1\t-1e51\t0.5\t1e51\n", x2 = "  x2\t0\t1.5\t1e51\n",
                    x3 = "  x3\t-1e51\t0.5\t1e51\n", again = "  x1\t-1e51\t0.7\t1e51\n";
  const std::string good = block(x1 + x2 + x3);
  const modeldesc d = examplemodel();
  // The "***" lines of a log; the whole block's run has those of the model alone.
  const auto starred = [](const resultrun& run) { return starredlines(run.log); };
  struct row {
    std::string res;
    std::string what;  // after "is not whole: "; empty for a list
    const char* why;
  };
  const std::vector<row> blocks = {
      {good.substr(0, good.find(x2) + 9), "the file ends inside a line",
       "cut inside a column line: 1. of 1.5"},
      {good.substr(0, good.find(x2) + 6), "the file ends inside a line",
       "cut inside a column line, after its lower bound"},
      {good.substr(0, good.find(x3)), "a column missing", "cut between two column lines"},
      {block(x1 + x3), "a column missing", "a column missing"},
      {block(x1 + x2 + again + x3), "a column named twice", "a column named twice"},
      {good + again, "a line after the objective line", "a column line after the objective line"},
      {good + "\n" + again, "a line after the objective line", "the same after an empty line"},
      {good + "The above solution has an objective value of: 0.7\n",
       "a line after the objective line", "a second objective line"},
      {good + "done\n", "a line after the objective line", "a word after the objective line"},
  };
  // What a whole block may look like: it stays the answer.
  std::string crlf, blanks;
  for (const char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const char c : good) blanks += c == '\n' ? std::string(" \t \n") : std::string(1, c);
  const std::vector<row> whole = {
      {good, "", "the block as BARON writes it"},
      {crlf, "", "CRLF line ends"},
      {blanks, "", "blanks and tabs at every line's end"},
      {good + "\n\n", "", "empty lines after the objective line"},
      {good + "  \t", "", "a last line of blanks without its line end"},
      {block(x1 + "  V1\t0\t7\t1e51\n" + x2 + x3), "", "a phase-one variable's line"},
  };
  struct codes {
    std::string scenario;
    std::string status;  // of a whole block
    bool lists;          // a list is read
    const char* why;
  };
  const std::string solution = "solution 0.5 0.5 1.5 0.5\n";
  const std::vector<codes> answering = {
      {"modelstatus 1\nnodeopt 1\n", "1/1", true, "optimal"},
      {"barstatus 5\nmodelstatus 6\nnodeopt 1\n", "1/7", false,
       "numerical difficulties, no feasible solution: the candidate"},
      {"barstatus 5\nmodelstatus 6\nnodeopt -3\n", "1/7", false,
       "the candidate, whatever nodeopt says"},
  };
  std::vector<std::string> modellines;  // the model's own, those of a whole block's run
  for (const codes& c : answering) {
    SCOPED_TRACE(c.why);
    const std::string scenario = solution + c.scenario;
    const resultrun best = withfile(d, scenario, "res", good);
    ASSERT_EQ(best.sol.status(), c.status);
    ASSERT_EQ(best.record(3) + ", " + best.record(4) + ", " + best.record(5),
              "0.5 0 3 0, 1.5 0 3 0, 0.5 0 3 0");
    modellines = starred(best);
    std::vector<row> broken = blocks;
    if (c.lists) {
      const std::string listres = resultrun(d, scenario + "form list\n").file("res.scr");
      const std::size_t point = listres.find(" >>> Objective");
      const std::size_t duals = listres.find(" >>> Corresponding dual");
      ASSERT_NE(point, std::string::npos) << listres;
      ASSERT_NE(duals, std::string::npos) << listres;
      broken.insert(broken.end(),
                    {{listres.substr(0, point) + listres.substr(duals), "",
                      "a list with its dual block but no point"},
                     {listres.substr(0, point) + "\n", "", "a list whose head an empty line ends"},
                     {listres.substr(0, point) + "\n" + good, "",
                      "a list whose head a best-solution block follows"}});
    }
    for (const row& r : broken) {
      SCOPED_TRACE(r.why);
      const resultrun run = withfile(d, scenario, "res", r.res);
      run.expectoutcome("10/12", {});
      EXPECT_EQ(run.sol.head.at(5), "2E300");
      std::vector<std::string> expected = modellines;
      expected.insert(
          expected.end(),
          {r.what.empty()
               ? "*** The solution list on " + run.dir.file("res.scr") + " file holds no point"
               : "*** The best solution block on " + run.dir.file("res.scr") +
                     " file is not whole: " + r.what,
           "*** Could not extract solution on " + run.dir.file("res.scr") + " file"});
      EXPECT_EQ(starred(run), expected);
    }
    for (const row& r : whole) {
      SCOPED_TRACE(r.why);
      const resultrun run = withfile(d, scenario, "res", r.res);
      EXPECT_EQ(run.sol.status(), c.status);
      EXPECT_EQ(run.sol.records, best.sol.records);
      EXPECT_EQ(starred(run), modellines);
    }
    {
      SCOPED_TRACE("a value that is no number: 99999 and its line");
      const resultrun run = withfile(d, scenario, "res", block(x1 + "  x2\t0\tabc\t1e51\n" + x3));
      EXPECT_EQ(run.sol.status(), c.status);
      EXPECT_EQ(run.record(4), "99999 0 3 0");
      std::vector<std::string> expected = modellines;
      expected.push_back("*** bad value field abc");
      EXPECT_EQ(starred(run), expected);
    }
  }
  {
    SCOPED_TRACE("BARON 26's own block, its names those of BARON's input");
    modeldesc five;
    five.cols.assign(5, {.lower = minf, .upper = 100});
    five.rows = {{.type = 0, .rhs = 0, .terms = {{5, 1}, {1, -1}}}};
    five.objvar = 5;
    five.objrow = 1;
    const std::string baron26 =
        "The best solution found is:\n\n  variable\t\txlo\t\t\t xbest\t\t\t\txup\n"
        "  x1\t\t\t0\t\t\t 0.00000000000000000000000e+00\t3\n"
        "  x2\t\t\t-3\t\t\t 0.00000000000000000000000e+00\t3\n"
        "  x3\t\t\t0\t\t\t 2.00000000000000000000000e+00\t3\n"
        "  x4\t\t\t-3\t\t\t 2.00000000000000000000000e+00\t3\n"
        "  x5\t\t\t-100\t\t\t 6.91226128220813057501104e-02\t100\n\n"
        "The above solution has an objective value of:  58.668527129031545541693     \n";
    const resultrun run =
        withfile(five, "solution 1 0 0 2 2 1\nmodelstatus 1\nnodeopt 1\n", "res", baron26);
    EXPECT_EQ(run.sol.status(), "1/1");
    EXPECT_EQ(run.record(4) + ", " + run.record(5), "2 0 3 0, 2 0 3 0");
    EXPECT_EQ(run.record(6).substr(0, 7), "0.06912");
    EXPECT_EQ(starred(run), modellines);
  }
}
// The lone block's objective line counts where the answer takes a number from it: with the
// objective reformulated it gives the eliminated objective variable, and a block whose
// objective line is cut or missing is no answer. Otherwise the line is ignored: cut or
// missing, the column lines give the levels and the tim file gives the pair. So for each
// pair that reports the block's point.
TEST(BaronResults, LoneBlockObjectiveLineCountsWhereTaken) {
  const std::string line = "The above solution has an objective value of: 0.75";
  struct shape {
    std::string objective;
    std::string what;  // after "is not whole: " where the objective is taken
    const char* why;
  };
  const std::vector<shape> shapes = {
      {line + "\n", "", "whole"},
      {line, "the file ends inside a line", "without its line end"},
      {line.substr(0, line.size() - 1), "the file ends inside a line",
       "cut inside its number: 0.7 of 0.75"},
      {"", "no objective line", "missing: the file ends after the column lines"},
      {"\n\n", "no objective line", "missing: empty lines after the column lines"},
  };
  const std::string x1 = "  x1\t-1e51\t0.5\t1e51\n", x2 = "  x2\t0\t1.5\t1e51\n",
                    x3 = "  x3\t-1e51\t0.5\t1e51\n";
  struct codes {
    std::string scenario;
    std::string status;  // of a whole block
  };
  for (const codes& c : {codes{"modelstatus 1\nnodeopt 1\n", "1/1"},
                         codes{"barstatus 5\nmodelstatus 6\nnodeopt 1\n", "1/7"}}) {
    SCOPED_TRACE(c.scenario);
    const std::string scenario = "solution 0.5 0.5 1.5 0.5\n" + c.scenario;
    for (const bool reformulate : {false, true}) {
      SCOPED_TRACE(reformulate ? "reformulated objective" : "plain objective");
      modeldesc d = examplemodel();
      d.reformulate = reformulate;  // BARON is then given x1 and x2 alone
      const std::string columns = reformulate ? x1 + x2 : x1 + x2 + x3;
      const resultrun whole = withfile(d, scenario, "res", loneblock(columns, shapes[0].objective));
      ASSERT_EQ(whole.sol.status(), c.status);
      // x3 from its own line, or from the objective line as the eliminated variable's value.
      ASSERT_EQ(
          whole.record(3) + ", " + whole.record(4) + ", " + whole.record(5),
          reformulate ? "0.5 0 3 0, 1.5 0 3 0, 0.75 0 2 0" : "0.5 0 3 0, 1.5 0 3 0, 0.5 0 3 0");
      const std::vector<std::string> modellines = starredlines(whole.log);
      for (const shape& s : shapes) {
        SCOPED_TRACE(s.why);
        const resultrun run = withfile(d, scenario, "res", loneblock(columns, s.objective));
        std::vector<std::string> expected = modellines;
        if (reformulate && !s.what.empty()) {
          run.expectoutcome("10/12", {});
          EXPECT_EQ(run.sol.head.at(5), "2E300");
          expected.insert(
              expected.end(),
              {"*** The best solution block on " + run.dir.file("res.scr") +
                   " file is not whole: " + s.what,
               "*** Could not extract solution on " + run.dir.file("res.scr") + " file"});
        } else {
          EXPECT_EQ(run.sol.status(), c.status);
          EXPECT_EQ(run.sol.records, whole.sol.records);
          EXPECT_EQ(run.sol.head.at(5), whole.sol.head.at(5));
        }
        EXPECT_EQ(starredlines(run.log), expected);
      }
    }
  }
}

// Where the tim line's codes give a pair that reports no point (nodeopt -3: no solution; a
// model status that reads no solution: stop), that outcome, its lines, its pair and its
// records stand whatever the block holds, as with a whole block. The block's wholeness is
// judged only where the pair reports its point (nodeopt -2: the initial point is best
// found; model status 6 after numerical difficulties: BARON's candidate).
TEST(BaronResults, OutcomeOfTheTimLineStandsWhateverTheBlockHolds) {
  const std::string x1 = "  x1\t-1e51\t0.5\t1e51\n", x2 = "  x2\t0\t1.5\t1e51\n",
                    x3 = "  x3\t-1e51\t0.5\t1e51\n";
  const std::string good = loneblock(x1 + x2 + x3);
  struct damage {
    std::string res;
    std::string what;  // after "is not whole: "
    const char* why;
  };
  const std::vector<damage> damaged = {
      {"\nThe best solution found is:\n\n  variable\txlo\txbest\txup\n  x1  0  9.9\n",
       "a column missing", "one column line and no objective line"},
      {good.substr(0, good.find(x2) + 9), "the file ends inside a line",
       "cut inside a column line"},
      {loneblock(x1 + x2 + x1 + x3), "a column named twice", "a column named twice"},
  };
  struct codes {
    std::string scenario;
    std::string status;  // of the whole block
    const char* why;
    std::function<void(modeldesc&)> tweak = nullptr;
  };
  const std::vector<codes> decided = {
      {"modelstatus 1\nnodeopt -3\n", "3/14", "optimal, no solution found"},
      {"modelstatus 4\nnodeopt -3\n", "3/14", "intermediate feasible, no solution found"},
      {"modelstatus 2\nnodeopt 1\n", "1/19", "infeasible"},
      {"barstatus 5\nmodelstatus 2\nnodeopt 1\n", "1/19",
       "infeasible after numerical difficulties"},
      {"modelstatus 6\nnodeopt 1\n", "1/13", "no feasible solution, no candidate"},
      {"modelstatus 5\nnodeopt 1\n", "1/14", "unknown"},
      {"barstatus 5\nmodelstatus 5\nnodeopt 1\n", "1/12", "unknown after numerical difficulties"},
      {"barstatus 4\nmodelstatus 5\nomit sum\nnodeopt 1\n", "3/14",
       "time limit while parsing: model status 6 without the mapping"},
  };
  const modeldesc d = examplemodel();
  const std::string solution = "solution 0.5 0.5 1.5 0.5\n";
  for (const codes& c : decided) {
    SCOPED_TRACE(c.why);
    const resultrun whole = withfile(d, solution + c.scenario, "res", good);
    ASSERT_EQ(whole.sol.status(), c.status);
    const std::vector<std::string> lines = starredlines(whole.log);
    for (const damage& b : damaged) {
      SCOPED_TRACE(b.why);
      const resultrun run = withfile(d, solution + c.scenario, "res", b.res);
      EXPECT_EQ(run.result.exit_code, 0);
      EXPECT_EQ(run.sol.status(), c.status);
      EXPECT_EQ(run.sol.records, whole.sol.records);
      EXPECT_EQ(starredlines(run.log), lines);
    }
  }
  const std::vector<codes> judged = {
      {"modelstatus 1\nnodeopt -2\n", "1/1", "nodeopt -2: the initial point is best found"},
      {"barstatus 5\nmodelstatus 6\nnodeopt 1\n", "1/7",
       "numerical difficulties, no feasible solution: the candidate"},
      {"barstatus 5\nmodelstatus 6\nnodeopt -3\n", "1/7", "the candidate and nodeopt -3"},
      {"barstatus 5\nmodelstatus 6\nnodeopt 1\n", "1/8", "the candidate of a discrete model",
       [](modeldesc& m) {
         m.modeltype = ctvproc::proc_minlp;
         m.cols[1] = {.type = 1, .upper = 1};
       }},
  };
  for (const codes& c : judged) {
    SCOPED_TRACE(c.why);
    modeldesc m = d;
    if (c.tweak) c.tweak(m);
    const resultrun whole = withfile(m, solution + c.scenario, "res", good);
    ASSERT_EQ(whole.sol.status(), c.status);
    ASSERT_EQ(whole.record(3) + ", " + whole.record(4) + ", " + whole.record(5),
              "0.5 0 3 0, 1.5 0 3 0, 0.5 0 3 0");
    for (const damage& b : damaged) {
      SCOPED_TRACE(b.why);
      const resultrun run = withfile(m, solution + c.scenario, "res", b.res);
      run.expectoutcome("10/12", {});
      EXPECT_EQ(run.sol.head.at(5), "2E300");
      std::vector<std::string> expected = starredlines(whole.log);
      expected.insert(expected.end(),
                      {"*** The best solution block on " + run.dir.file("res.scr") +
                           " file is not whole: " + b.what,
                       "*** Could not extract solution on " + run.dir.file("res.scr") + " file"});
      EXPECT_EQ(starredlines(run.log), expected);
    }
  }
}

// A res file that gives no point: no answer wherever the pair that follows the reading
// would report one (BARON's candidate after numerical difficulties; the gap report's pair
// after an IIS report alone under an optimal model status), never a point made of the levels
// preset before the reading. Elsewhere the pair that stands is kept: an optimal model status
// whose file ends without an answer (13/13), BARON's codes without a candidate, nodeopt -3,
// and an IIS report under an infeasible model status. The levels preset are 88888: no record
// of them may reach the solution file.
TEST(BaronResults, NoPointIsNoAnswer) {
  modeldesc d = examplemodel();
  d.dictionary = dictionary;  // the IIS report names rows and columns
  const std::string solution = "solution 0.5 0.5 1.5 0.5\n";
  const std::string nofeasible = resultrun(d, solution + "form nosolution\n").file("res.scr");
  const std::size_t end = nofeasible.find("\nNo feasible solution was found.\n");
  ASSERT_NE(end, std::string::npos) << nofeasible;
  const std::string preamble = nofeasible.substr(0, end);
  struct shape {
    std::string res;
    bool iis;  // an IIS report alone: the reading reaches the outcome of BARON's codes
    const char* why;
  };
  const std::vector<shape> shapes = {
      {preamble, false, "the preamble alone"},
      {nofeasible, false, "no feasible solution was found"},
      {"", false, "an empty file"},
      {preamble.substr(0, preamble.size() / 2), false, "a file that ends inside the preamble"},
      {preamble + "\nIIS contains 1 rows and 1 variables\ne1 Upper\nx1 Lower\n", true,
       "an IIS report alone"},
  };
  struct codes {
    std::string scenario;
    std::string status;     // of a file without an answer
    std::string iisstatus;  // of an IIS report alone
    const char* why;
  };
  const std::vector<codes> rows = {
      {"barstatus 5\nmodelstatus 6\nnodeopt 1\n", "10/12", "10/12",
       "numerical difficulties: the candidate 1/7 reports a point"},
      {"barstatus 5\nmodelstatus 6\nnodeopt -3\n", "10/12", "10/12",
       "the candidate, whatever nodeopt says"},
      {"modelstatus 1\nnodeopt 1\n", "13/13", "10/12",
       "optimal: a file that ends unread keeps 13/13; after an IIS report the gap report's pair"},
      {"modelstatus 4\nnodeopt 1\n", "13/13", "10/12", "intermediate feasible, as optimal"},
      {"modelstatus 1\nnodeopt -3\n", "3/14", "3/14", "optimal, no solution found"},
      {"barstatus 1\nmodelstatus 6\nnodeopt 1\n", "1/13", "1/13",
       "no feasible solution, no candidate: no records"},
      {"modelstatus 2\nnodeopt 1\n", "1/19", "1/19", "infeasible: the IIS report is its answer"},
  };
  const std::string notextracted = "*** Could not extract solution on @DIR@/res.scr file";
  for (const codes& c : rows) {
    SCOPED_TRACE(c.why);
    for (const shape& s : shapes) {
      SCOPED_TRACE(s.why);
      const resultrun run = withfile(d, solution + c.scenario, "res", s.res);
      const std::string& status = s.iis ? c.iisstatus : c.status;
      run.expectoutcome(status, {});
      EXPECT_EQ(run.sol.head.at(5), "2E300");
      // The line that no answer could be read, wherever the file gave none to read.
      if (!s.iis || status == "10/12") {
        run.expectlines(run.log, {notextracted});
      } else {
        run.expectnoline(run.log, "*** Could not extract");
      }
    }
  }
}

TEST(BaronResults, ValuesInBaronsNumberForms) {
  struct row {
    std::string scenario;
    std::vector<std::string> records;  // columns 1..3
    std::vector<std::string> lines;
    const char* why;
  };
  const std::vector<row> rows = {
      {"solution 1 1.5D+00 .5 1d-300\n",
       {"1.5 0 2 0", "0.5 0 2 0", "1E-300 0 2 0"},
       {},
       "D exponents, a leading dot, three exponent digits"},
      {"solution 1 1 abc 1\n",
       {"1 0 2 0", "99999 0 2 0", "1 0 2 0"},
       {"*** bad variable primal on @DIR@/res.scr file: abc"},
       "a bad primal value"},
      {"solution 1 1 1 1\nvardual 0 zz 0\n",
       {"1 0 2 0", "1 2E300 3 0", "1 0 2 0"},
       {"*** bad variable dual on @DIR@/res.scr file: zz"},
       "a bad variable dual"},
      {"solution 1 1 1 1\nequdual zz 0\n",
       {"1 0 2 0", "1 0 2 0", "1 0 2 0"},
       {"*** bad equation dual on @DIR@/res.scr file: zz"},
       "a bad equation dual"},
      {"solution 1 1 1 1\nray 0 q 2\n",
       {"1 0 2 0", "1 0 2 0", "1 0 2 3"},
       {"*** bad variable ray on @DIR@/res.scr file: q"},
       "a bad ray value: 0"},
      {"solution 1 1 abc 1\nform block\n",
       {"1 0 3 0", "99999 0 3 0", "1 0 3 0"},
       {"*** bad value field abc"},
       "a bad value in the block"},
      {"solution 1 1 1 1\nform list\nresline\nresline zzz\n",
       {"1 0 2 0", "1 0 2 0", "1 0 2 0"},
       {},
       "lines after the list are not read"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const resultrun run(examplemodel(), r.scenario + "modelstatus 1\nnodeopt 1\n");
    EXPECT_EQ(run.sol.status().substr(0, 2), "1/");
    for (std::size_t j = 0; j < r.records.size(); ++j)
      EXPECT_EQ(run.record(3 + j), r.records[j]) << "column " << j + 1;
    run.expectlines(run.log, r.lines);
  }
}

TEST(BaronResults, Duals) {
  {
    SCOPED_TRACE("marginals, basis 2 for zero duals of continuous columns and rows, a ray");
    const resultrun run(examplemodel(),
                        "solution 1 1 1 1\nvardual 0 2 0\nequdual 3 0\nray 0 1 0\nmodelstatus 1\n");
    EXPECT_EQ(run.record(1), "1 3 3 0");
    EXPECT_EQ(run.record(2), "0 0 2 0");
    EXPECT_EQ(run.record(3), "1 0 2 0");
    EXPECT_EQ(run.record(4), "1 2 3 3") << "the ray marks the column";
    EXPECT_EQ(run.sol.head.at(9), "1");
  }
  {
    SCOPED_TRACE("no dual section: NA everywhere, head item 9 says so");
    const resultrun run(examplemodel(), "solution 1 1 1 1\nduals none\nmodelstatus 1\nlower 0\n");
    EXPECT_EQ(run.sol.status(), "1/7");
    EXPECT_EQ(run.record(1), "1 2E300 3 0");
    EXPECT_EQ(run.record(2), "0 2E300 3 0");
    EXPECT_EQ(run.record(4), "1 2E300 3 0");
    EXPECT_EQ(run.sol.head.at(9), "0");
  }
  {
    SCOPED_TRACE(
        "the reformulated objective: its level from the objective, its row's marginal "
        "1/coefficient");
    modeldesc d = examplemodel();
    d.reformulate = true;
    d.rows[1].terms = {{3, 2}, {1, -1}};  // 2 x3 - x1 = 0
    const resultrun run(d, "solution 0.5 1 1\nmodelstatus 1\n");
    EXPECT_EQ(run.sol.status(), "1/1");
    EXPECT_EQ(run.record(2), "0 0.5 3 0");
    EXPECT_EQ(run.record(5), "0.5 0 2 0");
    EXPECT_EQ(run.sol.head.at(5), "0.5");
  }
  {
    SCOPED_TRACE("a relaxation-only row has no place in BARON's order: each dual on its own row");
    modeldesc d = examplemodel();
    d.dictionary = dictionary;
    d.options = "e.equclass(i1) 1\n";
    const resultrun run(d, "solution 1 1 1 1\nequdual 7\nmodelstatus 1\n");
    EXPECT_EQ(run.record(1), "1 0 2 0") << "relaxation only";
    EXPECT_EQ(run.record(2), "0 7 3 0");
  }
}

TEST(BaronResults, IisWithDictionary) {
  modeldesc d = examplemodel();
  d.dictionary = dictionary;
  d.cols = {{.lower = -5, .upper = 5}, {.upper = 5}, {.lower = 2, .upper = 2}};
  const resultrun run(
      d,
      "solution 1 1 1 1\nmodelstatus 2\niisrow e1 Upper\niisrow e2 Both\niisrow e9 Lower\n"
      "iiscol x1 Both\niiscol x2 Upper\niiscol x3 Both\niiscol x1 Lower\niiscol b7 Upper\n");
  EXPECT_EQ(run.sol.status(), "1/19");
  EXPECT_TRUE(run.sol.records.empty());
  run.expectlines(
      run.sta,
      {"=CAn IIS is a set equations and variables (i.e., a submodel) which is",
       "=Cvalues of the CompIIS option in BARON.", "=CNumber of equations in the IIS:  3.",
       "=CUpper: e(i1) <= 4", "=CBoth: e(i2) = 0", "=CLower: ???e9",
       "=CNumber of variables in the IIS:  5.", "=CBoth: x(i1) >= -5 and x(i1) <= 5",
       "=CUpper: x(i2) <= 5", "=CBoth: x(i3) = 2", "=CLower: x(i1) >= -5", "=CUpper: ???x7"});
  {
    SCOPED_TRACE("without a dictionary the IIS is not reported");
    const resultrun bare(examplemodel(), "solution 1 1 1 1\nmodelstatus 2\niisrow e1 Upper\n");
    EXPECT_EQ(bare.sol.status(), "1/19");
    bare.expectlines(bare.log, {"*** Could not extract solution on @DIR@/res.scr file"});
    bare.expectnoline(bare.sta, "=CNumber of equations");
  }
}

// Six rows log(x1) =L= 10 at x1 = -1 and a row x2 - x3 =E= 0 at 1e-16: five error lines,
// one line per row, the tiny level written 0.
TEST(BaronResults, RowLevelsAndEvaluationErrors) {
  modeldesc d;
  d.cols = {{.lower = minf}, {.lower = minf}, {.lower = minf}, {.lower = minf}};
  for (int k = 0; k < 6; ++k) {
    d.rows.push_back({.type = 2,
                      .rhs = 10,
                      .terms = {{1, 0, true}},
                      .code = {ins(opcode::pushv, 1), ins(opcode::callarg1, 11)}});
  }
  d.rows.push_back({.type = 0, .rhs = 0, .terms = {{2, 1}, {3, -1}}});
  d.rows.push_back({.type = 0, .rhs = 0, .terms = {{4, 1}, {1, -1}}});
  d.objvar = 4;
  d.objrow = 8;
  const std::string scenario = "solution -1 -1 1e-16 0 -1\nmodelstatus 1\nbarstatus 1\nnodeopt 1\n";
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "rows named from the dictionary" : "rows by number");
    modeldesc m = d;
    if (named) {
      m.dictionary =
          "label r1\nlabel r2\nlabel r3\nlabel r4\nlabel r5\nlabel r6\nlabel r7\nlabel r8\n"
          "symbol x 5 1\nsymbol g 6 1\n"
          "row g r1\nrow g r2\nrow g r3\nrow g r4\nrow g r5\nrow g r6\nrow g r7\nrow g r8\n"
          "col x r1\ncol x r2\ncol x r3\ncol x r4\n";
    }
    const resultrun run(m, scenario);
    std::size_t errors = 0, rows = 0;
    for (std::size_t at = 0; (at = run.log.find("*** Evaluation error: ", at)) != std::string::npos;
         ++at)
      ++errors;
    for (std::size_t at = 0;
         (at = run.log.find("*** Error evaluating equation ", at)) != std::string::npos; ++at)
      ++rows;
    EXPECT_EQ(errors, 5U);
    EXPECT_EQ(rows, 6U);
    run.expectlines(run.log, {named ? "*** Error evaluating equation g(r6) in solution reported by "
                                      "BARON, see previous line(s) for details."
                                    : "*** Error evaluating equation 6 in solution reported by "
                                      "BARON, see previous line(s) for details."});
    EXPECT_EQ(run.record(7).substr(0, 2), "0 ") << "1e-16 is written 0";
    EXPECT_EQ(run.record(8).substr(0, 2), "0 ");
  }
}

// A reading that stops before any point is read evaluates no row: barstatus 5 with
// modelstatus 6 would report BARON's candidate (1/7), but a list is not read for modelstatus
// 6, so there is no answer (10/12) and no record, neither of the rows' levels nor of the
// columns' presets.
TEST(BaronResults, RowsNotEvaluatedHaveLevelZero) {
  const resultrun run(examplemodel(), "form list\nsolution 2 3 4 2\nbarstatus 5\nmodelstatus 6\n");
  run.expectoutcome("10/12", {"*** Could not extract solution on @DIR@/res.scr file"});
}

// Levels within the double range whose row level lies beyond it (x1 * x2 and x3 - x1 of the
// example model): above it, the row level is plus infinity like any other at or above 1e300;
// below it, an evaluation error of the row, its level not available. Never an infinity of
// the machine's in the solution file.
TEST(BaronResults, RowLevelsBeyondTheDoubleRange) {
  struct row {
    std::string levels;  // x1 x2 x3
    std::vector<std::string> rowrecords;
    std::vector<std::string> lines;
    const char* why;
  };
  const std::string overflow = "*** Evaluation error: row level beyond the double range";
  const std::string error = "*** Error evaluating equation ";
  const std::string after = " in solution reported by BARON, see previous line(s) for details.";
  const std::string one = "*** 1 value of BARON's answer at or above 1E300 set to +INF";
  const std::string two = "*** 2 values of BARON's answer at or above 1E300 set to +INF";
  const std::vector<row> rows = {
      {"1e200 1e200 1", {"3E300 0 2 0", "-1E200 0 2 0"}, {one}, "the product of the nonlinear row"},
      {"-1e308 1 1e308",
       {"-1E308 0 2 0", "3E300 0 2 0"},
       {two},
       "the difference of the linear row (and x3 itself)"},
      {"1.5e308 1.5 0", {"3E300 0 2 0", "-1.5E308 0 2 0"}, {two}, "just beyond (and x1 itself)"},
      {"-1e200 1e200 1",
       {"2E300 0 2 0", "1E200 0 2 0"},
       {overflow, error + "1" + after},
       "below the range"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const resultrun run(examplemodel(), "solution 1 " + r.levels + "\nmodelstatus 1\nnodeopt 1\n");
    EXPECT_EQ(run.sol.status(), "1/1");
    for (std::size_t i = 0; i < r.rowrecords.size(); ++i)
      EXPECT_EQ(run.record(i + 1), r.rowrecords[i]) << "row " << i + 1;
    run.expectlines(run.log, r.lines);
    if (r.lines.front() != overflow) {
      run.expectnoline(run.log, error);
    }
    const std::string sol = run.file("model.sol");
    for (const char* word : {"Inf", "Nan"}) EXPECT_EQ(sol.find(word), std::string::npos) << sol;
  }
}

// Broken or missing result files: a clear line, a defined status, exit code 0, never an
// earlier run's answer.
TEST(BaronResults, BrokenResultFiles) {
  const std::string good = "solution 1 1 1 1\nmodelstatus 1\nnodeopt 1\n";
  std::string res, block;
  {
    const resultrun whole(examplemodel(), good);
    res = whole.file("res.scr");
    const resultrun blockonly(examplemodel(), good + "form block\n");
    block = blockonly.file("res.scr");
  }
  const auto after = [](const std::string& text, const std::string& mark, const std::string& then) {
    const std::size_t at = text.find(then, text.find(mark));
    EXPECT_NE(at, std::string::npos) << mark << " " << then;
    return std::to_string(at + 1);
  };
  const std::string notextracted = "*** Could not extract solution on @DIR@/res.scr file";
  struct row {
    std::string scenario;
    std::string status;
    std::vector<std::string> lines;
    const char* why;
    bool stale = false;
  };
  const std::vector<row> rows = {
      {"omit tim\n", "10/12", {"*** could not open file @DIR@/tim.scr"}, "no tim file"},
      {"empty tim\n",
       "10/12",
       {"*** could not extract Baron Status code", "*** could not extract Model Status code"},
       "an empty tim file"},
      {"tim mybaron.scr 0 0 0 0 1 1 1\n",
       "1/14",
       {"*** could not extract Model Status code", "*** Bounds too wide - model status uncertain"},
       "a tim line of 8 tokens"},
      {"omit sum\n",
       "1/1",
       {"*** could not open file @DIR@/sum.scr"},
       "no sum file: the summary is lost"},
      {"omit res\n", "10/12", {"*** could not open file @DIR@/res.scr"}, "no res file"},
      {"empty res\n", "13/13", {notextracted}, "an empty res file"},
      {"cut res " + after(res, ">>> Objective", "\n"),
       "13/13",
       {notextracted},
       "cut after the objective line"},
      {"cut res " + after(res, ">>> Objective", "\nx2"),
       "13/13",
       {notextracted},
       "cut inside the list"},
      {"cut res " + after(res, ">>> Corresponding dual", "\nx2"),
       "13/13",
       {notextracted},
       "cut inside the dual section"},
      {"form block\ncut res " + after(block, "The best s", "\nx2"),
       "10/12",
       {"*** The best solution block on @DIR@/res.scr file is not whole: a column missing",
        notextracted},
       "cut inside the block"},
      {"form nosolution\n", "13/13", {notextracted}, "no marker after the preamble"},
      {"omit tim\nomit sum\nomit res\n",
       "10/12",
       {"*** could not open file @DIR@/tim.scr"},
       "stale result files of an earlier run",
       true},
      {"exit 3\n", "1/1", {}, "BARON's exit code is not used"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const auto stale = [&](const testutil::tempdir& dir) {
      testutil::write_file(dir.file("tim.scr"), "mybaron.scr 0 0 0 0 1 1 1 1 0 5 1 0 0.01 0.02\n");
      testutil::write_file(dir.file("res.scr"), res);
    };
    const resultrun run(examplemodel(), good + r.scenario + "\n",
                        r.stale ? std::function<void(const testutil::tempdir&)>(stale) : nullptr);
    run.expectoutcome(r.status, r.lines);
  }
}

// Result files that are no regular files never hold the run: a named pipe under a result
// file's name before the run (BARON would wait on it for a reader, and the link for BARON)
// stops the run before BARON with a line that names it; a pipe that BARON leaves in place of
// a result file (nobody writes it) is not read but fails as a file that cannot be opened.
TEST(BaronResults, ResultFilesThatArePipes) {
  const std::string good = "solution 1 1 1 1\nmodelstatus 1\nnodeopt 1\n";
  const std::string pipeline = ", a named pipe on which the run would wait for ever: \"@DIR@/";
  struct row {
    std::string before;    // a pipe made under this name before the run
    std::string scenario;  // the stand-in's faults
    std::string status;
    std::vector<std::string> lines;
    const char* why;
  };
  const std::vector<row> rows = {
      {"tim.scr",
       "",
       "13/13",
       {"*** Cannot use the result file" + pipeline + "tim.scr\""},
       "the tim file's name"},
      {"res.scr",
       "",
       "13/13",
       {"*** Cannot use the result file" + pipeline + "res.scr\""},
       "the res file's name"},
      {"sum.scr",
       "",
       "13/13",
       {"*** Cannot use the result file" + pipeline + "sum.scr\""},
       "the summary's name"},
      {"mybaron.scr",
       "",
       "13/13",
       {"*** Cannot use the BARON input file" + pipeline + "mybaron.scr\""},
       "BARON's input file"},
      {"bavemap.scr",
       "",
       "13/13",
       {"*** Cannot use the map file" + pipeline + "bavemap.scr\""},
       "the map"},
      {"",
       "pipe tim\n",
       "10/12",
       {"*** could not open file @DIR@/tim.scr", "*** It is a named pipe, no regular file"},
       "BARON leaves the tim file a pipe"},
      {"",
       "pipe res\n",
       "10/12",
       {"*** could not open file @DIR@/res.scr"},
       "BARON leaves the res file a pipe"},
      {"",
       "pipe sum\n",
       "1/1",
       {"*** could not open file @DIR@/sum.scr"},
       "BARON leaves the summary a pipe: only the summary is lost"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const auto makefifo = [&](const testutil::tempdir& dir) {
      if (r.before.empty()) return;
      ASSERT_EQ(::mkfifo(dir.file(r.before).c_str(), 0600), 0);
    };
    const resultrun run(examplemodel(), good + r.scenario, makefifo);
    run.expectoutcome(r.status, r.lines);
    if (!r.before.empty()) {
      EXPECT_EQ(run.log.find("BARON stand-in"), std::string::npos) << "BARON not run";
      EXPECT_TRUE(fs::is_fifo(fs::path(run.dir.file(r.before)))) << "a pipe is never removed";
    }
  }
}

// Result files larger than their bound (BARON writes them as copies of files made by the
// test): the link reads what it needs and no more; a file that needs more than its bound ends
// with a line that says so and the failed-read status, never with a crash. The bound of the
// res file and the summary is set low (BARONLINK_MAXRESULT) so that no gigabyte is written;
// the tim file's own bound applies to its first line. A summary beyond its bound loses only
// the summary; one beyond the copy's own bound is copied into the status file up to it.
TEST(BaronResults, ResultFilesOverTheirBound) {
  const std::string good = "solution 1 1 1 1\nmodelstatus 1\nnodeopt 1\n";
  const std::string res = resultrun(examplemodel(), good).file("res.scr");
  const std::size_t objective = res.find(" >>> Objective");
  const std::string solution =
      res.substr(objective, res.find(" >>> Corresponding dual") - objective);
  const std::string timline = "mybaron.scr 0 0 0 0 1 1 1 1 0 5 1 0 0.01 0.02\n";
  const std::string totaltime = "  Total time elapsed (secs):  2.5\n";
  const std::string bound = "BARONLINK_MAXRESULT=1000000";
  // The head, then the unit until the text is longer than size.
  const auto grown = [](std::string text, const std::string& unit, std::size_t size) {
    while (text.size() <= size) text += unit;
    return text;
  };
  struct row {
    std::string file;
    std::string text;
    bool lowbound;
    std::string status;
    std::vector<std::string> lines;
    const char* why;
  };
  const std::size_t mb = 1000000;
  const std::vector<row> rows = {
      {"res",
       grown("", "x\n", mb),
       true,
       "10/12",
       {"*** could not read file @DIR@/res.scr: larger than 1000000 bytes",
        "*** Could not extract solution on @DIR@/res.scr file"},
       "lines beyond the bound that hold no solution"},
      {"res",
       grown("", "1", mb),
       true,
       "10/12",
       {"*** could not read file @DIR@/res.scr: larger than 1000000 bytes"},
       "one line beyond the bound"},
      {"res", grown(res, "garbage\n", mb), true, "1/1", {}, "a whole res file, then more lines"},
      {"res",
       grown(res.substr(0, objective), solution, mb),
       true,
       "10/12",
       {"*** could not read file @DIR@/res.scr: larger than 1000000 bytes"},
       "one solution after the other beyond the bound"},
      {"tim", grown(timline, "x\n", 1 << 17), false, "1/1", {}, "the tim line, then more lines"},
      {"tim",
       grown("", "1 ", 1 << 17),
       false,
       "10/12",
       {"*** could not read file @DIR@/tim.scr: larger than 65536 bytes"},
       "a tim line beyond its bound"},
      {"sum",
       grown("", totaltime, mb),
       true,
       "1/1",
       {"*** could not read file @DIR@/sum.scr: larger than 1000000 bytes"},
       "summary lines beyond the bound: the summary is lost, not the answer"},
      {"sum",
       grown("", "=", mb),
       true,
       "1/1",
       {"*** could not read file @DIR@/sum.scr: larger than 1000000 bytes"},
       "a summary line beyond the bound"},
      {"sum",
       grown("", totaltime, std::size_t{1} << 21),
       false,
       "1/1",
       {},
       "summary lines beyond the copy's bound, within the reading's"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const auto source = [&](const testutil::tempdir& dir) {
      testutil::write_file(dir.file("source"), r.text);
    };
    const resultrun run(examplemodel(), good + "copy " + r.file + " source\n", source,
                        r.lowbound ? std::vector<std::string>{bound} : std::vector<std::string>{});
    run.expectoutcome(r.status, r.lines);
    if (r.file == "sum") {
      // The status file holds the summary's start up to the copy's own bound, and says so.
      run.expectlines(run.sta, {" zlbest     = 1", " zub        = 1"});
      EXPECT_LT(run.sta.size(), std::size_t{3} << 20);
      if (r.lowbound) {
        run.expectnoline(run.sta, "--- Summary cut");
      } else {
        run.expectlines(run.sta, {"--- Summary cut after 1048576 bytes: the rest of "
                                  "@DIR@/sum.scr is not copied"});
        run.expectnoline(run.log, "*** could not read");
      }
    }
  }
}

// BARONLINK_MAXRESULT is a number of bytes above 0 in decimal digits. Any other value is
// named in a warning (log and status file) and the built-in bounds stay, so the run reads its
// files as without the variable; a valid small bound is applied.
TEST(BaronResults, MaxResultVariable) {
  const std::string good = "solution 1 1 1 1\nmodelstatus 1\nnodeopt 1\n";
  const std::string nonumber = "\" is not a number of bytes above 0: the built-in bounds apply";
  const std::string toolarge =
      "\" is too large (at most 9223372036854775807 bytes): the built-in bounds apply";
  struct row {
    std::string value;
    bool valid;
    const std::string& warning;
    const char* why;
  };
  const std::vector<row> rows = {
      {"0", false, nonumber, "zero bytes"},
      {"abc", false, nonumber, "not a number"},
      {"1e3", false, nonumber, "exponent form"},
      {"-5", false, nonumber, "negative"},
      {"", false, nonumber, "set but empty"},
      {"+100", false, nonumber, "a sign"},
      {"99999999999999999999999", false, toolarge, "digits beyond the largest bound"},
      {"9223372036854775808", false, toolarge, "one above the largest bound"},
      {"99999999999999999999x", false, nonumber, "too many digits, then no digit"},
      {"100", true, nonumber, "a bound below the summary's size"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const resultrun run(examplemodel(), good, nullptr, {"BARONLINK_MAXRESULT=" + r.value});
    const std::string line = "*** Warning: BARONLINK_MAXRESULT=\"" + r.value + r.warning;
    if (r.valid) {
      run.expectnoline(run.log, "*** Warning: BARONLINK_MAXRESULT");
      run.expectoutcome("10/12", {"*** could not read file @DIR@/sum.scr: larger than 100 bytes"});
    } else {
      run.expectoutcome("1/1", {line});
      run.expectlines(run.sta, {"=C" + line});
    }
  }
}

// A number beyond the double range in BARON's files is no number: wherever it stands, the
// run reports and ends as it does for a text that is no number there ("abc"), and no
// infinity reaches the solution file.
TEST(BaronResults, NumbersBeyondTheDoubleRange) {
  struct row {
    std::string scenario;  // "@" stands for the text
    std::string status;    // of the run with a text that is no number
    const char* why;
    std::string options = "";
    bool reformulate = false;
  };
  const std::string sol1 = "solution 1 1 1 1\n";
  const std::vector<row> rows = {
      {sol1 + "lower @\nupper 1\n", "1/2", "the tim file's lower bound"},
      {sol1 + "lower 1\nupper @\n", "1/1", "the tim file's upper bound"},
      {sol1 + "cputime @\n", "1/1", "the processor time", "ClockType cpu\n"},
      {sol1 + "walltime @\n", "1/1", "the wall clock time"},
      {"solution @ 1 1 1\nlower 1\nupper 1\n", "1/1", "a solution's objective"},
      {"solution 1 1 @ 1\n", "1/1", "a level in the list"},
      {sol1 + "vardual 0 @ 0\n", "1/1", "a variable dual"},
      {sol1 + "equdual @ 0\n", "1/1", "an equation dual"},
      {sol1 + "ray 0 @ 0\n", "1/1", "a ray value"},
      {"solution 1 1 @ 1\nform block\n", "1/1", "a level in the block"},
      {"solution @ 1 1\nlower 1\nupper 1\nform block\n", "1/1",
       "the block's objective of the reformulated objective", "", true},
  };
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
    return text;
  };
  // The "*** " lines of a run, its folder and the text written as in the run with "abc".
  const auto reports = [&](const resultrun& run, const std::string& text) {
    std::string lines;
    std::istringstream in(replaced(run.log, run.dir.path().string(), "@DIR@"));
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("*** ")) lines += replaced(line, text, "abc") + "\n";
    }
    return lines;
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = examplemodel();
    d.reformulate = r.reformulate;
    d.options = r.options;
    const std::string base = "modelstatus 1\nnodeopt 1\n";
    const resultrun reference(d, base + replaced(r.scenario, "@", "abc"));
    EXPECT_EQ(reference.sol.status(), r.status);
    for (const std::string text : {"1e400", "-1e400", "1D400", "-1d999"}) {
      SCOPED_TRACE(text);
      const resultrun run(d, base + replaced(r.scenario, "@", text));
      EXPECT_EQ(run.result.exit_code, 0);
      EXPECT_EQ(run.file("model.sol"), reference.file("model.sol"));
      EXPECT_EQ(reports(run, text), reports(reference, "abc"));
      const std::string sol = run.file("model.sol");
      for (const char* word : {"Inf", "inf", "Nan", "nan", "NaN"})
        EXPECT_EQ(sol.find(word), std::string::npos) << word << " in\n" << sol;
    }
  }
}

// The best-solution block: which names are columns. Each row's lines stand in the block in
// place of x3's line.
TEST(BaronResults, BlockNames) {
  struct row {
    std::string inblock;
    std::string options;
    std::string status;
    std::string col3;
    std::vector<std::string> lines;
    const char* why;
  };
  const std::string notwhole = "*** The best solution block on @DIR@/res.scr file is not whole: ";
  const std::vector<row> rows = {
      {"V1 0 7 9\nW2 0 7 9\nx3 0 1 9\n", "", "1/1", "1 0 3 0", {}, "phase-one names are skipped"},
      {"x3 0 4 9\n", "", "1/1", "4 0 3 0", {}, "the column's own line"},
      {"x3 0 1 9\nx3 0 4 9\n",
       "",
       "10/12",
       "",
       {notwhole + "a column named twice", "*** Could not extract solution on @DIR@/res.scr file"},
       "a later line for the same column"},
      {"x3 0 4\n",
       "",
       "1/1",
       "99999 0 3 0",
       {"*** bad value field "},
       "a value not followed by a blank"},
      {"x3  0    6   9\n", "", "1/1", "6 0 3 0", {}, "runs of blanks separate the tokens"},
      {"nonameline\nx3 0 4 9\n",
       "",
       "10/12",
       "",
       {notwhole + "a column missing"},
       "a line without a blank ends the block before a column's line"},
      {"y5 0 1 1\n",
       "",
       "10/12",
       "",
       {"*** cannot decode 5", "*** Could not extract solution on @DIR@/res.scr file"},
       "an unknown prefix"},
      {"x9 0 1 1\n", "", "10/12", "", {"*** bad column index in 9"}, "a column beyond the model"},
      {"xa 0 1 1\n", "", "10/12", "", {"*** cannot decode a"}, "no number"},
      {"objv 0 8 9\n",
       "ObjVarName objv\n",
       "1/1",
       "8 0 3 0",
       {},
       "the objective variable's own name"},
  };
  const std::string block = "solution 1 1 1 1\nmodelstatus 1\nnodeopt 1\nform block\n";
  const std::string res = resultrun(examplemodel(), block).file("res.scr");
  const std::size_t x3 = res.find("\nx3 ") + 1;
  ASSERT_NE(x3, 0U) << res;
  const std::size_t x3end = res.find('\n', x3) + 1;
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = examplemodel();
    d.options = r.options;
    const resultrun run =
        withfile(d, block, "res", res.substr(0, x3) + r.inblock + res.substr(x3end));
    EXPECT_EQ(run.sol.status(), r.status);
    if (!r.col3.empty()) {
      EXPECT_EQ(run.record(5), r.col3);
    }
    run.expectlines(run.log, r.lines);
  }
}

}  // namespace

// The summary's closing part goes into the listing: from the total-time line of older
// output, or from the wall-clock line of today's, up to the line that closes it.
TEST(BaronResults, SummaryCopiedIntoTheListing) {
  struct row {
    std::string summary;
    std::string copied;  // the status file's lines between copy on and copy off
    const char* why;
  };
  const std::string rule(75, '=');
  const std::vector<row> rows = {
      {" Mystery summary\n\n  Total time elapsed (secs):  2.5\n  Nodes:   3\n"
       " All done with problem\n====================\n",
       "  Total time elapsed (secs):  2.5\n  Nodes:   3\n",
       "older output: up to the all-done line"},
      {rule +
           "\n  Iteration    Open nodes   Time (s)   Lower bound   Upper bound\n"
           "          1             1       0.02       1.00000       1.00000\n\n"
           "               *** Normal completion ***\n\n"
           " Wall clock time:                     0.03\n"
           " Total CPU time used:                 0.02\n\n"
           " Total no. of BaR iterations:       1\n"
           " Best solution found at node:       1\n\n"
           " All done\n" +
           rule + "\n \n",
       " Wall clock time:                     0.03\n Total CPU time used:                 0.02\n\n"
       " Total no. of BaR iterations:       1\n Best solution found at node:       1\n\n"
       " All done\n",
       "today's output: from the wall clock time up to the rule"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const resultrun run =
        withfile(examplemodel(), "solution 1 1 1 1\nmodelstatus 1\n", "sum", r.summary);
    EXPECT_EQ(run.sol.status(), "1/1");
    const std::size_t on = run.sta.find("\n_1\n");
    const std::size_t off = run.sta.find("\n_2\n", on);
    ASSERT_NE(on, std::string::npos) << run.sta;
    ASSERT_NE(off, std::string::npos) << run.sta;
    EXPECT_EQ(run.sta.substr(on + 4, off + 1 - (on + 4)), r.copied);
    EXPECT_EQ(run.sta.find("\n_1\n", on + 1), std::string::npos) << "the copy starts once";
  }
}

// Res files as short as BARON writes them when it has no more to say: the answer starts
// among the first lines, the ones also copied to the status file.
TEST(BaronResults, ResFilesThatStartWithTheAnswer) {
  struct row {
    std::string res;
    std::vector<std::string> records;  // rows 1 and 2, columns 1 to 3
    std::string copied;                // a line of the file's start in the status file
    const char* why;
  };
  const std::vector<row> rows = {
      {"\nThe best solution found is:\n\n  variable\t\txlo\t\t\t xbest\t\t\t\txup\n"
       "  x1\t\t\t-1e+51\t\t\t 2.00000000000000000000000e+00\t1e+51\n"
       "  x2\t\t\t0\t\t\t 1.50000000000000000000000e+00\t1e+51\n"
       "\nThe above solution has an objective value of:  2.0000000000000000000000     \n",
       {"3 0 3 0", "0 0 3 0", "2 0 3 0", "1.5 0 3 0", "2 0 2 0"},
       "=CThe best solution found is:",
       "the best-solution block alone, eight lines"},
      {"\n*** Normal completion ***\n\n Wall clock time:  0.01\n >>> Objective value:  2\n\n"
       " Variable      Value\nx1            2\nx2            1.5\n\n",
       {"3 2E300 3 0", "0 2E300 3 0", "2 2E300 3 0", "1.5 2E300 3 0", "2 0 2 0"},
       "=C*** Normal completion ***",
       "a solution list without duals, eleven lines"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = examplemodel();
    d.reformulate = true;  // BARON sees x1 and x2; the objective line gives x3
    const resultrun run = withfile(d, "solution 2 2 1.5\nmodelstatus 1\nnodeopt 1\n", "res", r.res);
    EXPECT_EQ(run.sol.status(), "1/1");
    for (std::size_t k = 0; k < r.records.size(); ++k)
      EXPECT_EQ(run.record(k + 1), r.records[k]) << "record " << k + 1;
    EXPECT_EQ(run.sol.head.at(5), "2");
    run.expectnoline(run.log, "*** Could not extract");
    // The copy of the file's start into the status file stays as it is.
    run.expectlines(run.sta, {r.copied});
  }
}

// Numbers of BARON's answer at or above 1e300 are special values to Zolm (undefined, not
// available, minus infinity, ...): each one is written as plus infinity, and one line
// counts them. Negative numbers are ordinary and stay.
TEST(BaronResults, NumbersAtOrAboveTheSpecialValues) {
  struct row {
    std::string scenario;
    std::vector<std::string> records;  // rows 1 and 2, columns 1 to 3
    std::string objective, bound;      // head item 5, tail item 5
    std::string line;                  // the count, "" for none
    const char* why;
  };
  const std::string inf = "3E300";
  const std::vector<row> rows = {
      {"solution 1e300 1e300 3e300 2e300\n",
       {inf + " 0 2 0", inf + " 0 2 0", inf + " 0 2 0", inf + " 0 2 0", inf + " 0 2 0"},
       inf,
       inf,
       "*** 6 values of BARON's answer at or above 1E300 set to +INF",
       "levels, the row levels and the objective computed from them, the bound"},
      {"solution 1 1 1 1\nvardual 0 4e300 0\nequdual 0 1.5e300\n",
       {"1 0 2 0", "0 " + inf + " 3 0", "1 0 2 0", "1 " + inf + " 3 0", "1 0 2 0"},
       "1",
       "1",
       "*** 2 values of BARON's answer at or above 1E300 set to +INF",
       "marginals"},
      {"solution 1 1 1e299 1\nupper 5e300\n",
       {"1E299 0 2 0", "0 0 2 0", "1 0 2 0", "1E299 0 2 0", "1 0 2 0"},
       "1",
       "1",
       "",
       "just below: ordinary"},
      {"solution -1e301 -1e301 0 -1e301\n",
       {"0 0 2 0", "0 0 2 0", "-1E301 0 2 0", "0 0 2 0", "-1E301 0 2 0"},
       "-1E301",
       "-1E301",
       "",
       "negative numbers"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const resultrun run(examplemodel(), r.scenario + "modelstatus 1\nnodeopt 1\n");
    EXPECT_EQ(run.sol.status(), "1/1");
    for (std::size_t k = 0; k < r.records.size(); ++k)
      EXPECT_EQ(run.record(k + 1), r.records[k]) << "record " << k + 1;
    EXPECT_EQ(run.sol.head.at(5), r.objective);
    EXPECT_EQ(run.sol.tail.at(5), r.bound);
    if (r.line.empty()) {
      EXPECT_EQ(run.log.find("at or above 1E300"), std::string::npos) << run.log;
    } else {
      run.expectlines(run.log, {r.line});
      run.expectlines(run.sta, {"=C" + r.line});
    }
  }
  {
    SCOPED_TRACE("the block's objective line of the reformulated objective");
    modeldesc d = examplemodel();
    d.reformulate = true;
    const resultrun run(d, "solution 5e300 1 1\nform block\nmodelstatus 1\nnodeopt 1\n");
    EXPECT_EQ(run.sol.status(), "1/1");
    EXPECT_EQ(run.sol.head.at(5), "3E300");
    EXPECT_EQ(run.record(5), "3E300 0 2 0");
  }
  {
    SCOPED_TRACE("the per-solution files carry the same values");
    modeldesc d = examplemodel();
    d.dictionary = dictionary;
    d.options = "SolPrefix sol\n";
    const resultrun run(d, "solution 1 1 2e300 1\nmodelstatus 1\nnodeopt 1\n");
    const auto recs = readvrk(run.dir.file("sol1.vrk"));
    ASSERT_EQ(recs.size(), 3U);
    EXPECT_EQ(recs[0][0], 1);
    EXPECT_EQ(recs[1][0], zlmspecs::valpin);
    EXPECT_EQ(recs[2][0], 1);
  }
}
