// Diagnostic files of a loaded instance: the dump (rows, columns, code, pool, row values,
// trees, algebraic text and derivative trees) and the Jacobian tester (two evaluators
// compared, the matrix file's nonlinear Jacobian values against the reverse sweep).
#include <cmath>
#include <vector>

#include "baron/eval.h"
#include "baron/gcutil.h"
#include "baron/gcutil_internal.h"
#include "baron/liutil.h"
#include "frame/q5text.h"
#include "frame/statlib.h"
#include "frame/strutilx_numbers.h"
#include "funclib/evalnew.h"
#include "instance/gcdata.h"

namespace gcutil {

namespace {

using detail::num;
using gcdata::element;

constexpr std::string_view treeheading = "   Node   Left  Right  OpCode    Addr";
constexpr std::string_view poolnote =
    "*** no derivative trees: the constant pool does not hold the constants the derivative code "
    "reads";
// Relative tolerance for differs: a=1000 and b=1000.00001 give 1e-5/1001, about 1e-8, which is a
// difference; a=0 and b=5e-10 give 5e-10, which is not.
constexpr double tolerance = 1e-9;

const gcdata::tmodel& model() { return gcdata::mymodel; }

// Opens a diagnostic file, announced as what (10 characters): false after the two failure
// lines.
bool opendiagnostic(q5rt::textfile& f, std::string_view name, std::string_view what) {
  f.assign(name);
  f.rewrite();
  // The open's result is read here, before I/O checking is turned on, so a failed rewrite is
  // logged in two lines instead of being raised.
  const int rc = f.ioresult();
  if (rc != 0) {
    gcdata::gclogstat(q5rt::concat("*** Could not write to ", q5rt::trim(what), " ", name));
    gcdata::gclogstat(q5rt::concat("*** RC=", num(rc), " ", q5rt::syserrortext(rc)));
    return false;
  }
  f.set_iocheck(true);
  // The log pads the trimmed label to 9 characters, while the memo below keeps the label exactly
  // as passed (10 characters, such as "Dump      ").
  statlib::gclog(q5rt::concat("--- Writing ", liutil::padright(q5rt::trim(what), 9), ": ", name,
                              addanchor(name)));
  gcdata::addfname(name);
  gcdata::gcmemo(q5rt::concat(what, ": ", name));
  return true;
}

// Sets up the liutil line writer on f before the header, so that later lilast calls in the dump
// write to this file.
void beginfile(q5rt::textfile& f) {
  liutil::liset(f, 255, 3);
  gcheader(f, "");
  f.writeln();
}

// The liutil writer is ended before close, so its last line reaches the file while it is still
// open.
void endfile(q5rt::textfile& f) {
  liutil::liend();
  f.close();
  f.check();
}

// The tree heading and the in-use chain of the node pool.
void treedump(q5rt::textfile& f) {
  f.writeln(treeheading);
  if (model().nodefirst == nullptr) {
    f.writeln("empty");
  } else {
    // Walks the in-use chain from nodefirst, so it shows whatever the last buildtree or cleantree
    // left there.
    dumpnlrec(f, model().nodefirst);
  }
}

void listing(q5rt::textfile& f, std::int32_t first, std::int32_t last) {
  dumpnllisting(f, model().instr, model().pool, first, last);
}

// Follows rownext for a row and colnext for a column, writing each element as ", a(row,col)=value"
// on the current line.
void elements(q5rt::textfile& f, const zlmspecs::tjacrec* e, bool byrow) {
  for (; e != nullptr; e = byrow ? e->rownext : e->colnext) {
    f.write(
        q5rt::concat(", a(", num(e->row), ",", num(e->col), ")=", strutilx::dbltostr(e->jacval)));
  }
}

void rowsection(q5rt::textfile& f) {
  const gcdata::tmodel& m = model();
  f.writeln("Equation Type EquMatch  RHS +");
  for (std::int32_t i = 1; i <= m.rows; ++i) {
    f.write_integer(i, 8);
    f.write_integer(element(m.rowtype, i), 5);
    // elementor yields 0 for a row that rowmatch has no entry for, so an unmatched row prints 0.
    f.write_integer(gcdata::elementor(m.rowmatch, i, 0), 9);
    f.write(q5rt::concat("  RHS=", strutilx::dbltostr(element(m.rowrhs, i))));
    elements(f, element(m.rowfirst, i), true);
    f.writeln();
  }
  f.writeln();
}

void columnsection(q5rt::textfile& f) {
  const gcdata::tmodel& m = model();
  f.writeln("Variable Type  LO,L,UP,PRIOR");
  for (std::int32_t j = 1; j <= m.cols; ++j) {
    f.write_integer(j, 8);
    f.write_integer(element(m.coltype, j), 5);
    f.write(q5rt::concat("  ", strutilx::dbltostr(element(m.collower, j)), ",",
                         sysutils::q5_floattostr(element(m.collevel, j)), ",",
                         sysutils::q5_floattostr(element(m.colupper, j))));
    // The priority is printed only when the option is on and the column is not continuous; the
    // size test keeps element from reading beyond colpriority when it is shorter than the column
    // count.
    if (m.priorityopt != 0 && element(m.coltype, j) != zlmspecs::colcont &&
        static_cast<std::size_t>(j) <= m.colpriority.size()) {
      f.write(q5rt::concat(",", strutilx::dbltostr(element(m.colpriority, j))));
    }
    elements(f, element(m.colfirst, j), false);
    f.writeln();
  }
  f.writeln();
}

void codesection(q5rt::textfile& f) {
  const gcdata::tmodel& m = model();
  f.writeln();
  f.writeln("NLfunc code Dump");
  listing(f, 1, m.instrcount);
  f.writeln();
  f.writeln("NL Constant pool");
  f.writeln();
  for (std::int32_t k = 1; static_cast<std::size_t>(k) <= m.pool.size(); ++k) {
    f.write_integer(k, 4);
    f.writeln(q5rt::concat(" ", strutilx::dbltostr(gcdata::element(m.pool, k))));
  }
  f.writeln();
}

void valuesection(q5rt::textfile& f) {
  const gcdata::tmodel& m = model();
  f.writeln("Equation Values");
  // Shared by all rows, so funeval's error count keeps growing across rows rather than restarting
  // for each one.
  std::int32_t errors = 0;
  for (std::int32_t i = 1; i <= m.rows; ++i) {
    double value = 0;
    // A row without nonlinear code keeps value at 0 and gets only its linear part added.
    if (element(m.rowfirstinstr, i) != 0) {
      q5rt::sstr msg;
      (void)evalnew::funeval(mathnewconvert, element(m.rowfirstinstr, i),
                             element(m.rowlastinstr, i), m.instr, m.pool, m.collevel, value, errors,
                             msg);
    }
    for (const zlmspecs::tjacrec* e = element(m.rowfirst, i); e != nullptr; e = e->rownext) {
      // Nonlinear elements are skipped because funeval already counted them: linear 2*x at x=3
      // plus code that evaluates to 5 prints equ=11.
      if (!e->nonlin) value += e->jacval * element(m.collevel, e->col);
    }
    f.writeln(q5rt::concat("equ[", num(i), "]=", strutilx::dbltostr(value)));
  }
  f.writeln();
}

// The derivative trees of the row's nonlinear elements.
void derivatives(q5rt::textfile& f, std::int32_t i, std::vector<ctvnl::tnlcode>& buffer) {
  const gcdata::tmodel& m = model();
  for (const zlmspecs::tjacrec* e = element(m.rownlfirst, i); e != nullptr; e = e->rownlnext) {
    liutil::lilast("");
    f.writeln(q5rt::concat("Derivative for var ", num(e->col)));
    std::int32_t length = 0;
    // A true result means the derivative code did not fit in the buffer; that element is reported
    // on standard output, not in the dump, and skipped.
    if (diffcode(element(m.rowfirstinstr, i), element(m.rowlastinstr, i), e->col, m.instr, m.pool,
                 buffer, length, static_cast<std::int32_t>(buffer.size()))) {
      q5rt::output().writeln("*** dropped, not enough memory allocated");
      continue;
    }
    // Builds the tree from the derivative code in buffer positions 1..length, not from the model's
    // own instructions.
    node* root = buildtree(1, length, buffer, m.pool);
    treedump(f);
    cleantree(m.nodefirst);
    liutil::lilast("");
    f.writeln(q5rt::concat("After Cleantree for var ", num(e->col)));
    treedump(f);
    liutil::lilast("");
    if (root != nullptr) donlcode(root, 0, "", 0);
    liutil::lilast("");
    // Called once after each tree's dumps and donlcode, before the next buildtree works on the
    // node pool.
    gcdata::frenlrec();
  }
}

void treesection(q5rt::textfile& f, std::int32_t flag) {
  const gcdata::tmodel& m = model();
  // A negative work length counts as 0; the 10000 extra slots give the derivative code room, and
  // the buffer is reused by every row.
  std::vector<ctvnl::tnlcode> buffer(static_cast<std::size_t>(std::max(m.instrworklen, 0)) + 10000);
  // The pool is checked once; if it fails, each row with code gets poolnote instead of its
  // derivative trees.
  const bool poolok = diffpoolok(m.pool);
  f.writeln("Equation Tree Dumps");
  for (std::int32_t i = 1; i <= m.rows; ++i) {
    if (element(m.rowfirstinstr, i) == 0) continue;
    f.writeln(q5rt::concat("Build Tree for equ ", num(i)));
    node* root =
        buildtree(element(m.rowfirstinstr, i), element(m.rowlastinstr, i), m.instr, m.pool);
    treedump(f);
    // With flag 0 the tree is also cleaned and dumped a second time; any other flag skips the
    // cleaning and is passed on to donlcode.
    if (flag == 0) {
      cleantree(m.nodefirst);
      liutil::lilast("");
      f.writeln(q5rt::concat("After Cleantree for equ ", num(i)));
      treedump(f);
    }
    liutil::lilast("");
    if (root != nullptr) donlcode(root, 0, "", flag);
    liutil::lilast("");
    gcdata::frenlrec();
    if (!poolok) {
      f.writeln(poolnote);
      continue;
    }
    derivatives(f, i, buffer);
  }
}

// Adding 1 to |a| makes the test absolute near zero and relative for large values.
bool differs(double a, double b) { return std::fabs(a - b) / (std::fabs(a) + 1) > tolerance; }

class tester {
 public:
  // Negative lengths in the model count as 0; the tester's converter is initialised once, before
  // any row is evaluated.
  explicit tester(q5rt::textfile& f)
      : f_(f),
        tape_(static_cast<std::size_t>(std::max(model().instrworklen, 0))),
        grad_(static_cast<std::size_t>(std::max(model().cols, 0))),
        work_(static_cast<std::size_t>(std::max(model().evalworklen, 0))) {
    ctvnew::mathnewrecinit(mathnewconverttester);
  }

