// Services of the conversion tool: defined variables (free columns that an equality row
// determines through a linear term), the run of the conversion program on the control
// file, and scalar parameters in a data-exchange file.
#include <cmath>
#include <vector>

#include "baron/gcutil.h"
#include "baron/gcutil_internal.h"
#include "baron/liutil.h"
#include "bindings/vrkdcdef.h"
#include "frame/q5process.h"
#include "frame/statlib.h"
#include "instance/gcdata.h"
#include "instance/gdutils.h"
#include "instance/zlmconf.h"

namespace gcutil {

namespace {

using detail::num;

// Named in the status line that convosil writes when the control file cannot be read.
constexpr std::string_view supportaddress = "support@zolm.example";
// The control integer that convosil changes for the conversion run; controlswitch writes this
// value and later puts back the kept one.
constexpr std::int32_t convertcontrolslot = 104;
constexpr std::int32_t convertcontrolvalue = 273;

// Row and column states of the extraction.
constexpr std::int32_t rowother = 0, rowcandidate = 1, rowfree = 2, rowinequality = 3;
// Column states. A defined column holds the negative number of its row instead, and a defined row
// the negative number of its column (see define). Row and column numbers start at 1, so those
// negative values never equal any of these states.
constexpr std::int32_t colignored = 0, colcandidate = 1, colruledout = 2, colfixed = 3;

// Greedy pairing of =E= rows with free columns. run fills the model's defrowlist and defcollist so
// that their first defcount positions hold the paired rows and columns, pair by pair in the same
// order. Rows and columns count from 1; the state and count vectors keep an unused slot 0.
class extraction {
 public:
  // All counts and states start at zero, which is rowother and colignored.
  extraction()
      : m_(gcdata::mymodel),
        a_(static_cast<std::size_t>(m_.rows) + 1),
        b_(static_cast<std::size_t>(m_.rows) + 1),
        rowstate_(static_cast<std::size_t>(m_.rows) + 1),
        colstate_(static_cast<std::size_t>(m_.cols) + 1) {}

  // Slot k of defcollist starts as -(k+1); any slot that no later step fills keeps that negative
  // value. The steps must run in this order: A and B exist only after classifycolumns, select
  // works on them, and fillrest lists what select left.
  void run() {
    m_.defcount = 0;
    m_.defrowlist.resize(static_cast<std::size_t>(m_.rows));
    m_.defcollist.resize(static_cast<std::size_t>(m_.cols));
    for (std::int32_t k = 0; k < m_.cols; ++k) m_.defcollist[static_cast<std::size_t>(k)] = -k - 1;
    classifyrows();
    classifycolumns();
    select();
    fillrest();
  }

 private:
  // An element can define its column only when it is linear and its coefficient exceeds 1e-100 in
  // magnitude.
  static bool usable(const zlmspecs::tjacrec* e) {
    return !e->nonlin && std::fabs(e->jacval) > 1e-100;
  }
  std::int32_t rowtype(std::int32_t r) const { return gcdata::element(m_.rowtype, r); }
  std::int32_t& rowstate(std::int32_t r) { return rowstate_[static_cast<std::size_t>(r)]; }
  std::int32_t& colstate(std::int32_t c) { return colstate_[static_cast<std::size_t>(c)]; }
  std::int32_t& rowat(std::int32_t p) { return m_.defrowlist[static_cast<std::size_t>(p)]; }
  std::int32_t& A(std::int32_t r) { return a_[static_cast<std::size_t>(r)]; }
  std::int32_t& B(std::int32_t r) { return b_[static_cast<std::size_t>(r)]; }

  // Free =N= rows fill defrowlist from its end: with 5 rows and two free ones, they take positions
  // 4 and 3. Rows of every other type, =E= included, start as rowother; classifycolumns lifts =E=
  // rows to candidates.
  void classifyrows() {
    m_.defnrows = 0;
    for (std::int32_t i = 1; i <= m_.rows; ++i) {
      const std::int32_t t = rowtype(i);
      if (t == zlmspecs::rowg || t == zlmspecs::rowl) {
        rowstate(i) = rowinequality;
      } else if (t == zlmspecs::rown) {
        rowstate(i) = rowfree;
        rowat(m_.rows - m_.defnrows - 1) = i;
        ++m_.defnrows;
      } else {
        rowstate(i) = rowother;
      }
    }
  }

  bool equalityrow(const zlmspecs::tjacrec* e) const { return rowtype(e->row) == zlmspecs::rowe; }

