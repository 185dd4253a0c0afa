// The linear part of the model as MPS (fixed columns, or CPLEX's free dialect) and as
// CPLEX LP text. Nonlinear parts, row types and model types that a format cannot carry
// are left out with a note in the file and in the memo.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "baron/gcutil.h"
#include "baron/gcutil_internal.h"
#include "baron/liutil.h"
#include "frame/strutilx_numbers.h"
#include "instance/ctvproc.h"
#include "instance/gcdata.h"

namespace gcutil {

namespace {

using detail::num;
using gcdata::element;

constexpr std::string_view nonlinearnote =
    "  Cannot handle nonlinear equations, nonlinear part ignored.";
constexpr std::string_view cutnote =
    "  Names longer than 8 characters were cut: distinct names may coincide.";
using zlmspecs::colbin;
using zlmspecs::colint;
using zlmspecs::colsemicont;
using zlmspecs::colsemiint;
using zlmspecs::colsos1;
using zlmspecs::colsos2;
using zlmspecs::rowb;
using zlmspecs::rowc;
using zlmspecs::rowe;
using zlmspecs::rown;
using zlmspecs::rowx;

const gcdata::tmodel& model() { return gcdata::mymodel; }

// Row types that the formats declare: =E=, =G=, =L=, =N=.
bool declared(std::int32_t r) {
  const std::int32_t t = element(model().rowtype, r);
  return t >= rowe && t <= rown;
}

q5rt::sstr modeltypename() {
  const std::size_t t = static_cast<std::size_t>(model().modeltype);
  return q5rt::sstr::cut(t < ctvproc::procnames.size() ? ctvproc::procnames[t]
                                                       : std::string_view{});
}

bool hasrows(std::int32_t type) { return model().equcount[static_cast<std::size_t>(type)] > 0; }
bool hascols(std::int32_t type) { return model().colcount[static_cast<std::size_t>(type)] > 0; }

q5rt::sstr rowtypenote(std::int32_t type) {
  return q5rt::concat("  Cannot handle ", equtypename[static_cast<std::size_t>(type)],
                      " equations");
}

// A note: the memo, and the file's comment mark followed by the note.
void note(q5rt::textfile& f, std::string_view mark, std::string_view text) {
  gcdata::gcmemo(text);
  f.write(mark);
  f.writeln(text);
}

// True when a fixed-column name field cuts some row or column name.
bool namescut() {
  const gcdata::tmodel& m = model();
  if (m.rows > 0 && 1 + strutilx::integerwidth(m.rows) > 8) return true;
  for (std::int32_t c = 1; c <= m.cols; ++c) {
    if (detail::prefix(c).size() + strutilx::integerwidth(c) > 8) return true;
  }
  return false;
}

// The 15 significant digits of a finite a > 0 (trailing zeros kept) and the power of ten of
// the first: the digits of the short number text.
struct digits15 {
  char d[15];
  int e;
};

digits15 sigdigits(double a) {
  char text[32];  // "d.dddddddddddddde+dd"
  const char* const end =
      std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 14).ptr;
  digits15 x{};
  x.d[0] = text[0];
  std::copy_n(text + 2, 14, x.d + 1);
  (void)std::from_chars(text + 18, end, x.e);
  if (text[17] == '-') x.e = -x.e;
  return x;
}

// The text of count digits d times 10^e as the short number text lays it out: plain decimal
// when plain, else mantissa, "E" and exponent; trailing zeros of the fraction left out.
std::string layout(const char* d, int count, int e, bool plain) {
  while (count > 1 && d[count - 1] == '0') --count;
  std::string t;
  if (plain && e >= 0) {  // the integer part: the digits and the zeros after them
    const int whole = std::min(count, e + 1);
    t.append(d, static_cast<std::size_t>(whole))
        .append(static_cast<std::size_t>(e + 1 - whole), '0');
    if (count > e + 1) t.append(".").append(d + e + 1, d + count);
  } else if (plain) {
    t.append("0.")
        .append(static_cast<std::size_t>(-e - 1), '0')
        .append(d, static_cast<std::size_t>(count));
  } else {
    t.append(d, 1);
    if (count > 1) t.append(".").append(d + 1, d + count);
    t.append("E").append(std::to_string(e));
  }
  return t;
}

// The digits x rounded half up to k (1..14) significant digits (the carry may raise the
// power), laid out as the short number text of the rounded value, or in exponent form when
// exponent asks.
std::string roundedtext(const digits15& x, int k, bool exponent) {
  char d[15];
  std::copy_n(x.d, k, d);
  int e = x.e;
  if (x.d[k] >= '5') {
    int i = k - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {
      d[0] = '1';
      ++e;
    }
  }
  return layout(d, k, e, !exponent && strutilx::dbltostr_plain_exponent(e));
}

// The text of a >= 0 for a field of w characters: the short number text when it fits, else
// fewer digits until it does. A number whose integer part alone passes the field takes the
// exponent form (rounding cannot shorten such a part without writing a wrong number), as
// many digits as fit.
std::string fittedtext(double a, std::size_t w) {
  std::string t(strutilx::dbltostr(a).view());
  if (t.size() <= w || a == 0 || !std::isfinite(a)) return t;
  const digits15 x = sigdigits(a);
  const bool integerfits = x.e + 1 <= static_cast<int>(w);
  for (const bool exponent : {false, true}) {
    if (!exponent && !integerfits) continue;
    for (int k = static_cast<int>(w) - 1; t.size() > w && k >= 1; --k)
      t = roundedtext(x, k, exponent);
  }
  return t;
}

}  // namespace

