// The conversion writers through the writemodel driver: golden files of small models, the
// LP and MPS files read back against the model record, and the driver's errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "instance/gdutils.h"
#include "instance/zlmconf.h"
#include "support/baronmodel.h"
#include "support/golden.h"
#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

// Every writemodel fixture sits in its own folder under convert/, holding model.ctl, model.mat and
// model.cod and, for golden runs, the expected.<ext> files.
std::string fixture(const std::string& name) {
  return testutil::source_dir() + "/tests/e2e/fixtures/convert/" + name;
}

// A copy of a fixture model in a fresh folder.
struct workdir {
  // Each workdir owns its own temporary folder, so runs in one test never see another test's
  // output or log files.
  testutil::tempdir dir;
  // Copies only the three model files; fs::copy with default options throws if a source file is
  // missing, so a fixture without all three fails here rather than in the run.
  explicit workdir(const std::string& model) {
    for (const char* f : {"model.ctl", "model.mat", "model.cod"}) {
      fs::copy(fs::path(fixture(model)) / f, dir.path() / f);
    }
  }
  // The writer's output name is relative to the work folder, because the driver runs with that
  // folder as its current directory; the log and status files named by model.ctl land there too.
  testutil::run_result run(const std::string& writer, const std::string& out) const {
    return testutil::run_program(WRITEMODEL_PATH, {"model.ctl", writer, out}, dir.path().string());
  }
  std::string read(const std::string& name) const { return testutil::read_file(dir.file(name)); }
};

// The first line where two texts differ, for a readable failure.
std::string firstdifference(const std::string& a, const std::string& b) {
  // Compares line by line and stops at the first line number where the lines differ or one text
  // runs out before the other; "same lines" comes back only when both end together.
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ea = !std::getline(sa, la);
    const bool eb = !std::getline(sb, lb);
    if (ea && eb) return "same lines";
    if (ea || eb || la != lb)
      return "line " + std::to_string(n) + ":\n  got:  " + la + "\n  want: " + lb;
  }
}

// The extension picks both the output file name and the golden file expected.<ext> in the fixture
// folder, so writers sharing a model need distinct extensions, as mps and freemps do.
void golden(const std::string& model, const std::string& writer, const std::string& ext) {
  SCOPED_TRACE(model + " " + writer);
  workdir w(model);
  const testutil::run_result r = w.run(writer, "out." + ext);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string got = w.read("out." + ext);
  const std::string file = fixture(model) + "/expected." + ext;
  // In update mode the golden file in the source tree is overwritten before it is read, so the
  // comparison below always passes and the changed file must be reviewed by hand.
  if (testutil::updategolden()) testutil::write_file(file, got);
  const std::string want = testutil::read_file(file);
  EXPECT_EQ(got, want) << firstdifference(got, want);
}

// Every model goes through the three file writers, dump runs on two of them and tester on the
// nonlinear one only, and dag runs on all three.
TEST(Writemodel, GoldenFiles) {
  for (const char* model : {"linear", "mixed", "nonlinear"}) {
    golden(model, "mps", "mps");
    golden(model, "freemps", "fmps");
    golden(model, "lp", "lp");
  }
  golden("linear", "dump", "dump");
  golden("nonlinear", "dump", "dump");
  golden("nonlinear", "tester", "tester");
  for (const char* model : {"linear", "mixed", "nonlinear"}) golden(model, "dag", "dag");
}

// The control file lines are overwritten by position, so this test depends on the fixture's line
// layout; a change to the control file format shifts these line numbers.
TEST(Writemodel, DagOfTheSmallestModel) {
  workdir w("linear");
  // One continuous column in [0, +inf), one row x <= 5, no objective variable.
  testutil::write_file(w.dir.file("model.mat"),
                       "3E300 4E300 1E300 2E300 5E300 1E301\n2 5 0 0\n1 0 0 3E300 0 0 0\n1 1 0\n");
  std::string ctl = w.read("model.ctl");
  const auto replaceline = [&ctl](int n, std::string_view text) {
    testutil::set_line(ctl, n, text);
  };
  replaceline(3, "1 0 0 0 0 0 0 1 0 0 0 0");
  replaceline(4, "1 0 0 0 0 0 0 0");
  replaceline(5, "1 0");
  replaceline(6, "1 0 0 0 0 0 0 0 0 0");
  replaceline(7, "0 0 0 0 0 0 0");
  replaceline(15, "0 0");
  testutil::write_file(w.dir.file("model.ctl"), ctl);
  const testutil::run_result r = w.run("dag", "out.dag");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The whole dag text is compared exactly, so any change to the dag format or numbering shows up
  // here.
  EXPECT_EQ(w.read("out.dag"),
            "<N> V 1\n<0> b [0,I]: V 0\n<1> b [-I,5]: +\n<N> c 0 1\n<E> 1 0 1\n");
}