  // Writes every column level, then one block per row; returns how many compared values differed.
  std::int32_t run() {
    const gcdata::tmodel& m = model();
    f_.writeln("Variable Levels");
    for (std::int32_t j = 1; j <= m.cols; ++j) {
      f_.write_integer(j, 8);
      f_.writeln(q5rt::concat("  ", strutilx::dbltostr(element(m.collevel, j))));
    }
    f_.writeln();
    for (std::int32_t i = 1; i <= m.rows; ++i) row(i);
    return count_;
  }

 private:
  void row(std::int32_t i) {
    const gcdata::tmodel& m = model();
    f_.writeln();
    std::int32_t nlin = 0, nnl = 0;
    double slin = 0, snl = 0;
    for (const zlmspecs::tjacrec* e = element(m.rowfirst, i); e != nullptr; e = e->rownext) {
      const double term = e->jacval * element(m.collevel, e->col);
      if (e->nonlin) {
        ++nnl, snl += term;
      } else {
        ++nlin, slin += term;
      }
    }
    f_.writeln(q5rt::concat("Equ ", num(i), " RHS=", strutilx::dbltostr(element(m.rowrhs, i)),
                            " LINVAL(#=", num(nlin), ")=", sysutils::q5_floattostr(slin),
                            " NLVAL(#=", num(nnl), ")=", strutilx::dbltostr(snl)));
    // Rows without nonlinear elements get only the summary line above.
    if (nnl == 0) return;
    const std::int32_t first = element(m.rowfirstinstr, i);
    const std::int32_t last = element(m.rowlastinstr, i);
    f_.writeln();
    f_.writeln("NL Code Dump");
    listing(f_, first, last);
    f_.writeln();
    mathnewconvert.level = 1;
    double u = 0;
    (void)eval::neweval(mathnewconvert, first, last, m.instr, m.pool, m.collevel, work_, u, grad_);
    double w = 0;
    q5rt::sstr msg;
    const int rc = evalnew::gradeval(mathnewconverttester, first, last, m.instr, m.pool, m.collevel,
                                     w, tape_, grad_, errors_, msg);
    f_.write(q5rt::concat("frEval rc=", num(rc), " funcvalnlf=", strutilx::dbltostr(w)));
    // Puts the neweval value next to gradeval's, so a mismatch in the function value is counted as
    // well.
    mark(u, w);
    for (const zlmspecs::tjacrec* e = element(m.rownlfirst, i); e != nullptr; e = e->rownlnext) {
      const double g = element(grad_, e->col);
      f_.write(q5rt::concat("var ", num(e->col), " mirt="));
      q5rt::Q5write_r(f_, e->jacval);
      f_.write(" frEval=");
      q5rt::Q5write_r(f_, g);
      // Compares the Jacobian value stored in the matrix with the gradient entry for the same
      // column.
      mark(e->jacval, g);
    }
    f_.writeln();
    f_.writeln();
    f_.writeln("NLFunc Code Dump");
    listing(f_, first, last);
  }

