// BARON's input file, the map and the run through the stand-in BARON: the real binary on
// small models written by the test, the files it leaves checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/endlessfifo.h"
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

// The solution file's head in a run's folder: solver and model status.
std::string solstatus(const testutil::tempdir& dir) {
  const std::string sol = testutil::read_file(dir.file("model.sol"));
  return sol.substr(0, sol.find("\n3 "));
}

// One run of baronlink on a model written into a fresh folder.
struct baronrun {
  explicit baronrun(const modeldesc& d, std::vector<std::string> env = testutil::standinenv()) {
    barontest::writemodel(d, dir.path().string());
    result =
        testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, dir.path().string(), env);
  }
  std::string file(const std::string& name) const {
    return fs::exists(dir.file(name)) ? testutil::read_file(dir.file(name)) : "(missing)";
  }
  // The input file from the first line after the OPTIONS section (or the notes).
  std::string body() const {
    const std::string text = file("mybaron.scr");
    const std::size_t at = text.find("}\n");
    return at == std::string::npos ? text : text.substr(at + 2);
  }
  // The solution file's head: solver and model status.
  std::string status() const { return solstatus(dir); }
  testutil::tempdir dir;
  testutil::run_result result;
};

TEST(BaronRun, ExampleModelIsWrittenAsBaronReadsIt) {
  const baronrun run(examplemodel());
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.body(),
            "\n"
            "VARIABLES  x1,x2,x3;\n"
            "\n"
            "POSITIVE_VARIABLES  x2;\n"
            "\n"
            "EQUATIONS  e1,e2;\n"
            "\n"
            "\n"
            "e1: x1*x2 <= 4;\n"
            "\n"
            "e2:  - x1 + x3 == 0;\n"
            "\n"
            "OBJ: minimize x3;\n");
  EXPECT_EQ(run.file("bavemap.scr"), "VARIABLES 3\n1\n2\n3\nEQUATIONS 2\n1\n2\n");
  const std::string log = run.file("model.log");
  EXPECT_NE(log.find("BARON stand-in: mybaron.scr: 3 variables, 2 equations, minimize\n"),
            std::string::npos)
      << log;
  EXPECT_NE(run.file("tim.scr").find("mybaron.scr 0 0 0 0 "), std::string::npos);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The matrix or instruction file handed over through a named pipe by a quick writer, which
// writes the whole file and closes the pipe at once: the load opens the file once, so that
// it never waits for a writer that has gone, and the run is that of regular files. A load
// that opened a text file twice lost that race about one time in ten: many rounds, each
// under a deadline.
TEST(BaronRun, ScratchFilesFromAPipeWrittenWholeAtOnce) {
  const baronrun plain(examplemodel());
  ASSERT_EQ(plain.result.exit_code, 0);
  for (const char* name : {"model.mat", "model.cod"}) {
    SCOPED_TRACE(name);
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE(round);
      testutil::tempdir dir;
      barontest::writemodel(examplemodel(), dir.path().string());
      const std::string whole = testutil::read_file(dir.file(name));
      fs::remove(dir.file(name));
      const testutil::endlessfifo once(dir.file(name), whole, "");
      const auto result =
          testutil::run_program_within(30, testutil::baronlink_path(), {"model.ctl"},
                                       dir.path().string(), testutil::standinenv());
      ASSERT_EQ(result.exit_code, 0) << "-9: the run waited on the pipe";
      ASSERT_EQ(testutil::read_file(dir.file("model.sol")), plain.file("model.sol"));
      ASSERT_TRUE(has(testutil::read_file(dir.file("model.log")),
                      "BARON stand-in: mybaron.scr: 3 variables, 2 equations"));
    }
  }
}

// A MINLP: x1 continuous in [0, 4], b2 binary, i3 integer in [1, 5] with priority 4,
// x4 continuous free (the objective variable); e1: x1 + b2 + i3 =G= 1 (start feasible),
// e2: x4 - x1 - 2 b2 =E= 0.
modeldesc minlp() {
  modeldesc d;
  d.modeltype = ctvproc::proc_minlp;
  d.cols = {{.upper = 4},
            {.type = 1, .upper = 1},
            {.type = 2, .lower = 1, .level = 1, .upper = 5, .priority = 4},
            {.lower = minf}};
  d.rows = {{.type = 1, .rhs = 1, .terms = {{1, 1}, {2, 1}, {3, 1}}},
            {.type = 0, .rhs = 0, .terms = {{1, -1}, {2, -2}, {4, 1}}}};
  d.objvar = 4;
  d.objrow = 2;
  return d;
}

TEST(BaronRun, MinlpListsDiscreteColumnsFirstAndItsRelaxationDoesNot) {
  const baronrun run(minlp());
  EXPECT_EQ(run.body(),
            "\n"
            "BINARY_VARIABLES  b2;\n"
            "\n"
            "INTEGER_VARIABLES  i3;\n"
            "\n"
            "VARIABLES  x1,x4;\n"
            "\n"
            "POSITIVE_VARIABLES  x1;\n"
            "\n"
            "LOWER_BOUNDS{\n"
            "i3: 1;\n"
            "}\n"
            "\n"
            "UPPER_BOUNDS{\n"
            "x1: 4;\n"
            "i3: 5;\n"
            "}\n"
            "\n"
            "BRANCHING_PRIORITIES{\n"
            "i3: 0.25;\n"
            "}\n"
            "\n"
            "EQUATIONS  e1,e2;\n"
            "\n"
            "\n"
            "e1:    x1 + b2 + i3 >= 1;\n"
            "\n"
            "e2:  - x1 - 2*b2 + x4 == 0;\n"
            "\n"
            "OBJ: minimize x4;\n"
            "\n"
            "STARTING_POINT{\n"
            "i3: 1;\n"
            "}\n");
  EXPECT_EQ(run.file("bavemap.scr"), "VARIABLES 4\n2\n3\n1\n4\nEQUATIONS 2\n1\n2\n");
  EXPECT_TRUE(has(run.file("model.log"), "BARON stand-in: barstatus 3, model status 4"))
      << run.file("model.log");

  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "relaxed-solve flag on a MINLP" : "model type RMINLP");
    modeldesc d = minlp();
    if (flag)
      d.relaxed = true;
    else
      d.modeltype = ctvproc::proc_rminlp;
    const baronrun relaxed(d);
    const std::string text = relaxed.file("mybaron.scr");
    EXPECT_TRUE(has(text, "//\n// Please note that the model below has been relaxed\n")) << text;
    EXPECT_FALSE(has(text, "BINARY_VARIABLES"));
    EXPECT_TRUE(has(relaxed.body(), "\nVARIABLES  x1,b2,i3,x4;\n\nPOSITIVE_VARIABLES  x1,b2;\n"));
    EXPECT_TRUE(has(relaxed.body(), "UPPER_BOUNDS{\nx1: 4;\nb2: 1;\ni3: 5;\n}\n"))
        << relaxed.body();
    EXPECT_FALSE(has(text, "BRANCHING_PRIORITIES"));
    EXPECT_EQ(relaxed.file("bavemap.scr"), "VARIABLES 4\n1\n2\n3\n4\nEQUATIONS 2\n1\n2\n");
  }
}

TEST(BaronRun, UpperBoundZeroAndEpsilonAreWritten) {
  modeldesc d = minlp();
  d.cols[0].upper = 0;
  d.cols[2].lower = zlmspecs::valeps;
  d.rows[0].rhs = zlmspecs::valeps;
  const baronrun run(d);
  EXPECT_TRUE(has(run.body(), "UPPER_BOUNDS{\nx1: 0;\ni3: 5;\n}")) << run.body();
  EXPECT_TRUE(has(run.body(), "LOWER_BOUNDS{\ni3: 0;\n}")) << run.body();
  EXPECT_TRUE(has(run.body(), " >= 0;\n")) << run.body();
  EXPECT_FALSE(has(run.file("mybaron.scr"), "Eps;")) << run.file("mybaron.scr");
}