// The planted fixture differs from nonlinear in one Jacobian value; the marked line shows mirt
// 0.75 against frEval 0.707106781186547, and the number after the marker is their difference,
// 0.0428932188134525.
TEST(Writemodel, TesterMarksAPlantedJacobianValue) {
  workdir good("nonlinear");
  testutil::run_result r = good.run("tester", "out.tst");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Jacobian differences: 0\n");
  EXPECT_EQ(good.read("out.tst").find(" *** "), std::string::npos);
  EXPECT_EQ(good.read("model.log").find("Tester Jacobian Errors"), std::string::npos);

  // r is reused; the difference count goes to standard output, while the marked line goes into the
  // tester file and the error count into both the log and the status file.
  workdir bad("plantedjacobian");
  r = bad.run("tester", "out.tst");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Jacobian differences: 1\n");
  EXPECT_NE(bad.read("out.tst").find("var 3 mirt= 7.50000000000000E-0001 frEval= "
                                     "7.07106781186547E-0001 ***  4.28932188134525E-0002\n"),
            std::string::npos);
  EXPECT_NE(bad.read("model.log").find("*** Tester Jacobian Errors = 1\n"), std::string::npos);
  EXPECT_NE(bad.read("model.sta").find("*** Tester Jacobian Errors = 1"), std::string::npos);
}

// The dump writer checks the constant pool before it writes derivative trees; with the pool entry
// changed it must still write the expression and then a note in place of every derivative.
TEST(Writemodel, DumpWithoutTheDerivativeConstants) {
  workdir w("nonlinear");
  // Pool entry 10 no longer holds 1/ln 10.
  std::string cod = w.read("model.cod");
  // Only the first occurrence is replaced; 19 is the length of this literal, so the two must
  // change together.
  const std::size_t at = cod.find("0.43429448190325176");
  ASSERT_NE(at, std::string::npos);
  cod.replace(at, 19, "0.5");
  testutil::write_file(w.dir.file("model.cod"), cod);
  ASSERT_EQ(w.run("dump", "out.dump").exit_code, 0);
  const std::string dump = w.read("out.dump");
  EXPECT_EQ(dump.find("Derivative for var"), std::string::npos);
  EXPECT_NE(
      dump.find("x1*log(x2) + sqr(x3)\n*** no derivative trees: the constant pool does not hold"),
      std::string::npos)
      << dump;
}

// nodir does not exist, so both writers fail to open their output; both runs share one folder and
// one log, which therefore holds both messages, each followed by its RC=2 line.
TEST(Writemodel, DiagnosticFileThatCannotBeOpened) {
  workdir w("nonlinear");
  for (const char* writer : {"dump", "tester"}) {
    SCOPED_TRACE(writer);
    (void)w.run(writer, "nodir/out");
  }
  const std::string log = w.read("model.log");
  EXPECT_NE(log.find("*** Could not write to Dump nodir/out\n*** RC=2 "), std::string::npos) << log;
  EXPECT_NE(log.find("*** Could not write to Tester nodir/out\n*** RC=2 "), std::string::npos)
      << log;
}

// Each row must make the driver exit with 1; the text is searched anywhere in the output, not only
// at its start.
TEST(Writemodel, CommandLineAndLoadErrors) {
  workdir w("linear");
  const struct {
    std::vector<std::string> args;
    std::string start;
    const char* why;
  } rows[] = {
      {{"model.ctl", "mps"}, "usage: writemodel", "an argument missing"},
      {{"model.ctl", "nosuch", "out"},
       "*** writemodel: unknown writer \"nosuch\"\nusage: writemodel",
       "an unknown writer"},
      {{"missing.ctl", "mps", "out"},
       "*** Could not load control file \"missing.ctl\"",
       "no control file"},
      {{"model.ctl", "mps", "nodir/out.mps"},
       "*** writemodel: mps failed, rc=2",
       "the file cannot be opened"},
  };
  // All rows run in the same work folder; no row writes an output file that a later row depends
  // on.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    const testutil::run_result got =
        testutil::run_program(WRITEMODEL_PATH, r.args, w.dir.path().string());
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_NE(got.out.find(r.start), std::string::npos) << got.out;
  }
}