// The text of |value| in 12 characters, 11 beside the sign of a negative value, filled with
// blanks on the left (one digit in exponent form always fits).
q5rt::sstr floattomps(double value) {
  const bool negative = value < 0;
  const std::string text = (negative ? "-" : "") + fittedtext(std::fabs(value), negative ? 11 : 12);
  return q5rt::concat(std::string(12 - std::min<std::size_t>(text.size(), 12), ' '), text);
}

namespace {

// A row or column name.
q5rt::sstr rowname(std::int32_t r) { return q5rt::concat("e", num(r)); }
q5rt::sstr colname(std::int32_t c) { return q5rt::concat(detail::prefix(c), num(c)); }

class mpswriter {
 public:
  mpswriter(q5rt::textfile& f, bool fixed) : f_(f), fixed_(fixed) {}

  void write() {
    gcheader(f_, "*  ");
    notes();
    head();
    rows();
    columns();
    rhs();
    bounds();
    sos();
    cones();
    f_.writeln("ENDATA");
  }

 private:
  void field(std::string_view name) {
    if (name.size() >= 8) {
      f_.write(name.substr(0, 8));
    } else {
      f_.write(name);
      f_.write(std::string_view("        ").substr(0, 8 - name.size()));
    }
  }

  void writerow(char letter, std::string_view name) {
    detail::linebuf line;
    line.add(' ').add(letter);
    if (fixed_) {
      line.add("  ").field(name, 8, true);
    } else {
      line.add(' ').add(name);
    }
    line.writeln(f_);
  }

  void writemarker(std::string_view kind, std::int32_t number) {
    const q5rt::sstr marker = q5rt::concat("MARK", num(number));
    if (fixed_) {
      f_.write("    ");
      field(marker);
      f_.write("  'MARKER'                 '");
    } else {
      f_.write(' ');
      f_.write(marker);
      f_.write(" 'MARKER' '");
    }
    f_.write(kind);
    f_.writeln("'");
  }

  void writecolumn(std::string_view first, std::string_view second, double value) {
    detail::linebuf line;
    if (fixed_) {
      line.add("    ").field(first, 8, true).add("  ").field(second, 8, true).add("  ");
      line.add(floattomps(value).view());
    } else {
      line.add(' ').add(first).add(' ').add(second).add(' ').number(value);
    }
    line.writeln(f_);
  }

  // A bound line; MI, PL and FR lines carry no value.
  void writebound(std::string_view type, std::int32_t c, const double* value) {
    const q5rt::sstr name = colname(c);
    detail::linebuf line;
    line.add(' ').add(type);
    if (fixed_) {
      line.add(" bnd       ");
      if (value == nullptr) {
        line.add(name.view().substr(0, 8));
      } else {
        line.field(name, 8, true).add("  ").add(floattomps(*value).view());
      }
    } else {
      line.add(" bnd ").add(name.view());
      if (value != nullptr) line.add(' ').number(*value);
    }
    line.writeln(f_);
  }