  // Fixed columns fill defcollist from its end, as free rows fill defrowlist. A column becomes a
  // candidate only when both bounds are infinite, its type is not below zero, and it has a usable
  // element in an =E= row. Its elements in every row, not only =E= rows, count in A, and the
  // usable ones also in B. Each =E= row met through a candidate is appended once to the candidate
  // positions 0..n_-1.
  void classifycolumns() {
    m_.deffixcols = 0;
    n_ = 0;
    for (std::int32_t j = 1; j <= m_.cols; ++j) {
      const std::size_t k = static_cast<std::size_t>(j) - 1;
      if (m_.collower[k] == m_.colupper[k]) {
        colstate(j) = colfixed;
        m_.defcollist[static_cast<std::size_t>(m_.cols - m_.deffixcols - 1)] = j;
        ++m_.deffixcols;
      } else if (m_.coltype[k] < 0) {
        colstate(j) = colignored;
      } else if (m_.collower[k] != m_.valmin || m_.colupper[k] != m_.valpin) {
        colstate(j) = colruledout;
      } else if (definesome(j)) {
        colstate(j) = colcandidate;
        for (const zlmspecs::tjacrec* e = m_.colfirst[k]; e != nullptr; e = e->colnext) {
          ++A(e->row);
          if (usable(e)) ++B(e->row);
          if (equalityrow(e) && rowstate(e->row) != rowcandidate) {
            rowstate(e->row) = rowcandidate;
            rowat(n_++) = e->row;
          }
        }
      } else {
        colstate(j) = colruledout;
      }
    }
  }

  // The column has a usable element in an =E= row.
  bool definesome(std::int32_t j) const {
    for (const zlmspecs::tjacrec* e = gcdata::element(m_.colfirst, j); e != nullptr;
         e = e->colnext) {
      if (usable(e) && equalityrow(e)) return true;
    }
    return false;
  }

  // Removes a column from the counts of all its rows, so A and B count only columns still open. It
  // is called once per column, when the column is defined or ruled out.
  void release(std::int32_t c) {
    for (const zlmspecs::tjacrec* e = gcdata::element(m_.colfirst, c); e != nullptr;
         e = e->colnext) {
      --A(e->row);
      if (usable(e)) --B(e->row);
    }
  }

  void ruleout(std::int32_t c) {
    colstate(c) = colruledout;
    release(c);
  }

  // The best candidate row; rows without a usable element of a candidate column leave.
  std::int32_t best() {
    // A removal moves the last candidate into position p and shrinks n_, so p is not advanced
    // after it. The fewest candidate elements win, and ties go to fewer usable ones: A 2 with B 2
    // beats A 3 with B 1.
    std::int32_t bestrow = rowat(m_.defcount);
    for (std::int32_t p = m_.defcount; p < n_;) {
      const std::int32_t r = rowat(p);
      if (B(r) == 0) {
        rowstate(r) = rowinequality;
        rowat(p) = rowat(n_ - 1);
        --n_;
        continue;
      }
      if (A(r) < A(bestrow) || (A(r) == A(bestrow) && B(r) < B(bestrow))) bestrow = r;
      ++p;
    }
    return bestrow;
  }

  // Moving row r to position defcount-1 keeps defrowlist aligned with defcollist pair by pair,
  // with the remaining candidates behind them. Release takes the defined column out of the other
  // rows' counts.
  void define(std::int32_t r, std::int32_t c) {
    m_.defcollist[static_cast<std::size_t>(m_.defcount)] = c;
    ++m_.defcount;
    colstate(c) = -r;
    rowstate(r) = -c;
    release(c);
    for (std::int32_t p = m_.defcount - 1; p < n_; ++p) {
      if (rowat(p) == r) {
        std::swap(rowat(p), rowat(m_.defcount - 1));
        break;
      }
    }
  }

  // With one usable candidate element, the row defines that column and every other candidate
  // column in the row is ruled out. With more than one, the first usable column is kept and all
  // other candidate columns of the row are ruled out, so the next pass finds B(r) at 1 and defines
  // the kept one. usablecount is read before the loop because ruling columns out lowers B(r)
  // during it.
  void select() {
    while (m_.defcount < n_) {
      const std::int32_t r = best();
      if (m_.defcount >= n_) break;
      // The scan's first row may have left the candidates: the next pass picks again.
      if (rowstate(r) != rowcandidate) continue;
      const std::int32_t before = m_.defcount;
      const std::int32_t usablecount = B(r);
      bool kept = false;
      for (const zlmspecs::tjacrec* e = gcdata::element(m_.rowfirst, r); e != nullptr;
           e = e->rownext) {
        const std::int32_t c = e->col;
        if (colstate(c) != colcandidate) continue;
        if (usablecount == 1 && usable(e)) {
          define(r, c);
        } else if (usablecount > 1 && usable(e) && !kept) {
          kept = true;
        } else {
          ruleout(c);
        }
      }
      // A pass that neither defines a column nor narrows the row would repeat forever.
      if (m_.defcount == before && usablecount <= 1) break;
    }
  }

  // After the paired rows come those in state rowother or rowinequality, including =E= rows that
  // left the candidates; the free rows are already at the end. After the defined columns come the
  // ruled-out ones; fixed columns are already at the end. Ignored columns and columns still in the
  // candidate state are not listed.
  void fillrest() {
    std::int32_t p = m_.defcount;
    for (std::int32_t i = 1; i <= m_.rows; ++i) {
      if (rowstate(i) == rowother || rowstate(i) == rowinequality) rowat(p++) = i;
    }
    p = m_.defcount;
    for (std::int32_t j = 1; j <= m_.cols; ++j) {
      if (colstate(j) == colruledout) m_.defcollist[static_cast<std::size_t>(p++)] = j;
    }
  }