// A writer name it does not know leaves the run's log and status file as they were: no
// audit line of its own, no load.
TEST(Writemodel, AnUnknownWriterTouchesNoFile) {
  // A successful run first creates the log and status file, so the unknown-writer run has
  // something it could change; both must stay byte for byte the same and no output file may
  // appear.
  workdir w("linear");
  ASSERT_EQ(w.run("mps", "out.mps").exit_code, 0);
  const std::string sta = w.read("model.sta");
  const std::string log = w.read("model.log");
  EXPECT_EQ(w.run("nosuch", "out.x").exit_code, 1);
  EXPECT_EQ(w.read("model.sta"), sta);
  EXPECT_EQ(w.read("model.log"), log);
  EXPECT_FALSE(fs::exists(w.dir.file("out.x")));
}

// ---- reading the files back ----

constexpr double inf = 1e300;

// One model as a written file describes it, keyed by the row and column names the writers use, so
// files and the model record can be compared map against map.
struct readmodel {
  std::map<std::string, char> sense;                           // row: E G L N
  std::map<std::pair<std::string, std::string>, double> coef;  // (row, column)
  std::map<std::string, double> rhs;
  std::map<std::string, std::pair<double, double>> bounds;  // columns with a bound line
  // Columns without a bound line get the default [0, inf), so a reader's model and the record
  // compare over the same set of columns.
  std::map<std::string, std::pair<double, double>> fullbounds(
      const std::vector<std::string>& cols) const {
    std::map<std::string, std::pair<double, double>> b;
    for (const std::string& c : cols)
      b[c] = bounds.count(c) != 0 ? bounds.at(c) : std::pair{0.0, inf};
    return b;
  }
};

// Splits on any run of white space; fixed MPS columns work only while no name contains a blank.
std::vector<std::string> words(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> w;
  for (std::string t; s >> t;) w.push_back(t);
  return w;
}

// Both infinity spellings map to the same 1e300 used by recordof for the model's infinities; any
// other text goes to strtod, which gives 0 for a word that is no number.
double number(const std::string& t) {
  if (t == "+Inf" || t == "Inf") return inf;
  if (t == "-Inf") return -inf;
  return std::strtod(t.c_str(), nullptr);
}

// A line not starting with a blank opens a section and its first word names it; comment lines
// starting with * and empty lines are skipped.
readmodel readmps(const std::string& text) {
  readmodel m;
  std::istringstream in(text);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '*') continue;
    if (line[0] != ' ') {
      section = words(line)[0];
      continue;
    }
    const std::vector<std::string> w = words(line);
    // ROWS lines give the sense letter then the row; COLUMNS lines give column, row, value, and
    // only the first row and value of a line are taken; integer MARKER lines are skipped.
    if (section == "ROWS") {
      m.sense[w[1]] = w[0][0];
    } else if (section == "COLUMNS" && w[1] != "'MARKER'") {
      m.coef[{w[1], w[0]}] = number(w[2]);
    } else if (section == "RHS") {
      m.rhs[w[1]] = number(w[2]);
    } else if (section == "BOUNDS") {
      // try_emplace starts a column at [0, inf) on its first bound line and keeps it after, so
      // bound lines combine: LO 2 then UP 7 gives (2, 7), and MI changes only the lower bound.
      auto [it, fresh] = m.bounds.try_emplace(w[2], std::pair{0.0, inf});
      auto& b = it->second;
      const std::string& t = w[0];
      if (t == "FX") b = {number(w[3]), number(w[3])};
      if (t == "FR") b = {-inf, inf};
      if (t == "MI") b.first = -inf;
      if (t == "LO" || t == "LI") b.first = number(w[3]);
      if (t == "UP" || t == "SC") b.second = number(w[3]);
      if (t == "PL") b.second = inf;
      (void)fresh;
    }
  }
  return m;
}

