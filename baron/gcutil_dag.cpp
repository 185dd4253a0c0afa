// The model as a directed acyclic graph in the Vienna DAG text format: variable nodes,
// one sum node per row with its bounds, the rows' linear terms as edges and their
// instruction code as further nodes, and the objective.
#include "baron/dagger.h"
#include "baron/gcutil.h"
#include "baron/gcutil_internal.h"
#include "instance/gcdata.h"

namespace gcutil {

namespace {

using detail::linebuf;
using detail::num;
using gcdata::element;

// The bound text of a row by its type.
void rowbounds(linebuf& line, std::int32_t type, double rhs) {
  switch (type) {
    case zlmspecs::rowe:
      line.number(rhs).add(',').number(rhs);
      return;
    case zlmspecs::rowg:
      line.number(rhs).add(",I");
      return;
    case zlmspecs::rowl:
      line.add("-I,").number(rhs);
      return;
    case zlmspecs::rown:
      line.add("-I,I");
      return;
    default:
      line.add("cannot handle ");
      if (type > 0 && type < zlmspecs::rowtype_count)
        line.add(equtypename[static_cast<std::size_t>(type)].view());
  }
}

// The column's line "<j-1> b [lower,upper]: V j-1".
void columnline(q5rt::textfile& f, std::int32_t j, const gcdata::tmodel& m) {
  const double lo = element(m.collower, j);
  const double up = element(m.colupper, j);
  linebuf line;
  line.add('<').add(std::int64_t{j - 1}).add("> b [");
  if (lo == m.valmin) {
    line.add("-I,");
  } else {
    line.number(lo).add(',');
  }
  if (up == m.valpin) {
    line.add("I]");
  } else {
    line.number(up).add(']');
  }
  line.add(": V ").add(std::int64_t{j - 1}).writeln(f);
}

// The row's sum node k with its bounds, and the line that names it row i - 1.
void rowlines(q5rt::textfile& f, std::int32_t i, std::int32_t k, const gcdata::tmodel& m) {
  linebuf line;
  line.add('<').add(std::int64_t{k}).add("> b [");
  rowbounds(line, element(m.rowtype, i), element(m.rowrhs, i));
  line.add("]: +").writeln(f);
  line.add("<N> c ").add(std::int64_t{i - 1}).add(' ').add(std::int64_t{k}).writeln(f);
}

// The edge lines "<E> k c v" of row i's node k to the columns of its linear terms, then the
// nodes and edges of its instruction code.
void rowterms(q5rt::textfile& f, std::int32_t i, std::int32_t k, std::int32_t& last,
              const gcdata::tmodel& m) {
  for (const zlmspecs::tjacrec* e = element(m.rowfirst, i); e != nullptr; e = e->rownext) {
    if (e->nonlin) continue;
    linebuf line;
    line.add("<E> ").add(std::int64_t{k}).add(' ').add(std::int64_t{e->col - 1}).add(' ');
    line.number(e->jacval).writeln(f);
  }
  dagger::makedag(f, last, element(m.rowfirstinstr, i), element(m.rowlastinstr, i), m.cols - 1,
                  m.instr, m.pool);
}

}  // namespace

std::int32_t gcvienna(std::string_view description, std::string_view filename) {
  q5rt::textfile f;
  if (const int rc = open4write(f, filename, description); rc != 0) return rc;
  f.set_iocheck(true);
  const gcdata::tmodel& m = gcdata::mymodel;
  const std::int32_t n = m.cols;
  f.writeln(q5rt::concat("<N> V ", num(n)));
  for (std::int32_t j = 1; j <= n; ++j) columnline(f, j, m);
  for (std::int32_t i = 1; i <= m.rows; ++i) rowlines(f, i, n + i - 1, m);
  std::int32_t last = n + m.rows - 1;
  for (std::int32_t i = 1; i <= m.rows; ++i) rowterms(f, i, n + i - 1, last, m);
  if (m.objvar != 0) {
    const std::int32_t o = ++last;
    f.writeln(q5rt::concat("<", num(o), "> +"));
    f.writeln(q5rt::concat("<N> c ", num(m.rows), " ", num(o)));
    f.writeln(q5rt::concat("<E> ", num(o), " ", num(m.objvar - 1), " 1"));
    f.writeln(q5rt::concat("<N> M ", num(o), m.maximize != 0 ? " max" : " min"));
  }
  f.close();
  f.check();
  return 0;
}

}  // namespace gcutil