  void notes() {
    const std::int32_t t = model().modeltype;
    if (t != ctvproc::proc_lp && t != ctvproc::proc_mip && t != ctvproc::proc_rmip) {
      const q5rt::sstr text = q5rt::concat("  Cannot handle ", modeltypename());
      gcdata::gcmemo(text);
      f_.writeln("*");
      f_.writeln(q5rt::concat("*", text));
    }
    if (hasrows(rowx)) note(f_, "*", rowtypenote(rowx));
    if (fixed_ && hasrows(rowc)) note(f_, "*", rowtypenote(rowc));
    if (hasrows(rowb)) note(f_, "*", rowtypenote(rowb));
    if (fixed_ && namescut()) note(f_, "*", cutnote);
  }

  void head() {
    if (fixed_) {
      f_.writeln("*");
      f_.writeln("NAME          Convert");
      f_.writeln("*");
      f_.writeln(model().maximize != 0 ? "* original model was maximizing"
                                       : "* original model was minimizing");
      f_.writeln("*");
    } else {
      f_.writeln("*");
      f_.writeln("NAME Convert");
      f_.writeln("OBJSENSE");
      f_.writeln(model().maximize != 0 ? " MAX" : " MIN");
      f_.writeln("OBJNAME");
      f_.writeln(" obj");
    }
  }

  // ROWS: the objective row, then the rows of the types the format declares. The first row
  // written holds the zero entries of the columns that no declared row holds; when the model
  // has columns but no row to declare, the objective row is declared for them. The free
  // dialect's OBJNAME names the objective row, so there it is always declared (empty
  // without an objective variable, rather than a name that no row has).
  void rows() {
    const gcdata::tmodel& m = model();
    f_.writeln("ROWS");
    bool anydeclared = false;
    for (std::int32_t r = 1; r <= m.rows && !anydeclared; ++r) anydeclared = declared(r);
    if (m.objvar != 0 || !fixed_ || (m.cols > 0 && !anydeclared)) {
      writerow('N', "obj");
      firstrow_ = q5rt::sstr::cut("obj");
    }
    for (std::int32_t r = 1; r <= m.rows; ++r) {
      if (!declared(r)) continue;
      writerow(zlmspecs::equctyp[static_cast<std::size_t>(element(m.rowtype, r))], rowname(r));
      if (firstrow_.empty()) firstrow_ = rowname(r);
    }
  }

  // COLUMNS: every column at least once, as readers reject a BOUNDS or SOS line of a column
  // that COLUMNS never names; a column that no declared row holds gets a zero entry.
  void columns() {
    const gcdata::tmodel& m = model();
    f_.writeln("COLUMNS");
    std::int32_t markers = 0;
    bool inrun = false;
    for (std::int32_t c = 1; c <= m.cols; ++c) {
      const std::int32_t t = element(m.coltype, c);
      const bool discrete = (t == colbin || t == colint || t == colsemiint) &&
                            element(m.collower, c) != element(m.colupper, c);
      if (discrete && !inrun) writemarker("INTORG", ++markers);
      if (!discrete && inrun) writemarker("INTEND", markers);
      inrun = discrete;
      const q5rt::sstr name = colname(c);
      bool held = c == m.objvar;
      if (held) writecolumn(name, "obj", fixed_ && m.maximize != 0 ? -1.0 : 1.0);
      for (const zlmspecs::tjacrec* e = element(m.colfirst, c); e != nullptr; e = e->colnext) {
        if (!declared(e->row)) continue;
        writecolumn(name, rowname(e->row), e->jacval);
        held = true;
      }
      if (!held) writecolumn(name, firstrow_, 0.0);
    }
    if (inrun) writemarker("INTEND", markers);
  }

  void rhs() {
    const gcdata::tmodel& m = model();
    f_.writeln("RHS");
    for (std::int32_t r = 1; r <= m.rows; ++r) {
      if (element(m.rowrhs, r) != 0 && declared(r))
        writecolumn("rhs", rowname(r), element(m.rowrhs, r));
      if (element(m.rowfirstinstr, r) != 0) note(f_, "*", nonlinearnote);
    }
  }

  void bounds() {
    const gcdata::tmodel& m = model();
    f_.writeln("BOUNDS");
    for (std::int32_t c = 1; c <= m.cols; ++c) {
      const double lo = element(m.collower, c);
      const double up = element(m.colupper, c);
      const std::int32_t t = element(m.coltype, c);
      const bool semi = t == colsemicont || t == colsemiint;
      if (lo == up && (!semi || lo == 0)) {
        writebound("FX", c, &lo);
        continue;
      }
      if (lo == m.valmin) {
        if (up == m.valpin) {
          writebound("FR", c, nullptr);
          continue;
        }
        writebound("MI", c, nullptr);
      } else if (lo == 0) {
        if (t == colint && up == m.valpin) {
          writebound("LI", c, &lo);
          continue;
        }
      } else {
        writebound("LO", c, &lo);
        // Readers that give an integer column the upper bound 1 by default (GLPK) see
        // +infinity only when a line says so.
        if (t == colint && up == m.valpin) writebound("PL", c, nullptr);
      }
      if (up != m.valpin) writebound(semi && lo > 0 ? "SC" : "UP", c, &up);
    }
  }