// The stand-in's sampled answer is a feasible point, never a proven optimum: the link
// reports it so (Iteration Interrupt: the search stopped at its candidate limit) and shows
// no bound beyond it.
TEST(BaronRun, TheStandInsSampleIsReportedFeasibleNotOptimal) {
  struct row {
    modeldesc d;
    const char* status;
    const char* bound;
    const char* why;
  };
  modeldesc maximise = examplemodel();
  maximise.maximize = true;
  const row rows[] = {
      {examplemodel(), "1 2\n2 7", "Best possible = -1E51\n", "an NLP: Feasible Solution"},
      {maximise, "1 2\n2 7", "Best possible = 1E51\n", "a maximisation: no bound above"},
      {minlp(), "1 2\n2 8", "Best possible = -1E51\n", "a MINLP: Integer Solution"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const baronrun run(r.d);
    EXPECT_EQ(run.status(), r.status);
    const std::string log = run.file("model.log");
    EXPECT_TRUE(has(log, "BARON stand-in: barstatus 3, model status 4\n")) << log;
    EXPECT_TRUE(
        has(log, std::string("\nSolution      = 0  initial point is best found\n") + r.bound))
        << log;
  }
}

TEST(BaronRun, NotesBaronCannotHandleRefuseTheRun) {
  struct row {
    std::function<void(modeldesc&)> change;
    const char* note;
    const char* why;
  };
  const row rows[] = {
      {[](modeldesc& d) {
         d.rows[0].code = {ins(opcode::pushv, 1), ins(opcode::callarg1, 16)};
         d.rows[0].terms[0].nonlin = true;
       },
       " Cannot handle function 'sin'", "an intrinsic BARON lacks"},
      {[](modeldesc& d) { d.modeltype = ctvproc::proc_mcp; }, " Cannot handle MCP", "model type"},
      {[](modeldesc& d) { d.rows[0].type = 4; }, " Cannot handle External =X= equations",
       "=X= row"},
      {[](modeldesc& d) { d.cols[0].type = 3; }, " Cannot handle SOS1 variables", "SOS1 column"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = minlp();
    r.change(d);
    const baronrun run(d);
    EXPECT_TRUE(has(run.file("mybaron.scr"), std::string("\n//") + r.note + "\n"))
        << run.file("mybaron.scr");
    EXPECT_TRUE(has(run.file("model.log"), std::string("***") + r.note + "\n"))
        << run.file("model.log");
    EXPECT_EQ(run.status(), "1 6\n2 14");
    EXPECT_EQ(run.file("bavemap.scr"), "(missing)");
    EXPECT_EQ(run.file("tim.scr"), "(missing)") << "BARON not run";
  }
}

TEST(BaronRun, FreeRowsAreDroppedWithANote) {
  modeldesc d = minlp();
  d.rows.push_back({.type = 3, .rhs = 0, .terms = {{1, 1}}});
  const baronrun run(d);
  EXPECT_TRUE(has(run.file("mybaron.scr"), "//\n// Dropped 1 =N= equations\n"))
      << run.file("mybaron.scr");
  EXPECT_FALSE(has(run.body(), "e3"));
  EXPECT_TRUE(has(run.file("bavemap.scr"), "EQUATIONS 2\n1\n2\n"));
  EXPECT_TRUE(has(run.file("model.log"), "model status 4"));
}

TEST(BaronRun, ReformulatedObjectiveLeavesNoTraceOfItsVariable) {
  modeldesc d = minlp();
  d.reformulate = true;
  d.cols[3].level = 7;
  d.cols[3].lower = 0;
  d.rows[1].rhs = -3;  // x4 = x1 + 2 b2 - 3
  d.maximize = true;
  const baronrun run(d);
  const std::string text = run.file("mybaron.scr");
  EXPECT_TRUE(has(text, "// Reformulation has removed 1 variable and 1 equation\n")) << text;
  EXPECT_FALSE(has(run.body(), "x4")) << run.body();
  EXPECT_TRUE(has(run.body(), "\nEQUATIONS  e1;\n")) << run.body();
  EXPECT_TRUE(has(run.body(), "\nOBJ: maximize    x1 + 2*b2 - 3;\n")) << run.body();
  EXPECT_EQ(run.file("bavemap.scr"), "VARIABLES 3\n2\n3\n1\nEQUATIONS 1\n1\n");
}

TEST(BaronRun, PhaseOneGivesEachRowItsOwnRelation) {
  for (const char* mode : {"1", "2"}) {
    SCOPED_TRACE(mode);
    modeldesc d = minlp();
    d.rows.push_back({.type = 2, .rhs = 9, .terms = {{1, 1}}});
    d.options = std::string("PhaseOne ") + mode + "\n";
    const baronrun run(d);
    const std::string body = run.body();
    const std::string sq = std::string(mode) == "2" ? "^2" : "";
    EXPECT_TRUE(has(body, "VARIABLES  x1,x4,W1,V2,W2,V3;\n")) << body;
    EXPECT_TRUE(has(body, "POSITIVE_VARIABLES  x1,W1,V2,W2,V3;\n")) << body;
    EXPECT_TRUE(has(body, "e1:    x1 + b2 + i3 + W1 >= 1;\n")) << body;
    EXPECT_TRUE(has(body, "e2:  - x1 - 2*b2 + x4 - V2 + W2 == 0;\n")) << body;
    EXPECT_TRUE(has(body, "e3:    x1 - V3 <= 9;\n")) << body;
    EXPECT_TRUE(
        has(body, "OBJ: minimize W1" + sq + " + V2" + sq + " + W2" + sq + " + V3" + sq + ";\n"))
        << body;
    EXPECT_TRUE(has(run.file("model.log"),
                    std::string("--- Solving PhaseOne problem of type ") + mode + "\n\n"));
    EXPECT_EQ(run.file("bavemap.scr"), "VARIABLES 4\n2\n3\n1\n4\nEQUATIONS 3\n1\n2\n3\n");
  }
}

// Phase one of a model without equations to satisfy (every row =N=, or no row): nothing
// to minimise, yet an objective that BARON reads.
TEST(BaronRun, PhaseOneWithoutEquationsMinimisesZero) {
  for (const bool norows : {false, true}) {
    SCOPED_TRACE(norows ? "no rows" : "only =N= rows");
    modeldesc d = minlp();
    for (rowdesc& r : d.rows) r.type = 3;
    if (norows) d.rows.clear(), d.objrow = 0;
    d.options = "PhaseOne 1\n";
    const baronrun run(d);
    EXPECT_TRUE(has(run.body(), "\nOBJ: minimize 0;\n")) << run.body();
    const std::string log = run.file("model.log");
    EXPECT_TRUE(has(log, "BARON stand-in: mybaron.scr: 4 variables, 0 equations, minimize\n"))
        << log;
    EXPECT_TRUE(has(log, "BARON stand-in: barstatus 3, model status 4\n")) << log;
  }
}

TEST(BaronRun, DotOptionsThroughTheDictionary) {
  modeldesc d = minlp();
  d.dictionary =
      "label a\nlabel b\nsymbol x 5 1\nsymbol b 5 0\nsymbol i 5 0\nsymbol z 5 0\nsymbol e 6 1\n"
      "col x a\ncol b\ncol i\ncol z\nrow e a\nrow e b\n";
  d.options = "x.lo(a) 2\ni.up 3\ni.prior 2\ne.equclass(b) 1\nnosuch.lo 1\nx.lo(c) 1\n";
  const baronrun run(d);
  const std::string log = run.file("model.log");
  EXPECT_TRUE(has(log,
                  "--- Processing 6 DOT options\n"
                  "*** nosuch.Lo unknown var/equ\n"
                  "*** x.Lo unknown element \"c\" in position 1. Using \"*\"\n"
                  "--- Modified 2 variable bounds.\n"))
      << log;
  const std::string body = run.body();
  EXPECT_TRUE(has(body, "LOWER_BOUNDS{\nx1: 1;\ni3: 1;\n}")) << body << "the later record wins";
  EXPECT_TRUE(has(body, "UPPER_BOUNDS{\nx1: 4;\ni3: 3;\n}")) << body;
  EXPECT_TRUE(has(body, "BRANCHING_PRIORITIES{\ni3: 0.5;\n}")) << body;
  EXPECT_TRUE(has(body, "\nRELAXATION_ONLY_EQUATIONS  e2;\n")) << body;
  EXPECT_EQ(run.file("bavemap.scr"), "VARIABLES 4\n2\n3\n1\n4\nEQUATIONS 1\n1\n");
  // The model record's bounds are back as loaded: the solution file reports them.
}

// A lower bound that is 0 when the file is written (by a dot option, or an epsilon)
// reaches BARON as 0 whatever the column's bounds were at loading (POSITIVE_VARIABLES;
// LOWER_BOUNDS leaves 0 out), and an upper bound 0 given to a free column is written.
// x1 in [-1.5, 7.25], x2 in [1, 10], x3 free; e1: x3 - x1 - x2 =E= 0, minimise x3.
TEST(BaronRun, BoundsZeroReachBaronWhateverTheLoadedBounds) {
  struct row {
    const char* options;
    const char* modified;
    const char* positive;  // the POSITIVE_VARIABLES line, "" for none
    const char* lower;
    const char* upper;
    const char* why;
    double x1lower = -1.5;
  };
  const row rows[] = {
      {"", "", "POSITIVE_VARIABLES  x1;\n", "LOWER_BOUNDS{\nx2: 1;\n}\n",
       "UPPER_BOUNDS{\nx1: 7.25;\nx2: 10;\n}\n",
       "a lower bound epsilon (0 to BARON) loaded, no column of bound kind positive",
       zlmspecs::valeps},
      {"x.lo(c1) 0\n", "--- Modified 1 variable bounds.\n", "POSITIVE_VARIABLES  x1;\n",
       "LOWER_BOUNDS{\nx2: 1;\n}\n", "UPPER_BOUNDS{\nx1: 7.25;\nx2: 10;\n}\n",
       "a negative lower bound raised to 0 on one column"},
      {"variables.lo 0\n", "--- Modified 2 variable bounds.\n", "POSITIVE_VARIABLES  x1,x3;\n",
       "LOWER_BOUNDS{\nx2: 1;\n}\n", "UPPER_BOUNDS{\nx1: 7.25;\nx2: 10;\n}\n",
       "every column: the free and the negative one become positive"},
      {"x.up(c3) 0\n", "--- Modified 1 variable bounds.\n", "",
       "LOWER_BOUNDS{\nx1: -1.5;\nx2: 1;\n}\n", "UPPER_BOUNDS{\nx1: 7.25;\nx2: 10;\nx3: 0;\n}\n",
       "an upper bound 0 on a free column"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d;
    d.cols = {{.lower = r.x1lower, .upper = 7.25}, {.lower = 1, .upper = 10}, {.lower = minf}};
    d.rows = {{.type = 0, .rhs = 0, .terms = {{3, 1}, {1, -1}, {2, -1}}}};
    d.objvar = 3;
    d.objrow = 1;
    d.dictionary =
        "label c1\nlabel c2\nlabel c3\nsymbol x 5 1\nsymbol e 6 0\n"
        "col x c1\ncol x c2\ncol x c3\nrow e\n";
    d.options = r.options;
    const baronrun run(d);
    EXPECT_TRUE(has(run.file("model.log"), r.modified)) << run.file("model.log");
    const std::string body = run.body();
    EXPECT_TRUE(has(body, std::string("\nVARIABLES  x1,x2,x3;\n\n") + r.positive +
                              (*r.positive != 0 ? "\n" : "") + r.lower + "\n" + r.upper +
                              "\nEQUATIONS  e1;\n"))
        << body;
    EXPECT_TRUE(
        has(run.file("model.log"), "BARON stand-in: mybaron.scr: 3 variables, 1 equations, "))
        << run.file("model.log");
  }
}

TEST(BaronRun, InfiniteBoundsReplacedAndOptionsLinesWritten) {
  modeldesc d = minlp();
  d.cols[0].lower = minf;
  d.cols[0].level = 1;
  d.threads = -1;
  d.options = "InfBnd -1000\nsecret PrLevel: 'x'\nsecret NumLoc: 3\nClockType cpu\nEpsA 0\n";
  const baronrun run(d);
  const std::string text = run.file("mybaron.scr");
  EXPECT_TRUE(has(run.file("model.log"), "*** 1 +/- INF bound(s) have been reset to +/- 1000\n"));
  EXPECT_TRUE(has(run.body(), "LOWER_BOUNDS{\nx1: -1000;\ni3: 1;\n}")) << run.body();
  EXPECT_FALSE(has(run.body(), "x4: ")) << "the objective variable keeps its infinite bounds";
  EXPECT_TRUE(has(text, "\nEpsA: 1e-9;\n")) << text;
  EXPECT_TRUE(has(text, "\nClockType: \"cpu\";\n"));
  EXPECT_TRUE(has(text, "\nPrLevel: \"x\";\nNumLoc: 3;\n")) << text;
  EXPECT_FALSE(has(text, "InfBnd")) << "the link's own options stay out";
  const std::string sysdir = testutil::source_dir() + "/examples/sysdir/";
  EXPECT_TRUE(has(text, "cplexlibname: \"" + sysdir +
                            "libcplex2211.so\";\n"
                            "xprslibname: \"" +
                            sysdir +
                            "libxprs.so\";\n"
                            "zolmlibname: \"" +
                            sysdir + "libkorvasteps64.so\";\n}\n"))
      << text;
  EXPECT_TRUE(has(text, "\nThreads: ")) << "threads from the control file";
}

TEST(BaronRun, LinearModelsGetLpMode) {
  modeldesc d = minlp();
  d.modeltype = ctvproc::proc_rmip;
  const baronrun run(d);
  EXPECT_TRUE(has(run.file("mybaron.scr"), "\nLPMode: 1;\n")) << run.file("mybaron.scr");
}

TEST(BaronRun, BaronsOutputReachesTheLogFromAPathWithBlanks) {
  for (const int logoption : {2, 4}) {
    SCOPED_TRACE(logoption);
    modeldesc d = minlp();
    d.logoption = logoption;
    testutil::tempdir dir;
    const std::string sub = dir.file("a b$c");
    fs::create_directory(sub);
    barontest::writemodel(d, sub);
    const auto r = testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, sub,
                                         testutil::standinenv());
    EXPECT_EQ(r.exit_code, 0);
    const std::string log = testutil::read_file(sub + "/model.log");
    EXPECT_TRUE(has(log, "BARON stand-in: barstatus 3, model status 4\n")) << log;
    EXPECT_EQ(has(r.out, "BARON stand-in"), logoption == 4) << r.out;
  }
}

TEST(BaronRun, StaleResultFilesAreRemovedBeforeBaronStarts) {
  testutil::tempdir dir;
  for (const char* name : {"tim.scr", "res.scr", "sum.scr"})
    testutil::write_file(dir.file(name), "old run\n");
  const std::string scenario = dir.file("scenario");
  testutil::write_file(scenario, "omit tim\nomit res\nomit sum\n");
  barontest::writemodel(minlp(), dir.path().string());
  std::vector<std::string> env = testutil::standinenv();
  env.push_back("BARON_STANDIN_SCENARIO=" + scenario);
  (void)testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, dir.path().string(), env);
  for (const char* name : {"tim.scr", "res.scr", "sum.scr"})
    EXPECT_FALSE(fs::exists(dir.file(name))) << name;
}

TEST(BaronRun, AResultNameThatCannotBeResolvedStopsTheRun) {
  testutil::tempdir dir;
  fs::create_symlink("loop", dir.file("loop"));  // a name that cannot even be examined
  modeldesc d = minlp();
  d.options = "ResName loop/res.scr\n";
  barontest::writemodel(d, dir.path().string());
  (void)testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, dir.path().string(),
                              testutil::standinenv());
  const std::string log = testutil::read_file(dir.file("model.log"));
  EXPECT_TRUE(has(log,
                  "*** Cannot use the result file, its name cannot be resolved (Too many levels "
                  "of symbolic links): \"loop/res.scr\"\n"))
      << log;
  EXPECT_FALSE(has(log, "*** Could not remove")) << "nothing was removed";
  EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
  EXPECT_EQ(solstatus(dir), "1 13\n2 13");
}