// Rows in Subject To may span several lines; continuation lines are appended to the pending
// statement, which is parsed when a new labelled row starting with " e" or a section header
// arrives.
readmodel readlp(const std::string& text) {
  readmodel m;
  std::istringstream in(text);
  std::string section;
  std::string statement;
  // Each term is an optional sign, an optional number and a column name, and the name closes the
  // term: " e2: x1 + 2 x2 <= 4" gives (e2,x1)=1, (e2,x2)=2, sense L and right-hand side 4.
  const auto row = [&m](const std::string& s) {
    std::vector<std::string> w = words(s);
    const std::string name = w[0].substr(0, w[0].size() - 1);
    double sign = 1;
    double value = 1;
    for (std::size_t k = 1; k < w.size(); ++k) {
      const std::string& t = w[k];
      if (t.find_first_of("=<>") != std::string::npos) break;
      if (t == "+" || t == "-") {
        sign = t == "-" ? -1 : 1;
      } else if (std::isdigit(static_cast<unsigned char>(t[0])) != 0) {
        value = number(t);
      } else {
        m.coef[{name, t}] = sign * value;
        sign = 1, value = 1;
      }
    }
    const std::string& op = w[w.size() - 2];
    m.sense[name] = op == "=" ? 'E' : op == ">=" ? 'G' : op == "<=" ? 'L' : 'N';
    // A zero right-hand side is not stored, matching recordof, which stores only nonzero values.
    if (number(w.back()) != 0) m.rhs[name] = number(w.back());
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '\\') continue;
    if (line[0] != ' ') {
      // A section header closes the last statement of the section before it.
      if (!statement.empty()) row(statement), statement.clear();
      section = line;
      continue;
    }
    if (section == "Subject To") {
      if (line.find(':') != std::string::npos && line.rfind(" e", 0) == 0 && !statement.empty()) {
        row(statement), statement.clear();
      }
      // Continuation lines start with a blank, so the concatenation keeps the words apart.
      statement += line;
    } else if (section == "Bounds") {
      // Bound lines are told apart by word count: "x Free", "x = v", "x >= v" and "lo <= x <= up".
      const std::vector<std::string> w = words(line);
      if (w.size() == 2) m.bounds[w[0]] = {-inf, inf};  // x Free
      if (w.size() == 3 && w[1] == "=") m.bounds[w[0]] = {number(w[2]), number(w[2])};
      if (w.size() == 3 && w[1] == ">=") m.bounds[w[0]] = {number(w[2]), inf};
      if (w.size() == 5) m.bounds[w[2]] = {number(w[0]), number(w[4])};  // lo <= x <= up
    }
  }
  // The last row has no header after it, so it is parsed here.
  if (!statement.empty()) row(statement);
  return m;
}

// The model record of a fixture, as the writers see it.
readmodel recordof(const std::string& model, std::vector<std::string>& cols, bool lp, bool fixed) {
  workdir w(model);
  const fs::path here = fs::current_path();
  // The control file names its files relative to the model folder, so the load runs there and the
  // old directory is restored afterwards.
  fs::current_path(w.dir.path());
  // The model is global state; resetting it before and after the load keeps other tests and later
  // calls from seeing this fixture.
  testutil::freshmodel();
  q5rt::sstr msg;
  EXPECT_TRUE(gcload::loadcontrol("model.ctl", msg));
  (void)gcload::loaddata();
  fs::current_path(here);
  const gcdata::tmodel& m = gcdata::mymodel;
  readmodel r;
  // The model's own infinity values become the 1e300 used by number(), so bounds from files and
  // from the record compare equal.
  const auto value = [&](double v) { return v == m.valpin ? inf : v == m.valmin ? -inf : v; };
  for (std::int32_t i = 1; i <= m.rows; ++i) {
    const std::int32_t t = gcdata::element(m.rowtype, i);
    const std::string name = "e" + std::to_string(i);
    // MPS files leave out rows whose type is above 3, so the expected record does too; the LP
    // reader keeps them.
    if (t > 3 && !lp) continue;
    r.sense[name] = "EGLN"[t];
    if (gcdata::element(m.rowrhs, i) != 0) r.rhs[name] = gcdata::element(m.rowrhs, i);
  }
  static const char* prefix[] = {"x", "b", "i", "s1s", "s2s", "sc", "si"};
  for (std::int32_t j = 1; j <= m.cols; ++j) {
    const std::size_t k = static_cast<std::size_t>(j) - 1;
    // Names follow the writers' convention of type prefix plus column number: column 3 of type 2
    // is "i3".
    const std::string name = prefix[m.coltype[k]] + std::to_string(j);
    cols.push_back(name);
    r.bounds[name] = {value(m.collower[k]), value(m.colupper[k])};
    // Each column's Jacobian entries form a linked list through colnext, starting at colfirst.
    for (const zlmspecs::tjacrec* e = m.colfirst[k]; e != nullptr; e = e->colnext) {
      if (lp || gcdata::element(m.rowtype, e->row) <= 3)
        r.coef[{"e" + std::to_string(e->row), name}] = e->jacval;
    }
    // Outside LP the objective variable gets coefficient 1 in row obj; only the fixed MPS writer
    // negates it for a maximizing model, giving -1.
    if (j == m.objvar && !lp) r.coef[{"obj", name}] = fixed && m.maximize != 0 ? -1 : 1;
  }
  if (m.objvar != 0 && !lp) r.sense["obj"] = 'N';
  testutil::freshmodel();
  return r;
}