  // Ends a compared line, marking and counting a difference.
  void mark(double a, double b) {
    if (differs(a, b)) {
      f_.write(" *** ");
      q5rt::Q5write_r(f_, a - b);
      ++count_;
    }
    f_.writeln();
  }

  q5rt::textfile& f_;
  std::vector<double> tape_;
  std::vector<double> grad_;
  std::vector<double> work_;
  // Kept as a member, so gradeval's error count carries over from row to row.
  std::int32_t errors_ = 0;
  std::int32_t count_ = 0;
};

}  // namespace

// Returns 1 only when the file cannot be opened; otherwise writes the sections in a fixed order
// and returns 0.
std::int32_t gcdump(std::string_view filename, std::int32_t flag) {
  q5rt::textfile f;
  if (!opendiagnostic(f, filename, "Dump      ")) return 1;
  beginfile(f);
  rowsection(f);
  columnsection(f);
  codesection(f);
  valuesection(f);
  treesection(f, flag);
  endfile(f);
  return 0;
}

std::int32_t gctester(std::string_view filename) {
  q5rt::textfile f;
  // An open failure returns 0, the same as a run with no differences; the two failure lines are
  // the only sign of it.
  if (!opendiagnostic(f, filename, "Tester    ")) return 0;
  beginfile(f);
  const std::int32_t count = tester(f).run();
  endfile(f);
  if (count > 0) gcdata::gclogstat(q5rt::concat("*** Tester Jacobian Errors = ", num(count)));
  return count;
}

}  // namespace gcutil