  void sos() {
    const gcdata::tmodel& m = model();
    if (!hascols(colsos1) && !hascols(colsos2)) return;
    f_.writeln("SOS");
    std::int32_t member = 0;
    std::int32_t set = -1;
    for (std::int32_t c = 1; c <= m.cols; ++c) {
      const std::int32_t t = element(m.coltype, c);
      if (t != colsos1 && t != colsos2) continue;
      if (element(m.colsosset, c) != set) f_.writeln(t == colsos1 ? " S1" : " S2");
      set = element(m.colsosset, c);
      f_.writeln(q5rt::concat("    ", colname(c), " ", num(++member)));
    }
  }

  void cones() {
    const gcdata::tmodel& m = model();
    if (!hasrows(rowc)) return;
    std::int32_t k = 0;
    for (std::int32_t r = 1; r <= m.rows; ++r) {
      if (element(m.rowtype, r) != rowc) continue;
      std::vector<std::int32_t> heads;
      for (const zlmspecs::tjacrec* e = element(m.rowfirst, r); e != nullptr && heads.size() < 2;
           e = e->rownext) {
        if (e->jacval >= 0) heads.push_back(e->col);
      }
      const q5rt::sstr name = q5rt::concat("K", num(++k));
      f_.write("CSECTION      ");
      f_.write(liutil::padright(name, 21));
      f_.writeln(heads.size() == 2 ? "0 RQUAD" : "0 QUAD");
      for (const std::int32_t c : heads) f_.writeln(q5rt::concat("    ", colname(c)));
      for (const zlmspecs::tjacrec* e = element(m.rowfirst, r); e != nullptr; e = e->rownext) {
        if (e->jacval < 0) f_.writeln(q5rt::concat("    ", colname(e->col)));
      }
    }
  }

  q5rt::textfile& f_;
  bool fixed_;
  q5rt::sstr firstrow_;  // the first row of ROWS
};

class lpwriter {
 public:
  explicit lpwriter(q5rt::textfile& f) : f_(f) {}

  void write() {
    gcheader(f_, "\\  ");
    notes();
    objective();
    rows();
    bounds();
    liutil::liset(f_, 79, 0);
    list(
        "Binaries", [](std::int32_t t) { return t == colbin; }, hascols(colbin));
    list(
        "Generals", [](std::int32_t t) { return t == colint || t == colsemiint; },
        hascols(colint) || hascols(colsemiint));
    list(
        "Semi-Continuous", [](std::int32_t t) { return t == colsemicont || t == colsemiint; },
        hascols(colsemicont) || hascols(colsemiint));
    sos();
    liutil::lilast("");
    liutil::lilast("End");
    liutil::liend();
  }

 private:
  void notes() {
    const std::int32_t t = model().modeltype;
    if (t != ctvproc::proc_lp && t != ctvproc::proc_mip && t != ctvproc::proc_rmip &&
        t != ctvproc::proc_qcp && t != ctvproc::proc_miqcp) {
      const q5rt::sstr text = q5rt::concat("  Cannot handle ", modeltypename());
      gcdata::gcmemo(text);
      f_.writeln("\\");
      f_.writeln(q5rt::concat("\\", text));
    }
    if (hasrows(rown)) note(f_, "\\", rowtypenote(rown));
    if (hasrows(rowx)) note(f_, "\\", rowtypenote(rowx));
    f_.writeln();
  }

  void objective() {
    const gcdata::tmodel& m = model();
    f_.writeln(m.maximize != 0 ? "Maximize" : "Minimize");
    if (m.objvar != 0) {
      f_.writeln(q5rt::concat(" obj: ", colname(m.objvar)));
    } else {
      f_.writeln("\\ the line below will force an error");
      f_.writeln(q5rt::concat(" obj: a_model_of_type_", modeltypename()));
    }
    f_.writeln();
    f_.writeln("Subject To");
  }