// Both maps must hold the same keys; values may differ by 1e-9 relative to the larger of 1 and
// |v|, so the 1e300 infinities pass with a tolerance of 1e291.
void samevalues(const std::map<std::pair<std::string, std::string>, double>& a,
                const std::map<std::pair<std::string, std::string>, double>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [k, v] : a) {
    SCOPED_TRACE(k.first + " " + k.second);
    ASSERT_EQ(b.count(k), 1u);
    EXPECT_NEAR(b.at(k), v, 1e-9 * std::max(1.0, std::fabs(v)));
  }
}

// The right-hand sides and bounds are moved into pair-keyed maps so samevalues can compare them
// too; bounds get "lo" and "up" keys.
TEST(Writemodel, FilesReadBackAsTheRecord) {
  for (const char* model : {"linear", "mixed", "nonlinear"}) {
    for (const char* writer : {"mps", "freemps", "lp"}) {
      SCOPED_TRACE(std::string(model) + " " + writer);
      const bool lp = std::string(writer) == "lp";
      std::vector<std::string> cols;
      const readmodel want = recordof(model, cols, lp, std::string(writer) == "mps");
      workdir w(model);
      ASSERT_EQ(w.run(writer, "out").exit_code, 0);
      readmodel got = lp ? readlp(w.read("out")) : readmps(w.read("out"));
      samevalues(want.coef, got.coef);
      EXPECT_EQ(got.sense, want.sense);
      std::map<std::pair<std::string, std::string>, double> r1, r2;
      for (const auto& [k, v] : want.rhs) r1[{k, ""}] = v;
      for (const auto& [k, v] : got.rhs) r2[{k, ""}] = v;
      samevalues(r1, r2);
      std::map<std::pair<std::string, std::string>, double> b1, b2;
      for (const auto& [k, v] : want.bounds) b1[{k, "lo"}] = v.first, b1[{k, "up"}] = v.second;
      // The file's bounds are filled out over the record's column names, so a column without a
      // bound line must have [0, inf) in the record.
      for (const auto& [k, v] : got.fullbounds(cols))
        b2[{k, "lo"}] = v.first, b2[{k, "up"}] = v.second;
      samevalues(b1, b2);
    }
  }
}

// The MPS writer drops the nonlinear part of the model; it must say so as comment lines in the
// file and as a note in the status file.
TEST(Writemodel, NotesGoToTheFileAndTheStatusFile) {
  workdir w("nonlinear");
  ASSERT_EQ(w.run("mps", "out.mps").exit_code, 0);
  const std::string mps = w.read("out.mps");
  EXPECT_NE(mps.find("*\n*  Cannot handle NLP\n"), std::string::npos);
  EXPECT_NE(mps.find("*  Cannot handle nonlinear equations, nonlinear part ignored.\n"),
            std::string::npos);
  const std::string sta = w.read("model.sta");
  EXPECT_NE(sta.find("  Cannot handle nonlinear equations, nonlinear part ignored."),
            std::string::npos)
      << sta;
  EXPECT_NE(w.read("model.log").find("--- Writing MPS       : out.mps"), std::string::npos);
}

}  // namespace