// Result-file names that are not plain files (a pipe, a folder) stay as they are: a pipe stops
// the run before BARON, a folder under the summary's name only loses the summary; a symbolic
// link goes, never its target. The stand-in leaves the named file alone, so what the run finds
// there afterwards is what the link left.
TEST(BaronRun, ResultNamesThatAreNoPlainFilesStay) {
  testutil::tempdir outside;
  const std::string target = outside.file("keep");
  testutil::write_file(target, "not BARON's\n");
  struct row {
    const char* option;
    const char* scenario;
    std::function<void(const std::string&)> make;
    fs::file_type after;
    const char* log;
    const char* why;
  };
  const row rows[] = {
      {"SumName", "omit tim\nomit sum\n",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo,
       "*** Cannot use the result file, a named pipe on which the run would wait for ever: "
       "\"named\"\n",
       "a pipe: BARON would wait on it, so the run stops before BARON"},
      {"SumName", "omit sum\n", [](const std::string& p) { fs::create_directory(p); },
       fs::file_type::directory,
       "BARON stand-in: barstatus 3, model status 4\n*** could not open file named\n",
       "an empty folder: BARON's summary cannot be written there, only the summary is lost"},
      {"ResName", "omit res\n", [&](const std::string& p) { fs::create_symlink(target, p); },
       fs::file_type::not_found, "*** could not open file named\n*** RC=2 ",
       "a link to a file elsewhere: the link goes, BARON writes nothing in its place"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    r.make(dir.file("named"));
    modeldesc d = minlp();
    d.options = std::string(r.option) + " named\n";
    barontest::writemodel(d, dir.path().string());
    testutil::write_file(dir.file("scenario"), r.scenario);
    std::vector<std::string> env = testutil::standinenv();
    env.push_back("BARON_STANDIN_SCENARIO=" + dir.file("scenario"));
    (void)testutil::run_program_within(120, testutil::baronlink_path(), {"model.ctl"},
                                       dir.path().string(), env);
    EXPECT_EQ(fs::symlink_status(dir.file("named")).type(), r.after);
    EXPECT_EQ(testutil::read_file(target), "not BARON's\n");
    const std::string log = testutil::read_file(dir.file("model.log"));
    EXPECT_TRUE(has(log, r.log)) << log;
  }
}

TEST(BaronRun, HessianFilesForConvexRows) {
  modeldesc d = examplemodel();
  d.dictionary = barontest::exampledictionary;
  d.options = "Hessian 1\nHessCtrlName hess.ctl\ne.equclass 2\n";
  const baronrun run(d);
  EXPECT_TRUE(has(run.file("model.log"), "--- Hessian information available\n"))
      << run.file("model.log");
  EXPECT_EQ(run.file("hess.ctl"),
            "2 equnum\n3 varnum\n0 algfiletype\n4 nlcode\n0 nlcon\n4 maxsingle\n"
            "1 nlequs\n" +
                run.dir.file("hessinst.scr") + "\n");
  EXPECT_TRUE(has(run.file("hessinst.scr"), "$NL CODE\n18 0\n1 1\n11 2\n3 1\n"))
      << run.file("hessinst.scr");
  EXPECT_TRUE(has(run.file("mybaron.scr"), "\nCONVEX_EQUATIONS  e1;\n"));
}

// Hessian 1 alone (the control file's name is empty by default): one line says that the
// hessian files are not written, BARON runs on the input file of a run without the hessian,
// and nothing reaches the link's standard output.
TEST(BaronRun, HessianWithoutItsControlFileRunsBaronWithoutIt) {
  modeldesc d = examplemodel();
  d.dictionary = barontest::exampledictionary;
  d.options = "e.equclass 2\n";
  const baronrun plain(d);
  d.options = "Hessian 1\ne.equclass 2\n";
  const baronrun run(d);
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.result.out, plain.result.out) << "nothing more on standard output";
  const std::string log = run.file("model.log");
  const std::string line =
      "*** Option HessCtrlName names no file: the hessian files are not written\n";
  EXPECT_TRUE(has(log, line)) << log;
  EXPECT_TRUE(has(run.file("model.sta"), line));
  EXPECT_EQ(log.find("***"), log.find(line)) << "the only *** line";
  EXPECT_EQ(log.find("***", log.find(line) + 1), std::string::npos) << "the only *** line";
  EXPECT_TRUE(has(log, "BARON stand-in: barstatus")) << log;
  EXPECT_EQ(run.file("hessinst.scr"), "(missing)");
  const auto options = [](const baronrun& r) {
    std::string text = r.file("mybaron.scr");
    text.erase(0, text.find("OPTIONS{"));
    const std::string folder = r.dir.path().string();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
      text.replace(at, folder.size(), "@");
    return text;
  };
  EXPECT_EQ(options(run), options(plain)) << "the input file of a run without the hessian";
  EXPECT_EQ(run.status(), "1 2\n2 7");
}