  // The shared model record, read and written in place.
  gcdata::tmodel& m_;
  std::vector<std::int32_t> a_;  // candidate elements by row
  std::vector<std::int32_t> b_;  // usable candidate elements by row
  std::vector<std::int32_t> rowstate_;
  std::vector<std::int32_t> colstate_;
  std::int32_t n_ = 0;  // candidate rows
};

// Control integer 104 set for the conversion run; the kept value is written back when the
// object ends, whatever happened in between.
class controlswitch {
 public:
  // The control file is rewritten at once, so the conversion program reads the changed value; the
  // write results are not checked.
  controlswitch(gdutils::tcontrolrec& rec, zlmconf::tzlmconf& table) : rec_(rec), table_(table) {
    kept_ = rec_.ints[convertcontrolslot];
    rec_.ints[convertcontrolslot] = convertcontrolvalue;
    (void)gdutils::scwritecontrol(rec_, table_);
  }
  ~controlswitch() {
    rec_.ints[convertcontrolslot] = kept_;
    (void)gdutils::scwritecontrol(rec_, table_);
  }
  // Copying is refused because each copy's destructor would write the kept value back again.
  controlswitch(const controlswitch&) = delete;
  controlswitch& operator=(const controlswitch&) = delete;

 private:
  gdutils::tcontrolrec& rec_;
  zlmconf::tzlmconf& table_;
  std::int32_t kept_ = 0;
};

// The log closed for the child's run and reopened after it, also when the run throws.
class logpause {
 public:
  logpause() { gcdata::gccloselog(); }
  ~logpause() { gcdata::gcopenlog(); }
  logpause(const logpause&) = delete;
  logpause& operator=(const logpause&) = delete;
};

// A scalar record with no keys: the value goes in the first of five value fields and the other
// four are zero. The writer calls' results are not checked.
void scalar(bindproto::handle h, std::string_view name, std::string_view text, double value) {
  (void)vrkdcdef::vrkdatawriterawstart(h, q5rt::sstr::cut(name), q5rt::sstr::cut(text), 0, 1, 0);
  const std::int32_t nokeys[1] = {0};
  const double values[5] = {value, 0, 0, 0, 0};
  (void)vrkdcdef::vrkdatawriteraw(h, nokeys, values);
  (void)vrkdcdef::vrkdatawritedone(h);
}

}  // namespace

// A temporary extraction: its work vectors live only for this call, and the results stay in
// gcdata::mymodel.
void extractdefinedvariables() { extraction().run(); }

// Reads the control file named in the model and looks up the program attached to the solver entry
// "convert". It runs that program with the quoted control file name and the word convert as
// arguments.
std::int32_t convosil(std::string_view description, std::string_view filename) {
  const gcdata::tmodel& m = gcdata::mymodel;
  q5rt::sstr msg;
  zlmconf::tzlmconf table(msg);
  gdutils::tcontrolrec rec;
  rec.strs[0] = m.ctrlfile;
  if (!gdutils::screadcontrol(rec, msg, table)) {
    gcdata::gclogstat(
        q5rt::concat("*** Cannot read control file. Please contact ", supportaddress));
    gcdata::gclogstat(q5rt::concat("*** Msg=", msg));
    return 1;
  }
  const q5rt::sstr program = table.scgetattach2(table.scalgnumber("convert"));
  int started = 1;
  int exitcode = 0;
  {
    // The block closes before the results are checked, so the log is open again and the control
    // integer restored before any status line below. pause is declared last and ends first, so the
    // log reopens before the control file is rewritten.
    const controlswitch control(rec, table);
    const q5rt::sstr text = q5rt::concat(liutil::padright(description, 10), ": ", filename);
    // The announcement and the memo go out while the log is still open; logpause closes it only
    // for the child's run.
    statlib::gclog(q5rt::concat("--- Writing ", text, addanchor(filename)));
    gcdata::addfname(filename);
    gcdata::gcmemo(text);
    const logpause pause;
    started = q5process::q5exec2(program, q5rt::concat("\"", m.ctrlfile, "\" convert"), exitcode);
  }
  if (started != 0) {
    gcdata::gclogstat(q5rt::concat("*** Could not spawn module ", program));
    return 1;
  }
  if (exitcode != 0) {
    gcdata::gclogstat(
        q5rt::concat("*** Conversion program ", program, " ended with exit code ", num(exitcode)));
    return 1;
  }
  return 0;
}

// The integer is written as a double through the same record writer.
void vrkscalari(void* h, std::string_view name, std::string_view text, std::int32_t value) {
  scalar(h, name, text, static_cast<double>(value));
}

void vrkscalarr(void* h, std::string_view name, std::string_view text, double value) {
  scalar(h, name, text, value);
}

}  // namespace gcutil