namespace {

// The fixture's control file with a solver "CONVERT" whose program is exe.
void addconverter(const workdir& w, const std::string& exe) {
  // The counts line changes from "15 1 1" to "15 2 1"; 8 is the length of the searched text
  // including both line breaks.
  std::string ctl = w.read("model.ctl");
  ctl.replace(ctl.find("\n15 1 1\n"), 8, "\n15 2 1\n");
  // 10 is the length of "\nbaronexe\n", so the CONVERT entry and its two file lines start on the
  // line after baronexe.
  const std::size_t at = ctl.find("\nbaronexe\n") + 10;
  ctl.insert(at, "CONVERT 3 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\nconvertscript\n" + exe + "\n");
  testutil::write_file(w.dir.file("model.ctl"), ctl);
}

// Returns the n-th line counted from 1; n of 0 gives an empty string.
std::string line(const std::string& text, int n) {
  std::istringstream in(text);
  std::string l;
  for (int k = 0; k < n; ++k) std::getline(in, l);
  return l;
}

// The control file's values: equal records mean the same control file.
std::string controlvalues(const std::string& text) {
  // Two control files give the same string when they parse to the same values, even if the texts
  // differ; std::to_string prints reals with six decimals, so reals differing only below 1e-6
  // compare equal.
  gdutils::tcontrolrec rec;
  q5rt::sstr msg, tablemsg;
  zlmconf::tzlmconf table(tablemsg);
  EXPECT_TRUE(gdutils::parse(text, "model.ctl", rec, msg, table)) << std::string_view(msg);
  std::string s;
  for (const std::int32_t v : rec.ints) s += std::to_string(v) + " ";
  for (const double v : rec.reals) s += std::to_string(v) + " ";
  for (const q5rt::sstr& v : rec.strs) s += std::string(v.view()) + "|";
  for (std::int32_t k = 1; k <= table.getnumalgs(); ++k)
    s += std::string(table.scgetattach2(k).view()) + "|";
  return s;
}

const std::string standinconvert() { return testutil::binary_dir() + "/standins/bin/convert"; }

TEST(Writemodel, ConversionRunSeesTheRewrittenControlFile) {
  workdir w("linear");
  addconverter(w, standinconvert());
  const std::string before = w.read("model.ctl");
  const testutil::run_result r = w.run("convert", "out.gms");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(w.read("convert.args"), "model.ctl\nconvert\n");
  const std::string during = w.read("convert.ctl");
  EXPECT_EQ(line(during, 16), "0 0 0 0 273") << "control integer 104 during the run";
  const std::string after = w.read("model.ctl");
  EXPECT_EQ(line(after, 16), "0 0 0 0 0");
  EXPECT_EQ(controlvalues(after), controlvalues(before)) << "the control file is back as it was";
  std::string expected = after;
  expected.replace(expected.find("\n0 0 0 0 0\n"), 11, "\n0 0 0 0 273\n");
  EXPECT_EQ(during, expected) << "only control integer 104 differs during the run";
  const std::string log = w.read("model.log");
  EXPECT_NE(log.find("--- Writing Converted : out.gms\n"), std::string::npos) << log;
  EXPECT_NE(w.read("model.sta").find("Converted : out.gms"), std::string::npos);
}

TEST(Writemodel, ConversionRunFailures) {
  const struct {
    std::string exe;
    const char* exitcode;
    std::string message;
    const char* why;
  } rows[] = {
      {standinconvert(), "3", " ended with exit code 3", "the program fails"},
      {"/nonexistent/convert", "0", "*** Could not spawn module /nonexistent/convert",
       "the program is missing"},
  };
  // Each row gets a fresh workdir, so the first row's control file cannot affect the second.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    workdir w("linear");
    addconverter(w, r.exe);
    const std::string before = w.read("model.ctl");
    ::setenv("CONVERT_STANDIN_EXIT", r.exitcode, 1);
    const testutil::run_result got = w.run("convert", "out.gms");
    ::unsetenv("CONVERT_STANDIN_EXIT");
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_NE(w.read("model.log").find(r.message), std::string::npos) << w.read("model.log");
    EXPECT_EQ(controlvalues(w.read("model.ctl")), controlvalues(before))
        << "the control file is restored";
  }
}

// With "-" as output name the result is compared on standard output.
TEST(Writemodel, DefinedVariablesOfTheLinearModel) {
  workdir w("linear");
  const testutil::run_result r = w.run("defvars", "-");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // e1 and e4 are =E= rows with the free columns x2 and x4; x5 is fixed; e5 is =N=.
  EXPECT_EQ(r.out, "defcount 2 defnrows 1 deffixcols 1\nrows 1 4 2 3 5\ncols 2 4 1 3 6 5\n");
}

}  // namespace