TEST(BaronRun, QuadraticModelWithANonQuadraticRowNeverStartsBaron) {
  modeldesc d = examplemodel();
  d.modeltype = ctvproc::proc_qcp;
  const baronrun quadratic(d);
  EXPECT_TRUE(has(quadratic.file("model.log"), "BARON stand-in: barstatus"))
      << "x1*x2 is quadratic";
  d.rows[0].code.push_back(ins(opcode::callarg1, 10));
  const baronrun run(d);
  EXPECT_EQ(run.status(), "1 13\n2 13");
  EXPECT_EQ(run.file("mybaron.scr"), "(missing)");
  EXPECT_TRUE(
      has(run.file("model.log"), "*** 1 bad Q equations out of 1 NL equations processed.\n"))
      << run.file("model.log");
  EXPECT_TRUE(has(run.file("zolmqzlm.scr"), "  function exp results in a nonlinear expression\n"));
  // The check comes first: without the option definition file the model's own fault is said.
  const testutil::tempdir nodefinitions;
  d.sysdir = nodefinitions.path().string() + "/";
  const baronrun first(d);
  const std::string log = first.file("model.log");
  EXPECT_TRUE(has(log, "*** 1 bad Q equations out of 1 NL equations processed.\n")) << log;
  EXPECT_FALSE(has(log, "*** option initialization failed")) << log;
  EXPECT_EQ(first.status(), "1 13\n2 13");
}

TEST(BaronRun, ExternalNlpSolverIsCheckedAgainstTheSolverTable) {
  struct row {
    const char* value;
    const char* log;
    const char* why;
  };
  const row rows[] = {
      {"baron", "*** Warning: ExtNLPsolver cannot be BARON itself. Reset NLPSOL to -1\n",
       "BARON in any case"},
      {"nlpsolva", "*** Warning: ExtNLPsolver chosen unknown. Reset NLPSOL to -1\n",
       "not in the table"},
      {"nlpsolva.1x",
       "*** Warning: ExtNLPsolver syntax wrong. Reset NLPSOL to -1\n"
       "*** Warning: ExtNLPsolver chosen unknown. Reset NLPSOL to -1\n",
       "a letter after the dot, then looked up by the name before it"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d = minlp();
    d.options = std::string("NLPSol 3\nExtNLPsolver ") + r.value + "\n";
    const baronrun run(d);
    EXPECT_TRUE(has(run.file("model.log"), r.log)) << run.file("model.log");
    EXPECT_FALSE(has(run.file("mybaron.scr"), "NLPSol:"))
        << "reset to its default, no longer defined";
    EXPECT_TRUE(has(run.file("model.log"), "model status 4"));
  }
}

TEST(BaronRun, EmptyRowUsesBaronsFirstVariable) {
  modeldesc d = minlp();
  d.rows.push_back({.type = 2, .rhs = 1});
  const baronrun run(d);
  EXPECT_TRUE(has(run.body(), "\ne3:    0*b2 <= 1;\n")) << run.body();
  EXPECT_TRUE(has(run.file("model.log"), "model status 4"));
}

// What a test plants under one of the run's own scratch names before the run, and what the
// run must make of it: a link (to a file, to nothing, to a folder) or a hard link goes and the
// run goes on with its own new file, never writing through it; a folder, a pipe, or a link to a
// pipe or a device (made outside the run's folder) stays and stops the run before BARON
// (13/13) with a line that names the file and what stands there. A folder under the input
// file's or the hessian copy's name stays too, and the file's own step says so with the cause
// ("Is a directory"): the input file's stops the run with 6/14, the hessian step's goes on.
// Nothing outside the run's folder changes, and no run waits on a pipe.
TEST(BaronRun, WhatStandsUnderTheRunsOwnNamesIsNeverWrittenThrough) {
  enum class plant { link, dangling, hardlink, folderlink, pipe, pipelink, folder, devicelink };
  struct name {
    const char* file;
    const char* what;
    const char* ownline = nullptr;  // the line of its own step when a folder stands there
    const char* ownpair = nullptr;  // and the status pair then
  };
  const name names[] = {
      {"mybaron.scr", "BARON input file", "*** Could not write  \"", "1 6\n2 14"},
      {"hessinst.scr", "hessian file", "*** Cannot open hessian file \"", "1 2\n2 7"},
      {"bavemap.scr", "map file"},
      {"zolmqzlm.scr", "quadratic check's listing"},
      {"zolmqvrk.scr", "quadratic check's data file"}};
  struct row {
    plant what;
    const char* refusal;  // the line's reason; nullptr: a normal run
    const char* why;
  };
  const row rows[] = {
      {plant::link, nullptr, "a link to a file of the user's"},
      {plant::dangling, nullptr, "a link to nothing: its target is never created"},
      {plant::hardlink, nullptr, "a hard link: the user's file is never cut"},
      {plant::folderlink, nullptr, "a link to a folder"},
      {plant::pipe, "a named pipe on which the run would wait for ever",
       "a named pipe: the run would wait on it"},
      {plant::pipelink, "a named pipe on which the run would wait for ever",
       "a link to a named pipe (as /dev/stdout on a pipe): both stay"},
      {plant::folder, "a folder in its place", "a folder"},
      {plant::devicelink, "a device in its place", "a link to a device: both stay"},
  };
  modeldesc d = examplemodel();
  d.modeltype = ctvproc::proc_qcp;  // the quadratic check writes its two files
  d.dictionary = barontest::exampledictionary;
  d.options = "Hessian 1\nHessCtrlName hess.ctl\ne.equclass 2\n";
  for (const name& n : names) {
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(n.file) + ": " + r.why);
      testutil::tempdir outside;
      testutil::write_file(outside.file("precious"), "the user's own\n");
      fs::create_directory(outside.file("folder"));
      ASSERT_EQ(::mkfifo(outside.file("pipe").c_str(), 0600), 0);
      if (r.what == plant::devicelink) {
        if (const std::string why = testutil::makenullnode(outside.file("null")); !why.empty()) {
          testutil::skiprow(std::string(n.file) + ": " + r.why, why);
          continue;
        }
      }
      const auto before = testutil::snapshot(outside.path().string());
      testutil::tempdir dir;
      barontest::writemodel(d, dir.path().string());
      const std::string planted = dir.file(n.file);
      switch (r.what) {
        case plant::link:
          fs::create_symlink(outside.file("precious"), planted);
          break;
        case plant::dangling:
          fs::create_symlink(outside.file("nothing"), planted);
          break;
        case plant::hardlink:
          fs::create_hard_link(outside.file("precious"), planted);
          break;
        case plant::folderlink:
          fs::create_directory_symlink(outside.file("folder"), planted);
          break;
        case plant::pipe:
          ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
          break;
        case plant::folder:
          fs::create_directory(planted);
          break;
        case plant::pipelink:
          fs::create_symlink(outside.file("pipe"), planted);
          break;
        case plant::devicelink:
          fs::create_symlink(outside.file("null"), planted);
          break;
      }
      const auto run = testutil::run_program_within(60, testutil::baronlink_path(), {"model.ctl"},
                                                    dir.path().string(), testutil::standinenv());
      ASSERT_EQ(run.exit_code, 0) << "no wait on a pipe";
      EXPECT_EQ(testutil::snapshot(outside.path().string()), before) << "nothing outside changed";
      const std::string log = testutil::read_file(dir.file("model.log"));
      if (r.what == plant::folder && n.ownline != nullptr) {
        EXPECT_TRUE(has(log, n.ownline + planted + "\"\n*** RC=21 Is a directory\n")) << log;
        EXPECT_EQ(solstatus(dir), n.ownpair);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(planted))) << "the folder stays";
      } else if (r.refusal == nullptr) {
        EXPECT_TRUE(has(log, "BARON stand-in: barstatus")) << log;
        EXPECT_EQ(solstatus(dir), "1 2\n2 7");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted))) << "the run's own file";
      } else {
        const std::string line = std::string("*** Cannot use the ") + n.what + ", " + r.refusal +
                                 ": \"" + planted + "\"\n";
        EXPECT_TRUE(has(log, line)) << log;
        EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
        EXPECT_EQ(solstatus(dir), "1 13\n2 13");
        EXPECT_TRUE(fs::exists(fs::symlink_status(planted))) << "what stands there stays";
      }
    }
  }
}