  void rows() {
    static constexpr std::array<std::string_view, zlmspecs::rowtype_count> equlp = {
        " = ", " >= ", " <= ", " =N= ", " =X= ", " =C= ", " =B= "};
    const gcdata::tmodel& m = model();
    liutil::liset(f_, 79, 3);
    for (std::int32_t r = 1; r <= m.rows; ++r) {
      liutil::lifirst(q5rt::concat(" ", rowname(r), ":"), 3);
      bool first = true;
      for (const zlmspecs::tjacrec* e = element(m.rowfirst, r); e != nullptr; e = e->rownext) {
        const double a = std::fabs(e->jacval);
        const std::string_view sign = e->jacval < 0 ? " - " : first ? "   " : " + ";
        first = false;
        liutil::linext(
            q5rt::concat(sign, a == 1 ? q5rt::sstr{} : q5rt::concat(strutilx::zlmvaltostr(a), " "),
                         colname(e->col)));
      }
      // A row without terms would not read back: a zero term keeps it a constraint.
      if (first && m.cols > 0) liutil::linext(q5rt::concat("   0 ", colname(1)));
      const std::int32_t t = element(m.rowtype, r);
      const std::string_view op =
          t >= 0 && t < zlmspecs::rowtype_count ? equlp[static_cast<std::size_t>(t)] : " ";
      liutil::lilast(q5rt::concat(op, strutilx::zlmvaltostr(element(m.rowrhs, r))));
      if (element(m.rowfirstinstr, r) != 0) note(f_, "\\", nonlinearnote);
    }
  }

  void bounds() {
    const gcdata::tmodel& m = model();
    liutil::lilast("");
    liutil::lilast("Bounds");
    for (std::int32_t c = 1; c <= m.cols; ++c) {
      const double lo = element(m.collower, c);
      const double up = element(m.colupper, c);
      const q5rt::sstr name = colname(c);
      if (lo == up) {
        f_.writeln(q5rt::concat(" ", name, " = ", strutilx::zlmvaltostr(lo)));
      } else if (lo == m.valmin && up == m.valpin) {
        f_.writeln(q5rt::concat(" ", name, " Free"));
      } else if (lo == 0 && up == m.valpin) {
        if (element(m.coltype, c) == colint) f_.writeln(q5rt::concat(" ", name, " >= 0"));
      } else {
        f_.writeln(q5rt::concat(" ", strutilx::zlmvaltostr(lo), " <= ", name,
                                " <= ", strutilx::zlmvaltostr(up)));
      }
    }
  }

  template <typename Pred>
  void list(std::string_view heading, Pred member, bool present) {
    if (!present) return;
    const gcdata::tmodel& m = model();
    liutil::lilast("");
    liutil::lilast(heading);
    for (std::int32_t c = 1; c <= m.cols; ++c) {
      if (member(element(m.coltype, c))) liutil::linext(q5rt::concat(" ", colname(c)));
    }
    liutil::lilast("");
  }

  void sos() {
    const gcdata::tmodel& m = model();
    if (!hascols(colsos1) && !hascols(colsos2)) return;
    liutil::lilast("");
    liutil::lilast("SOS");
    std::int32_t member = 0;
    std::int32_t set = -1;
    for (std::int32_t c = 1; c <= m.cols; ++c) {
      const std::int32_t t = element(m.coltype, c);
      if (t != colsos1 && t != colsos2) continue;
      ++member;
      if (element(m.colsosset, c) != set) liutil::lifirst(t == colsos1 ? " S1 ::" : " S2 ::", 0);
      set = element(m.colsosset, c);
      liutil::linext(q5rt::concat("  ", colname(c), " : ", num(member)));
    }
    liutil::lilast("");
  }

  q5rt::textfile& f_;
};

}  // namespace

std::int32_t gcwritemps(std::string_view description, std::string_view filename) {
  q5rt::textfile f;
  if (const int rc = open4write(f, filename, description); rc != 0) return rc;
  f.set_iocheck(true);
  mpswriter(f, description != "CplexMPS").write();
  f.close();
  f.check();
  return 0;
}

std::int32_t gcwritelp(std::string_view description, std::string_view filename) {
  q5rt::textfile f;
  if (const int rc = open4write(f, filename, description); rc != 0) return rc;
  f.set_iocheck(true);
  lpwriter(f).write();
  f.close();
  f.check();
  return 0;
}

}  // namespace gcutil