// The text with each "@" replaced by the folder.
std::string infolder(std::string text, const std::string& folder) {
  for (std::size_t k; (k = text.find('@')) != std::string::npos;) text.replace(k, 1, folder);
  return text;
}

// A file-name option never names a file of the run (one it reads, the log, status and
// solution files, its own scratch files) nor the file of another option: the run stops before
// BARON (13/13) with a line naming the option and the file, and the file stays as it was.
TEST(BaronRun, FileNameOptionsNamingTheRunsFilesAreRefused) {
  struct row {
    std::string options;  // "@" stands for the run's folder
    std::string line;     // after "*** "; "@" as above
    const char* kept;     // the file that stays as it was; nullptr: none to compare
    const char* why;
    const char* hardlink = nullptr;  // a hard link to the control file under this name
  };
  const std::string control = "the control file, which the run reads: \"";
  const row rows[] = {
      {"BarName @/model.ctl\n", "Option BarName names " + control + "@/model.ctl\"\n", "model.ctl",
       "BARON's input file over the control file"},
      {"BarName model.ctl\n", "Option BarName names " + control + "model.ctl\"\n", "model.ctl",
       "the control file by the name the run was given"},
      {"BarName @/x/../model.ctl\n", "Option BarName names " + control + "@/x/../model.ctl\"\n",
       "model.ctl", "the control file by a path through another folder"},
      {"BarName @/other.ctl\n", "Option BarName names " + control + "@/other.ctl\"\n", "model.ctl",
       "the control file under another name (a hard link)", "other.ctl"},
      {"TimName @/model.mat\n",
       "Option TimName names the matrix file, which the run reads: \"@/model.mat\"\n", "model.mat",
       "a result file over the matrix file"},
      {"OptName @/baron.opt\n",
       "Option OptName names the option file, which the run reads: \"@/baron.opt\"\n", "baron.opt",
       "the option scratch file over the user's option file"},
      {"Hessian 1\nHessCtrlName @/model.dct\ne.equclass 2\n",
       "Option HessCtrlName names the dictionary, which the run reads: \"@/model.dct\"\n",
       "model.dct", "the hessian control file over the dictionary"},
      {"SumName @/model.log\n", "Option SumName names the log file of the run: \"@/model.log\"\n",
       nullptr, "a result file over the log"},
      {"ResName @/bavemap.scr\n",
       "Option ResName names the map file of the run: \"@/bavemap.scr\"\n", nullptr,
       "a result file over the run's own map"},
      {"TimName @/same\nSumName @/same\n",
       "Options TimName and SumName name the same file: \"@/same\"\n", nullptr,
       "two result files in one"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    const std::string folder = dir.path().string();
    modeldesc d = examplemodel();
    d.dictionary = barontest::exampledictionary;
    d.options = infolder(r.options, folder);
    barontest::writemodel(d, folder);
    if (r.hardlink != nullptr) fs::create_hard_link(dir.file("model.ctl"), dir.file(r.hardlink));
    fs::create_directory(dir.file("x"));
    const std::string before = r.kept == nullptr ? "" : testutil::read_file(dir.file(r.kept));
    const auto run = testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, folder,
                                           testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0);
    const std::string log = testutil::read_file(dir.file("model.log"));
    EXPECT_TRUE(has(log, "*** " + infolder(r.line, folder))) << log;
    EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
    if (r.kept != nullptr) {
      EXPECT_EQ(testutil::read_file(dir.file(r.kept)), before);
    }
    EXPECT_EQ(solstatus(dir), "1 13\n2 13");
  }
}

// File-name options that destroy nothing reach BARON: a character device (here a null device
// made in the run's folder: sending BARON's unwanted files to the null device is a common
// habit) conflicts with no file, and the log's name is a file of the run only when the run
// writes a log file. The device stays a device: the link neither removes nor frees it. What
// could overwrite a file stays refused before BARON, also through a link or another spelling,
// and BARON's input file, the link's own, is never a device. The rows on the device are
// skipped, one by one, where its node cannot be made.
TEST(BaronRun, FileNameOptionsThatDestroyNothingRunBaron) {
  struct row {
    int logoption;
    std::string logname;  // the control file's log name; "@" stands for the run's folder
    std::string options;  // "@" as above; "@/null" is the device
    std::string refusal;  // the line after "*** " ("@" as above); empty: BARON runs
    const char* why;
  };
  const std::string log = "names the log file of the run: \"";
  const row rows[] = {
      {2, "", "SumName @/null\nOptName @/null\n", "", "two options on the device"},
      {0, "@/null", "SumName @/null\n", "", "no log, its name the device, an option on it"},
      {2, "@/null", "SumName @/null\n", "", "a log written to the device, an option on it"},
      {0, "@/model.log", "SumName @/model.log\n", "", "no log: its name is no file of the run"},
      {3, "@/model.log", "SumName @/model.log\n", "", "the log on standard output only"},
      {4, "@/model.log", "SumName @/model.log\n", "Option SumName " + log + "@/model.log\"\n",
       "the log written to its file and standard output"},
      {2, "@/model.log", "SumName @/loglink\n", "Option SumName " + log + "@/loglink\"\n",
       "a link to the log"},
      {2, "@/model.log", "SumName @/a\nOptName @/b\n",
       "Options SumName and OptName name the same file: \"@/b\"\n", "a hard link"},
      {2, "@/model.log", "SumName @/x/../a\nOptName a\n",
       "Options SumName and OptName name the same file: \"a\"\n", "a relative spelling"},
      {2, "@/model.log", "BarName @/null\nSumName @/null\n",
       "Cannot use the BARON input file, a device in its place: \"@/null\"\n",
       "the link's own input file: a device there stays and stops the run"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    const std::string folder = dir.path().string();
    const std::string node = dir.file("null");
    const bool device = has(r.options + r.logname, "@/null");
    if (const std::string why = device ? testutil::makenullnode(node) : ""; !why.empty()) {
      testutil::skiprow(r.why, why);
      continue;
    }
    testutil::write_file(dir.file("a"), "the user's own\n");
    fs::create_hard_link(dir.file("a"), dir.file("b"));
    fs::create_directory(dir.file("x"));
    fs::create_symlink(dir.file("model.log"), dir.file("loglink"));
    modeldesc d = examplemodel();
    d.logoption = r.logoption;
    d.logfile = infolder(r.logname, folder);
    d.options = infolder(r.options, folder);
    barontest::writemodel(d, folder);
    const auto run = testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, folder,
                                           testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(device, fs::is_character_file(fs::symlink_status(node))) << "the device stays";
    EXPECT_EQ(testutil::read_file(dir.file("a")), "the user's own\n");
    if (r.refusal.empty()) {
      EXPECT_EQ(solstatus(dir), "1 2\n2 7") << "BARON's answer read back";
      continue;
    }
    const std::string text = testutil::read_file(dir.file("model.log"));
    EXPECT_TRUE(has(text, "*** " + infolder(r.refusal, folder))) << text;
    EXPECT_FALSE(has(text, "BARON stand-in")) << "BARON not run";
    EXPECT_EQ(solstatus(dir), "1 13\n2 13");
  }
}

// How often a whole line stands in a text.
std::size_t linecount(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  const std::string lines = "\n" + text;
  for (std::size_t at = 0; (at = lines.find("\n" + line + "\n", at)) != std::string::npos; ++at)
    ++n;
  return n;
}

// Each name is judged by what it resolves to through every link, or by the file that writing
// under it creates, never by its spelling. The run's folder holds a null device made by the
// test, "stdout" (a link to a link to it, in place of the system's /dev/stdout), "tonull" (a
// link to it), "here" (a link to the run's folder), "away" (a link to the folder "sub/inner"),
// "folder" and the files of an earlier run. Nothing but the run's own files changes: the device
// and every link stay as listed before the run. BARON's input file, the hessian files and the
// tim and res files are never a device: refused before BARON, and a refused run removes
// nothing, the earlier run's files included. Two options on one link to a device name one
// file. The summary and the option scratch file on the device run, and one line says in words
// that there is no summary to copy. The log counts wherever it is written, standard output
// included when that is a file. The rows on the device are skipped, one by one, where its node
// cannot be made.
TEST(BaronRun, NamesAreJudgedByWhatTheyResolveTo) {
  struct row {
    std::string options;  // "@" stands for the run's folder
    std::string line;     // a whole line of the log, once ("@" as above); empty: none
    bool runs;            // BARON runs and its answer is read (2/7); else refused before it
    const char* why;
    int logoption = 2;
    bool tofile = false;    // the link's standard output goes to "out.txt" in the run's folder
    bool earlier = true;    // the earlier run's input file, map and result files stand there
    bool systemrc = false;  // the line is followed by the system's error number
  };
  const std::string hessian = "Hessian 1\nHessCtrlName hess.ctl\ne.equclass 2\n";
  const std::string device = ", a device in its place: \"@/";
  const std::string process = ", an open file of a process in its place: \"@/";
  const std::string samefile = " name the same file: \"";
  const std::string logname = "*** Option SumName names the log file of the run: \"@/";
  const row rows[] = {
      {"BarName @/stdout\n", "*** Cannot use the BARON input file" + device + "stdout\"", false,
       "BARON's input file on a link to a device"},
      {"TimName @/stdout\n", "*** Cannot use the result file" + device + "stdout\"", false,
       "the tim file on a link to a device"},
      {"ResName @/stdout\n", "*** Cannot use the result file" + device + "stdout\"", false,
       "the res file on a link to a device"},
      {"ResName @/null\n", "*** Cannot use the result file" + device + "null\"", false,
       "the res file on the device itself"},
      {hessian + "HessInstName @/stdout\n", "*** Cannot use the hessian file" + device + "stdout\"",
       false, "the hessian copy on a link to a device"},
      {"Hessian 1\nHessCtrlName @/stdout\ne.equclass 2\n",
       "*** Cannot use the hessian control file" + device + "stdout\"", false,
       "the hessian control file on a link to a device"},
      {"SumName @/stdout\n", "--- No summary to copy: @/stdout is a device", true,
       "the summary on a link to a device"},
      {"SumName @/tonull\nOptName @/null\n", "--- No summary to copy: @/tonull is a device", true,
       "the summary and the option scratch file share the device"},
      {"TimName @/tonull\nResName @/tonull\n",
       "*** Options TimName and ResName" + samefile + "@/tonull\"", false,
       "the tim and res files on one link to a device"},
      {"BarName @/tonull\nTimName @/tonull\n",
       "*** Options BarName and TimName" + samefile + "@/tonull\"", false,
       "BARON's input file and the tim file on one link to a device"},
      {"TimName here/bavemap.scr\n",
       "*** Option TimName names the map file of the run: \"here/bavemap.scr\"", false,
       "the map, not there yet, through a linked folder", 2, false, false},
      {"TimName here/mybaron.scr\n",
       "*** Options BarName and TimName" + samefile + "here/mybaron.scr\"", false,
       "BARON's input file, not there yet, through a linked folder", 2, false, false},
      {"TimName x.txt\nResName here/x.txt\n",
       "*** Options TimName and ResName" + samefile + "here/x.txt\"", false,
       "two result files, not there yet, one through a linked folder", 2, false, false},
      {"TimName away/../bavemap.scr\n", "", true,
       "\"..\" after a linked folder leads where the link leads: no file of the run"},
      {"SumName @/out.txt\n", logname + "out.txt\"", false, "the log on standard output, a file", 3,
       true},
      {"SumName @/outlink\n", logname + "outlink\"", false,
       "the log on standard output (option 1), through a link", 1, true},
      {"SumName @/out.txt\n", logname + "out.txt\"", false,
       "the log in its file and on standard output, a file", 4, true},
      {"SumName @/other.txt\n", "", true, "standard output a file that no option names", 3, true},
      {"BarName @/procout\n", "*** Cannot use the BARON input file" + process + "procout\"", false,
       "BARON's input file on standard output, a file, through the process table", 2, true},
      {"TimName @/procout\n", "*** Cannot use the result file" + process + "procout\"", false,
       "the tim file on standard output, a file, through the process table", 2, true},
      {"SumName @/procout\n", "*** Cannot use the result file" + process + "procout\"", false,
       "the summary on standard output, a file, through the process table", 2, true},
      {hessian + "HessInstName @/folder\n", "*** Cannot open hessian file \"@/folder\"", true,
       "a folder for the hessian copy: the hessian step's two lines, and the run goes on", 2, false,
       true, true},
  };
  const std::vector<std::string> earlier = {"mybaron.scr", "bavemap.scr", "tim.scr", "res.scr",
                                            "sum.scr"};
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    const std::string folder = dir.path().string();
    if (has(r.options, "@/null") || has(r.options, "@/stdout") || has(r.options, "@/tonull")) {
      if (const std::string why = testutil::makenullnode(dir.file("null")); !why.empty()) {
        testutil::skiprow(r.why, why);
        continue;
      }
    }
    fs::create_symlink(dir.file("null"), dir.file("fd1"));
    fs::create_symlink(dir.file("fd1"), dir.file("stdout"));
    fs::create_symlink(dir.file("null"), dir.file("tonull"));
    fs::create_directory_symlink(folder, dir.file("here"));
    fs::create_directories(dir.file("sub/inner"));
    fs::create_directory_symlink(dir.file("sub/inner"), dir.file("away"));
    fs::create_directory(dir.file("folder"));
    fs::create_symlink(dir.file("out.txt"), dir.file("outlink"));
    // Where /dev/stdout leads: the run's own standard output ("out.txt" in the rows that name
    // it), which the link may neither remove nor read as a result.
    fs::create_symlink("/proc/self/fd/1", dir.file("procout"));
    modeldesc d = examplemodel();
    d.dictionary = barontest::exampledictionary;
    d.logoption = r.logoption;
    d.options = infolder(r.options, folder);
    barontest::writemodel(d, folder);
    std::vector<std::string> kept = {"null", "fd1",    "stdout",    "tonull",  "here",   "away",
                                     "sub",  "folder", "sub/inner", "outlink", "procout"};
    if (r.earlier) {
      for (const std::string& name : earlier) {
        testutil::write_file(dir.file(name), "the earlier run's\n");
        if (!r.runs) kept.push_back(name);
      }
    }
    const auto before = testutil::snapshot(folder);
    const auto run =
        r.tofile
            ? testutil::run_program(
                  "/bin/sh", {"-c", "exec \"$0\" model.ctl >out.txt", testutil::baronlink_path()},
                  folder, testutil::standinenv())
            : testutil::run_program(testutil::baronlink_path(), {"model.ctl"}, folder,
                                    testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0);
    const auto after = testutil::snapshot(folder);
    for (const std::string& name : kept) {
      const auto entry = [&name, &dir](const std::map<std::string, std::string>& files) {
        const auto at = files.find(dir.file(name));
        return at == files.end() ? std::string("(none)") : at->second;
      };
      EXPECT_EQ(entry(after), entry(before)) << name << " stays as it was";
    }
    const auto text = [&dir](const std::string& name) {
      return fs::exists(dir.file(name)) ? testutil::read_file(dir.file(name)) : std::string();
    };
    const std::string log =
        text(r.tofile && (r.logoption == 1 || r.logoption == 3) ? "out.txt" : "model.log");
    if (!r.line.empty()) {
      EXPECT_EQ(linecount(log, infolder(r.line, folder)), 1u) << log;
    }
    EXPECT_EQ(has(log, "*** RC="), r.systemrc) << "no error number the system never gave\n" << log;
    if (r.runs) {
      EXPECT_TRUE(has(log, "BARON stand-in: barstatus")) << log;
      EXPECT_EQ(solstatus(dir), "1 2\n2 7") << "BARON's answer read back";
    } else {
      EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
      EXPECT_EQ(solstatus(dir), "1 13\n2 13");
    }
  }
}

// The control file's scratch folder (a line of its own, the model's folder and a slash)
// moved to another folder, so that only the scratch files go there.
void movescratch(const std::string& dir, const std::string& scratch) {
  const std::string ctl = dir + "/model.ctl";
  std::string text = testutil::read_file(ctl);
  const std::string line = "\n" + dir + "/\n";
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, line.size(), "\n" + scratch + "/\n");
  testutil::write_file(ctl, text);
}

// A folder below base whose path is length characters long, made of parts that a file
// system takes.
std::string longfolder(const std::string& base, std::size_t length) {
  std::string path = base;
  while (path.size() < length) {
    const std::size_t part = std::min<std::size_t>(100, length - path.size() - 1);
    path += "/" + std::string(std::max<std::size_t>(part, 1), 'd');
  }
  fs::create_directories(path);
  return path;
}

// Option lines are whole however long the paths in them are: a scratch folder that leaves
// "TimName: ..." and the rest beyond 255 characters, a system folder that does the same to
// the library lines (and leaves the option definition file's name at 255 characters, the
// most the option library takes). BARON reads its result paths and the link its results.
TEST(BaronRun, LongFoldersReachBaronWhole) {
  testutil::tempdir dir;
  barontest::modeldesc d = examplemodel();
  const std::string sysdir = longfolder(dir.file("sys"), 242);
  ASSERT_EQ((sysdir + "/optbaron.def").size(), 255u);
  for (const auto& e : fs::directory_iterator(testutil::source_dir() + "/examples/sysdir"))
    fs::create_symlink(e.path(), sysdir + "/" + e.path().filename().string());
  d.sysdir = sysdir + "/";
  barontest::writemodel(d, dir.path().string());
  const std::string scratch = longfolder(dir.file("scratch"), 242);
  movescratch(dir.path().string(), scratch);
  const auto r = testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                       dir.path().string(), testutil::standinenv());
  EXPECT_EQ(r.exit_code, 0);
  const std::string text = testutil::read_file(scratch + "/mybaron.scr");
  for (const char* name : {"tim", "res", "sum"})
    EXPECT_TRUE(has(text, std::string(": \"") + scratch + "/" + name + ".scr\";\n")) << text;
  EXPECT_TRUE(has(text, "\nzolmlibname: \"" + sysdir + "/libkorvasteps64.so\";\n}\n")) << text;
  const std::string log = testutil::read_file(dir.file("model.log"));
  EXPECT_TRUE(has(log, "BARON stand-in: barstatus 3, model status 4\n")) << log;
  EXPECT_EQ(solstatus(dir), "1 2\n2 7");
}

// Paths that BARON's quoted text cannot carry, and a scratch folder too long for the
// names of the files in it, stop the run before BARON with a line that says why.
TEST(BaronRun, UnusableFoldersAreRefusedBeforeBaron) {
  enum class place { scratch, system };
  struct row {
    std::string folder;  // below the model's folder; empty: a scratch folder of 250
    place where;
    std::string head;  // the line up to the folder
    std::string tail;  // and after it
    const char* why;
  };
  const row rows[] = {
      {"a\"b", place::scratch, "*** Cannot give BARON the path TimName \"",
       "/tim.scr\": it holds a double quote\n", "a double quote"},
      {"a\\b", place::scratch, "*** Cannot give BARON the path TimName \"",
       "/tim.scr\": it holds a backslash\n", "a backslash"},
      {"a\tb", place::scratch, "*** Cannot give BARON the path TimName \"",
       "/tim.scr\": it holds a control character\n", "a control character"},
      {"a\"b", place::system, "*** Cannot give BARON the path of the libraries \"",
       "/\": it holds a double quote\n", "a double quote in the system folder"},
      {"", place::scratch,
       "*** Scratch folder too long for the scratch file names (262 characters, at most 255): \"",
       "/\"\n", "a scratch folder of 250 characters"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    std::string folder = dir.file(r.folder);
    if (r.folder.empty()) {
      folder = longfolder(dir.file("s"), 249);
    } else {
      fs::create_directory(folder);
    }
    modeldesc d = minlp();
    if (r.where == place::system) {
      for (const auto& e : fs::directory_iterator(testutil::source_dir() + "/examples/sysdir"))
        fs::create_symlink(e.path(), folder + "/" + e.path().filename().string());
      d.sysdir = folder + "/";
    }
    barontest::writemodel(d, dir.path().string());
    if (r.where == place::scratch) movescratch(dir.path().string(), folder);
    const auto run = testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                           dir.path().string(), testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0);
    const std::string log = testutil::read_file(dir.file("model.log"));
    // The log cuts its long lines: of the long folder its start shows.
    const std::string line = r.head + folder + r.tail;
    EXPECT_TRUE(has(log, line.substr(0, 200))) << log;
    EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
    EXPECT_FALSE(fs::exists(folder + "/mybaron.scr"));
    EXPECT_FALSE(fs::exists(dir.file("mybaron.scr")));
    EXPECT_EQ(solstatus(dir), "1 13\n2 13");
  }
}

// File names are never cut or empty without a word: a system folder that leaves the option
// definition file's name beyond the 255 characters the option library takes, a file-name
// option of 255 characters or more (an option value holds 255, so it may have been cut) and
// an empty file-name option stop the run before BARON with a line that names the file or the
// option and says why. Nothing of BARON's input file reaches the link's standard output.
TEST(BaronRun, FileNamesThatCannotBeCarriedStopTheRunBeforeBaron) {
  struct row {
    std::size_t sysdir;   // the system folder's length with its closing "/"; 0: the usual
    std::string options;  // "@" stands for a path of 256 characters in the run's folder
    std::string line;     // "@SYS@" stands for the system folder
    const char* why;
  };
  const std::string definition = "*** Cannot read definition file, its name of ";
  const row rows[] = {
      {244, "", definition + "256 characters is longer than the 255 possible: \"@SYS@",
       "a system folder of 244 characters"},
      {255, "", definition + "267 characters is longer than the 255 possible: \"@SYS@",
       "a system folder of 255 characters: the cut name would be the folder"},
      {0, "TimName @\n",
       "*** Option TimName names a file of 255 characters or more, more than an option value "
       "holds (at most 254): \"",
       "a tim file name of 256 characters"},
      {0, "ResName @\n", "*** Option ResName names a file of 255 characters or more",
       "a res file name of 256 characters"},
      {0, "BarName \"\"\n", "*** Option BarName names no file: the file name is empty\n",
       "an empty name of BARON's input file"},
      {0, "TimName \"\"\n", "*** Option TimName names no file: the file name is empty\n",
       "an empty tim file name"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    modeldesc d = examplemodel();
    d.dictionary = barontest::exampledictionary;
    std::string sysdir = d.sysdir;
    if (r.sysdir != 0) {
      sysdir = longfolder(dir.file("sys"), r.sysdir - 1) + "/";
      ASSERT_EQ(sysdir.size(), r.sysdir);
      for (const auto& e : fs::directory_iterator(testutil::source_dir() + "/examples/sysdir"))
        fs::create_symlink(e.path(), sysdir + e.path().filename().string());
      d.sysdir = sysdir;
    }
    std::string longname = dir.file("r");
    longname += std::string(256 - longname.size(), 'n');
    d.options = r.options;
    if (const std::size_t at = d.options.find('@'); at != std::string::npos)
      d.options.replace(at, 1, longname);
    barontest::writemodel(d, dir.path().string());
    const auto run = testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                           dir.path().string(), testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(has(run.out, "VARIABLES")) << "no input file on standard output";
    const std::string log = testutil::read_file(dir.file("model.log"));
    std::string line = r.line;
    if (const std::size_t at = line.find("@SYS@"); at != std::string::npos)
      line.replace(at, 5, sysdir);
    EXPECT_TRUE(has(log, line.substr(0, 200))) << log;  // the log cuts its long lines
    EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
    EXPECT_FALSE(fs::exists(dir.file("mybaron.scr")));
    EXPECT_EQ(solstatus(dir), "1 13\n2 13");
  }
}

// Runs the link under a file-size limit of 16 blocks (8 KiB, or 16 KiB where the shell
// counts in KiB), set in the child only.
testutil::run_result rununderfilelimit(const testutil::tempdir& dir) {
  return testutil::run_program(
      "/bin/sh",
      {"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", testutil::baronlink_path(), "model.ctl"},
      dir.path().string(), testutil::standinenv());
}

// The log names the file that could not be written whole, and BARON never ran.
void expectwritefailurebeforebaron(const testutil::tempdir& dir, const std::string& file) {
  const std::string log = testutil::read_file(dir.file("model.log"));
  EXPECT_TRUE(has(log, "*** Could not write \"" + dir.file(file) + "\": File too large\n")) << log;
  EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
}

// Under a file-size limit the input file cannot be written whole: the run stops before
// BARON with the input file's status, says why, and leaves no cut file behind. The limit
// (16 blocks: 8 KiB, or 16 KiB where the shell counts in KiB) holds the log and the
// solution file; the input file is larger (about 94 KB or 24 KB) and fails in a write
// inside it or, below the writer's 32 KiB buffer, in the final flush when it is closed. An
// input file that is a symbolic link is removed by the run's removal rule: the link goes,
// its target stays.
TEST(BaronRun, AnInputFileThatCannotBeWrittenWholeStopsTheRun) {
  struct row {
    std::int32_t cols;
    const char* why;
    bool link = false;
  };
  const row rows[] = {{3000, "a write while the file is written"},
                      {800, "the final flush when it is closed"},
                      {3000, "a link to a file elsewhere", true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modeldesc d;
    rowdesc all{.type = 1, .rhs = 1};
    for (std::int32_t c = 1; c <= r.cols; ++c) {
      d.cols.push_back({.level = 1});
      all.terms.push_back({c, 1});
    }
    d.rows = {all};
    testutil::tempdir dir;
    barontest::writemodel(d, dir.path().string());
    testutil::tempdir elsewhere;
    if (r.link) {
      testutil::write_file(elsewhere.file("target"), "");
      fs::create_symlink(elsewhere.file("target"), dir.file("mybaron.scr"));
    }
    const auto run = rununderfilelimit(dir);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    expectwritefailurebeforebaron(dir, "mybaron.scr");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("mybaron.scr")))) << "no cut input file";
    EXPECT_EQ(fs::exists(elsewhere.file("target")), r.link) << "a link's target stays";
    EXPECT_FALSE(fs::exists(dir.file("bavemap.scr")));
    EXPECT_EQ(solstatus(dir), "1 6\n2 14");
  }
}

// The same for the hessian file: its code copy keeps every instruction of a convex row
// that folds to a few characters in the input file (x1 times 1, six thousand times), so
// the limit lets the input file through and stops the copy.
TEST(BaronRun, AHessianFileThatCannotBeWrittenWholeStopsTheRun) {
  modeldesc d = examplemodel();
  d.pool = {1};
  for (int k = 0; k < 6000; ++k) d.rows[0].code.push_back(ins(opcode::muli, 1));
  d.dictionary = barontest::exampledictionary;
  d.options = "Hessian 1\nHessCtrlName hess.ctl\ne.equclass 2\n";
  testutil::tempdir dir;
  barontest::writemodel(d, dir.path().string());
  const auto run = rununderfilelimit(dir);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  expectwritefailurebeforebaron(dir, "hessinst.scr");
  EXPECT_FALSE(fs::exists(dir.file("hessinst.scr"))) << "no cut code copy";
  EXPECT_FALSE(fs::exists(dir.file("hess.ctl")));
  EXPECT_EQ(solstatus(dir), "1 6\n2 14");
}

// A file written for BARON that a write fails on is removed only while its name still leads
// to it: a file of the user's, or a link to one, that has come under the name since the file
// was opened stays. The preloaded library fails every write to the file and, once it is
// opened, moves it aside and puts the other in its place (for the root user too).
TEST(BaronRun, AFailedWriteRemovesOnlyTheFileWritten) {
  struct row {
    const char* file;
    const char* options;
    const char* pair;  // the status pair: BARON stopped by the input or hessian file, else run
  };
  constexpr const char* hessian = "Hessian 1\nHessCtrlName hess.ctl\ne.equclass 2\n";
  constexpr row rows[] = {
      {"mybaron.scr", "", "1 6\n2 14"},
      {"hessinst.scr", hessian, "1 6\n2 14"},
      {"hess.ctl", hessian, "1 6\n2 14"},
      {"bavemap.scr", "", "1 2\n2 7"},
  };
  for (const row& r : rows) {
    for (const bool link : {false, true}) {
      SCOPED_TRACE(std::string(r.file) + (link ? ": a link came" : ": a file came"));
      modeldesc d = examplemodel();
      d.dictionary = barontest::exampledictionary;
      d.options = r.options;
      testutil::tempdir dir, elsewhere;
      barontest::writemodel(d, dir.path().string());
      const std::string user = elsewhere.file("user.txt");
      testutil::write_file(user, "the user's own\n");
      std::vector<std::string> env = testutil::standinenv();
      env.insert(env.end(), {testutil::asanoptionswith("verify_asan_link_order=0"),
                             "LD_PRELOAD=" WRITEFAULT_PATH,
                             std::string("WRITEFAULT_NAME=") + r.file, "WRITEFAULT_MODE=write",
                             "WRITEFAULT_PLANT=" + (link ? user : std::string("file"))});
      const auto run = testutil::run_program(testutil::baronlink_path(), {"model.ctl"},
                                             dir.path().string(), env);
      EXPECT_EQ(run.exit_code, 0) << run.out;
      const std::string log = testutil::read_file(dir.file("model.log"));
      EXPECT_TRUE(has(log, "*** Could not write ")) << log;
      const std::string name = dir.file(r.file);
      if (link) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name)) && fs::read_symlink(name) == user)
            << "the link that came stays";
      } else {
        EXPECT_EQ(testutil::read_file(name), "planted\n") << "the file that came stays";
      }
      EXPECT_EQ(testutil::read_file(user), "the user's own\n");
      EXPECT_EQ(solstatus(dir), r.pair) << log;
    }
  }
}

// The hessian control file is rewritten in place, opened after the input file and the code
// copy are written: a named pipe without a reader that has come under its name since the
// names were proved (made by the preloaded library at that open) is never waited on. The
// file's own step says why, and BARON runs.
TEST(BaronRun, APipeThatComesUnderTheHessianControlFileIsNeverWaitedOn) {
  modeldesc d = examplemodel();
  d.dictionary = barontest::exampledictionary;
  d.options = "Hessian 1\nHessCtrlName hess.ctl\ne.equclass 2\n";
  testutil::tempdir dir;
  barontest::writemodel(d, dir.path().string());
  std::vector<std::string> env = testutil::standinenv();
  env.insert(env.end(),
             {testutil::asanoptionswith("verify_asan_link_order=0"), "LD_PRELOAD=" WRITEFAULT_PATH,
              "WRITEFAULT_NAME=hess.ctl", "WRITEFAULT_MODE=fifo"});
  const auto run = testutil::run_program_within(60, testutil::baronlink_path(), {"model.ctl"},
                                                dir.path().string(), env);
  ASSERT_EQ(run.exit_code, 0) << "no wait\n" << run.out;
  const std::string log = testutil::read_file(dir.file("model.log"));
  EXPECT_TRUE(has(log,
                  "*** Cannot open hessian control file \"hess.ctl\"\n"
                  "*** RC=6 No such device or address\n"))
      << log;
  EXPECT_TRUE(fs::is_fifo(dir.file("hess.ctl")));
  EXPECT_EQ(solstatus(dir), "1 2\n2 7") << log;
}

}  // namespace
