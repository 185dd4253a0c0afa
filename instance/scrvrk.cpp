// The data-exchange scratch layout: the writing and reading state machines over the
// data-exchange library's raw records.
#include "instance/scrvrk.h"

#include <algorithm>
#include <cmath>

#include "bindings/dctmdcdef.h"
#include "bindings/vrkdcdef.h"
#include "frame/q5rtnum.h"
#include "frame/q5text.h"
#include "instance/vkdefs.h"
#include "instance/zlmspecs.h"

namespace scrvrk {

namespace {

// Zeros are written as eps; createforreading sets EPS's read value to 0, which turns them back
// into zeros on reading.
constexpr double na = zlmspecs::valna;
constexpr double eps = zlmspecs::valeps;
// Column attributes use codes 1 to 10, and the Jacobian entry of row r uses code 32 + r, so row 4
// is code 36.
constexpr std::int32_t jacbase = 32;  // a column code above it is a Jacobian entry
// The "solve" symbol is written as a set; every other symbol is written as a parameter.
constexpr std::int32_t typeset = 0;
constexpr std::int32_t typeparameter = 1;

// Row, column and solution codes.
enum rowcode : std::int32_t { rtype = 1, rrhs, rlevel, rmarginal, rscale, rmatch, rmargflag };
enum colcode : std::int32_t {
  ctype = 1,
  clower,
  clevel,
  cupper,
  csos,
  cpriority,
  cmarginal,
  cscale,
  cnzcount,
  cmargflag
};
enum solcode : std::int32_t { sstatus = 1, sbasis, slevel, smarginal, sscale };

constexpr std::int32_t binarytype = 1;
constexpr std::int32_t sos1type = 3;
constexpr std::int32_t sos2type = 4;

// The writer leaves out an upper bound equal to this value and readcolumn starts from it, so both
// sides must agree.
double upperdefault(std::int32_t type) { return type == binarytype ? 1.0 : zlmspecs::valpin; }

// The data-exchange format's text of a value that is no number (zlmspecs::isnumber): its
// special class's, an IEEE infinity's by its sign, or "NaN". The format's table holds
// classes 1 to 5 at 0 to 4 (Undf, NA, +Inf, -Inf, Eps), then zero's text and the acronym's.
std::string_view nonumbertext(double v) {
  constexpr int plusinf = 3;  // mapval's classes
  constexpr int minusinf = 4;
  constexpr int acronym = 6;  // also its text's index
  if (std::isnan(v)) return "NaN";
  // Example: +Inf maps to class 3 and table index 2; an acronym keeps index 6, because index 5
  // holds zero's text.
  const int cls = std::isinf(v) ? (v > 0 ? plusinf : minusinf) : zlmspecs::mapval(v);
  return vkdefs::vrkspecialvaluesstr[static_cast<std::size_t>(cls == acronym ? cls : cls - 1)];
}

// The reading operation and what its records are, by the state a record is read in.
struct reader {
  std::string_view op;
  std::string_view record;
};
reader readerin(std::int32_t state) {
  switch (state) {
    case streadrows:
      return {"ReadRow", "row"};
    case streadcolumns:
      return {"ReadColumn", "column"};
    case streadrowsols:
      return {"ReadRowSol", "row"};
    // Any state other than the three listed is reported as a column-solution read.
    default:  // streadcolsols
      return {"ReadColumnSol", "column"};
  }
}

q5rt::sstr num(std::int32_t v) { return q5rt::Q5_Str_i0(v); }

}  // namespace

tscratchvrk::~tscratchvrk() {
  // A message nobody has fetched is printed before the library object is freed.
  if (!msg_.empty()) q5rt::output().writeln(q5rt::concat("*** ", msg_));
  release();
}

void tscratchvrk::release() {
  if (obj_ != nullptr) vrkdcdef::vrkfree(obj_);
}

// ---- messages ----

int tscratchvrk::fail(std::string_view text) {
  // Only the first message is kept, and later failures leave it unchanged; the return value 1 lets
  // callers pass the result straight back.
  if (msg_.empty()) msg_.assign_cut(text);
  return 1;
}

int tscratchvrk::outofcontext(std::string_view op) {
  return fail(q5rt::concat(op, ": Calling out of context"));
}

q5rt::sstr tscratchvrk::getlasterrmsg() {
  q5rt::sstr m = msg_;
  msg_.clear();
  // Fetching a real message moves the handle to stfailed, so every later read or write reports
  // being called out of context.
  if (!m.empty()) state_ = stfailed;
  return m;
}

bool tscratchvrk::vrkerror(std::string_view operation, q5rt::sstr& msg) {
  // Returns false with an empty message when the library has counted no error.
  if (!librarycounts()) {
    msg.clear();
    return false;
  }
  describe(operation, msg);
  return true;
}

bool tscratchvrk::librarycounts() const {
  return obj_ != nullptr && vrkdcdef::vrkerrorcount(obj_) != 0;
}

// The message of the library's last error under the operation's name.
void tscratchvrk::describe(std::string_view operation, q5rt::sstr& msg) {
  const std::int32_t nr = vrkdcdef::vrkgetlasterror(obj_);
  // The library counted an error but holds no error number, so a fixed text is used.
  if (nr == 0) {
    msg = q5rt::concat(operation, ": VrkErrorCount <> 0: No message available");
    return;
  }
  q5rt::sstr text;
  (void)vrkdcdef::vrkerrorstr(obj_, nr, text);
  msg = q5rt::concat(operation, ": ", text);
}

// The closing error check of an operation: 1 with the message set when the library
// counted an error. (The message buffer is made only then: every record ends here.)
int tscratchvrk::check(std::string_view op) {
  if (!librarycounts()) return 0;
  q5rt::sstr m;
  describe(op, m);
  return fail(m.view());
}

// ---- creation ----

const q5rt::sstr& tscratchvrk::createforwriting(std::string_view name, q5rt::sstr& msg) {
  // Returns the stored message as well as copying it into msg; an empty message means the file is
  // open and in state stcreated.
  msg_.clear();
  q5rt::sstr m;
  if (!vrkdcdef::vrkcreate(obj_, m)) {
    fail(q5rt::concat("Could not create VRK object, Msg: ", m));
  } else {
    std::int32_t err = 0;
    (void)vrkdcdef::vrkopenwriteex(obj_, q5rt::sstr::cut(name), q5rt::sstr::cut(producer), 1, err);
    if (err != 0) {
      fail(q5rt::concat("Cannot write VRK to ", name));
    } else {
      vrkdcdef::vrkstoredomainsetsset(obj_, false);
      (void)vrkdcdef::vrkautoconvert(obj_, 0);
      nlnz_ = false;
      // Every head or tail item starts as na, which writeoptions skips, and items 1, 2 and 9 are
      // preset.
      items_.fill(na);
      items_[1] = 13;
      items_[2] = 13;
      items_[9] = 0;
      state_ = stcreated;
      (void)check("CreateForWriting");
    }
  }
  msg = msg_;
  return msg_;
}

const q5rt::sstr& tscratchvrk::createforreading(std::string_view name, q5rt::sstr& msg) {
  msg_.clear();
  q5rt::sstr m;
  if (!vrkdcdef::vrkcreate(obj_, m)) {
    fail(q5rt::concat("Could not create VRK object, Msg: ", m));
  } else {
    std::int32_t err = 0;
    (void)vrkdcdef::vrkopenread(obj_, q5rt::sstr::cut(name), err);
    if (err != 0) {
      fail(q5rt::concat("Cannot open VRK file ", name));
    } else {
      items_.fill(na);
      std::array<double, 5> specials{};
      (void)vrkdcdef::vrkgetspecialvalues(obj_, specials.data());
      // EPS reads as 0 here, which pairs with putalways writing zeros as EPS.
      specials[4] = 0.0;  // EPS reads as 0
      (void)vrkdcdef::vrksetreadspecialvalues(obj_, specials.data());
      std::int32_t nr = 0;
      nconst_ = 0;
      // nconst_ takes what vrksymbolinfox reports for the "scalar" symbol, and stays 0 when that
      // symbol is absent.
      if (vrkdcdef::vrkfindsymbol(obj_, q5rt::sstr::cut("scalar"), nr) != 0 && nr > 0) {
        std::int32_t userinfo = 0;
        q5rt::sstr text;
        (void)vrkdcdef::vrksymbolinfox(obj_, nr, nconst_, userinfo, text);
      }
      nlnz_ = false;
      if (vrkdcdef::vrkfindsymbol(obj_, q5rt::sstr::cut("variable"), nr) != 0 && nr > 0) {
        q5rt::sstr symname;
        std::int32_t dim = 0;
        std::int32_t type = 0;
        (void)vrkdcdef::vrksymbolinfo(obj_, nr, symname, dim, type);
        // A three-key "variable" symbol is what writecolumn writes when nlnz_ is set; the third
        // key tells linear entries from nonlinear ones.
        nlnz_ = dim == 3;
      }
      state_ = stopened;
      (void)check("CreateForReading");
    }
  }
  msg = msg_;
  return msg_;
}

// ---- writing ----

bool tscratchvrk::startwrite(std::string_view name, std::string_view text, int dim, int type) {
  const bool ok = vrkdcdef::vrkdatawriterawstart(obj_, q5rt::sstr::cut(name), q5rt::sstr::cut(text),
                                                 dim, type, 0) != 0;
  // Records whether a symbol is open, so endsymbol never closes a symbol that failed to start.
  symopen_ = ok;
  return ok;
}

void tscratchvrk::endsymbol() {
  if (!symopen_) return;
  symopen_ = false;
  // Every state below stopened counts as a writing state; the others count as reading states.
  if (state_ < stopened) {
    (void)vrkdcdef::vrkdatawritedone(obj_);
  } else {
    (void)vrkdcdef::vrkdatareaddone(obj_);
  }
}

// Writes (key, code) with the value; a zero as EPS.
void tscratchvrk::putalways(int codekey, std::int32_t code, double value) {
  // Key 0 must already hold the row or column number; the value is sent with a single raw write.
  keys_[static_cast<std::size_t>(codekey)] = code;
  values_[0] = value == 0.0 ? eps : value;
  (void)vrkdcdef::vrkdatawriteraw(obj_, keys_.data(), values_.data());
}

int tscratchvrk::writevrkrecord(std::int32_t code, double value, double def) {
  // A value equal to its default is not written; readers start from a fresh record and overwrite
  // only the fields they find.
  if (value != def) putalways(1, code, value);
  return 0;
}

// Example: row 3 with rhs 5 writes (3, rtype) = type and (3, rrhs) = 5; the remaining fields keep
// their defaults.
int tscratchvrk::writerow(const rowrec& r) {
  if (!msg_.empty()) return 1;
  if (state_ == stcreated) {
    startwrite("equation", "Equations", 2, typeparameter);
    state_ = strows;
  } else if (state_ != strows) {
    return outofcontext("WriteRow");
  }
  // nrows_ also bounds the row numbers that writejac and writenlinstr accept.
  keys_[0] = ++nrows_;
  putalways(1, rtype, r.type);
  writevrkrecord(rrhs, r.rhs, 0.0);
  writevrkrecord(rlevel, r.level, 0.0);
  writevrkrecord(rmarginal, r.marginal, 0.0);
  writevrkrecord(rscale, r.scale, 1.0);
  writevrkrecord(rmatch, r.match, 0.0);
  writevrkrecord(rmargflag, r.marginalflag, 0.0);
  return check("WriteRow");
}

int tscratchvrk::writecolumn(const colrec& c) {
  if (!msg_.empty()) return 1;
  if (state_ == strows) {
    endsymbol();
    // Columns may only follow rows; the third key is there only when nonlinear entries are
    // enabled.
    startwrite("variable", "Variables", nlnz_ ? 3 : 2, typeparameter);
  } else if (state_ != stcolumns && state_ != stjacobian) {
    return outofcontext("WriteColumn");
  }
  state_ = stcolumns;
  keys_[0] = ++ncols_;
  // Reset to 1 because a nonlinear Jacobian entry of the previous column may have left it at 2.
  keys_[2] = 1;
  putalways(1, ctype, c.type);
  writevrkrecord(clower, c.lower, 0.0);
  writevrkrecord(clevel, c.level, 0.0);
  writevrkrecord(cupper, c.upper, upperdefault(c.type));
  if (c.type == sos1type || c.type == sos2type) writevrkrecord(csos, c.sosset, 0.0);
  writevrkrecord(cpriority, c.priority, 1.0);
  writevrkrecord(cmarginal, c.marginal, 0.0);
  writevrkrecord(cscale, c.scale, 1.0);
  writevrkrecord(cnzcount, c.nzcount, 0.0);
  writevrkrecord(cmargflag, c.marginalflag, 0.0);
  return check("WriteColumn");
}

int tscratchvrk::writejac(std::int32_t row, double value, bool nonlin) {
  if (!msg_.empty()) return 1;
  if (state_ != stcolumns && state_ != stjacobian) return outofcontext("WriteJac");
  state_ = stjacobian;
  // Accepts only rows already written, so every row must come before any Jacobian entry.
  if (row < 1 || row > nrows_) {
    return fail(q5rt::concat("WriteJac: rownum=", num(row), " outside 1 and ", num(nrows_)));
  }
  if (nonlin && !nlnz_) throw q5rt::exception(nlnzraised);
  keys_[2] = 1 + (nonlin ? 1 : 0);
  // Example: row 4 nonlinear in column 7 writes keys (7, 36, 2).
  putalways(1, jacbase + row, value);
  return check("WriteJac");
}

int tscratchvrk::writedictionary(bindproto::handle dct) {
  if (!msg_.empty()) return 1;
  if (state_ == stcolumns || state_ == stjacobian) {
    endsymbol();
  } else if (state_ != stcreated) {
    return outofcontext("WriteDictionary");
  }
  // The state is set before the null check, so a failed call still ends the columns.
  state_ = stdictionary;
  if (dct == nullptr) return fail("WriteDictionary: Dictionary pointer is nil");
  q5rt::sstr m;
  if (!dctmdcdef::dctgetready(m)) {
    return fail(q5rt::concat("WriteDictionary: Could not load dictionary library. Msg:", m));
  }
  m.clear();
  dctmdcdef::dctwritevrkwithhandle(dct, obj_, m);
  if (!m.empty())
    return fail(q5rt::concat("WriteDictionary: Problems writing dictionary. Msg:", m));
  return check("WriteDictionary");
}

int tscratchvrk::writenlinstr(std::int32_t row, std::int32_t opcode, std::int32_t operand) {
  if (!msg_.empty()) return 1;
  if (state_ == stcolumns || state_ == stjacobian || state_ == stdictionary) {
    endsymbol();
    // Keys are row, position within the row, opcode, and operand + 1; the value is 0.
    startwrite("solve", "NL Instructions", 4, typeset);
    state_ = stinstructions;
  } else if (state_ != stinstructions) {
    return outofcontext("WriteNLInstr");
  }
  if (row < 1 || row > nrows_) {
    return fail(q5rt::concat("WriteNLInstr: rownum=", num(row), " outside 1 and ", num(nrows_)));
  }
  // The position counts up from 1 while the row stays the same; example: rows 5, 5, 6 get
  // positions 1, 2, 1.
  lastpos_ = row == lastrow_ ? lastpos_ + 1 : 1;
  lastrow_ = row;
  keys_[0] = row;
  keys_[1] = lastpos_;
  keys_[2] = opcode;
  keys_[3] = operand + 1;
  values_[0] = 0.0;
  (void)vrkdcdef::vrkdatawriteraw(obj_, keys_.data(), values_.data());
  return check("WriteNLInstr");
}

int tscratchvrk::writeconstpool(double value) {
  if (!msg_.empty()) return 1;
  switch (state_) {
    case stcolumns:
    case stjacobian:
    case stinstructions:
      endsymbol();
      // From stcreated or stdictionary no symbol of this writer is open, so none is closed.
      [[fallthrough]];
    case stcreated:
    case stdictionary:
      startwrite("scalar", "Constant Pool", 1, typeparameter);
      state_ = stconstants;
      break;
    case stconstants:
      break;
    default:
      return fail(q5rt::concat("WriteConstPool: Calling out of context ", num(state_)));
  }
  // Constants are numbered from 1 in the order they are written.
  keys_[0] = ++nconstw_;
  values_[0] = value == 0.0 ? eps : value;
  (void)vrkdcdef::vrkdatawriteraw(obj_, keys_.data(), values_.data());
  return check("WriteConstPool");
}

namespace {

// The caller writes the status first under the row or column key; basis, level, marginal and scale
// follow only when they differ from their defaults.
void putsol(tscratchvrk& v, const solrec& s) {
  (void)v.writevrkrecord(sbasis, s.basis, 0.0);
  (void)v.writevrkrecord(slevel, s.level, 0.0);
  (void)v.writevrkrecord(smarginal, s.marginal, 0.0);
  (void)v.writevrkrecord(sscale, s.scale, 1.0);
}

}  // namespace

int tscratchvrk::writerowsol(const solrec& s) {
  if (!msg_.empty()) return 1;
  if (state_ == stcreated) {
    startwrite("equations", "Equation Solution", 2, typeparameter);
    // Clears item 9's preset 0, so a solution file leaves item 9 out unless puthtrec sets it.
    items_[9] = na;
    state_ = strowsols;
  } else if (state_ != strowsols) {
    return outofcontext("WriteRowSol");
  }
  // Row solutions reuse the row counter, so a solution file must not also contain rows.
  keys_[0] = ++nrows_;
  putalways(1, sstatus, s.status);
  putsol(*this, s);
  return check("WriteRowSol");
}

int tscratchvrk::writecolumnsol(const solrec& s) {
  if (!msg_.empty()) return 1;
  if (state_ == strowsols) {
    endsymbol();
    startwrite("variables", "Variable Solution", 2, typeparameter);
    state_ = stcolsols;
  } else if (state_ != stcolsols) {
    return outofcontext("WriteColumnSol");
  }
  keys_[0] = ++ncols_;
  putalways(1, sstatus, s.status);
  putsol(*this, s);
  return check("WriteColumnSol");
}

int tscratchvrk::puthtrec(std::int32_t index, double value) {
  if (index < 1 || index > htcount) {
    return fail(q5rt::concat("HT Record number ", num(index), " out of 1..", num(htcount)));
  }
  // Items are written only by writedone, and only from stcreated or a solution state.
  items_[static_cast<std::size_t>(index)] = value;
  return 0;
}

void tscratchvrk::writeoptions() {
  startwrite("option", "HTRecord", 1, typeparameter);
  for (std::int32_t i = 1; i <= htcount; ++i) {
    const double v = items_[static_cast<std::size_t>(i)];
    if (v == na) continue;
    keys_[0] = i;
    // Keyed by item number; na items are skipped, and zero is written as EPS.
    values_[0] = v == 0.0 ? eps : v;
    (void)vrkdcdef::vrkdatawriteraw(obj_, keys_.data(), values_.data());
  }
  endsymbol();
}

// Besides the states in which a complete file ends, the states of a file that holds less
// (rows without columns, row solutions without columns, instructions without constants)
// finish it as they stand.
int tscratchvrk::writedone() {
  if (!msg_.empty()) return 1;
  switch (state_) {
    case strowsols:
    case stcolsols:
      endsymbol();
      [[fallthrough]];
    case stcreated:
      // Only solution files and files with nothing yet written get the "option" symbol.
      writeoptions();
      break;
    case strows:
    case stcolumns:
    case stjacobian:
    case stinstructions:
    case stconstants:
      endsymbol();
      break;
    case stdictionary:
      break;
    default:
      return outofcontext("WriteDone");
  }
  state_ = stwritten;
  if (check("WriteDone") != 0) return 1;
  // After the final error check, the library file is closed and the object is freed.
  if (vrkdcdef::vrkclose(obj_) != 0) return fail("WriteDone: VrkClose <> 0");
  release();
  return 0;
}

// ---- reading ----

// Opens a symbol for reading and takes its first record into the buffer.
bool tscratchvrk::openread(std::string_view op, std::string_view name, int dim) {
  std::int32_t nr = 0;
  // Fails with a message when the symbol is missing or has a different number of keys.
  if (vrkdcdef::vrkfindsymbol(obj_, q5rt::sstr::cut(name), nr) == 0 || nr <= 0) {
    fail(q5rt::concat(op, ": Symbol ", name, " not found"));
    return false;
  }
  q5rt::sstr symname;
  std::int32_t symdim = 0;
  std::int32_t type = 0;
  (void)vrkdcdef::vrksymbolinfo(obj_, nr, symname, symdim, type);
  if (symdim != dim) {
    fail(q5rt::concat(op, ": Symbol ", name, " has dimension ", num(symdim), ", expected ",
                      num(dim)));
    return false;
  }
  std::int32_t count = 0;
  // If the raw read fails to start, no symbol is open, next finds no record, and callers see an
  // empty symbol.
  symopen_ = vrkdcdef::vrkdatareadrawstart(obj_, nr, count) != 0;
  (void)next();
  return true;
}

// The next record of the open symbol into the buffer; false when none is left. A record
// fills the keys of the symbol's dimension and its values, all that is read of it; the keys
// read as 0 when none is left.
bool tscratchvrk::next() {
  // The reading loops take dimfirst_ equal to 1 as the start of the next row or column.
  have_ = symopen_ && vrkdcdef::vrkdatareadraw(obj_, keys_.data(), values_.data(), dimfirst_) != 0;
  if (!have_) keys_.fill(0);
  return have_;
}

// An integer field, stored as a double: the buffered value rounded, beyond the 32-bit range
// the nearest end of it (which the loader's range checks refuse). A value that is no number
// reads as no integer at all: false, with a message that names the record, the field and
// the value. (EPS is a number here: it reads as 0.)
bool tscratchvrk::integer(std::string_view field, std::int32_t& out) {
  const double v = values_[0];
  if (zlmspecs::isnumber(v)) {
    // Example: 2.6 reads as 3; NaN in a row's type gives "ReadRow: row 4: type NaN is no integer".
    out = zlmspecs::truncint(std::round(v));
    return true;
  }
  const reader by = readerin(state_);
  fail(q5rt::concat(by.op, ": ", by.record, " ", num(keys_[0]), ": ", field, " ", nonumbertext(v),
                    " is no integer"));
  return false;
}

int tscratchvrk::readrow(rowrec& r) {
  if (!msg_.empty()) return 1;
  if (state_ == stopened) {
    // Only the first call opens the symbol, and the first record must belong to row 1.
    if (!openread("ReadRow", "equation", 2)) return 1;
    if (keys_[0] != 1)
      return fail(q5rt::concat("Row data does not start with row 1 but ", num(keys_[0])));
    state_ = streadrows;
  } else if (state_ != streadrows) {
    return outofcontext("ReadRow");
  }
  // A row's first record is its type.
  if (!have_ || keys_[0] != nrows_ + 1 || keys_[1] != rtype) {
    return fail(q5rt::concat("ReadRow: No type record for row ", num(nrows_ + 1)));
  }
  ++nrows_;
  r = rowrec{};
  if (!integer("type", r.type)) return 1;
  // Takes every record of this row and stops with the next row's type record in the buffer.
  while (next() && dimfirst_ != 1) {
    const double v = values_[0];
    switch (keys_[1]) {
      case rrhs:
        r.rhs = v;
        break;
      case rlevel:
        r.level = v;
        break;
      case rmarginal:
        r.marginal = v;
        break;
      case rscale:
        r.scale = v;
        break;
      case rmatch:
        if (!integer("match", r.match)) return 1;
        break;
      case rmargflag:
        if (!integer("marginal flag", r.marginalflag)) return 1;
        break;
      default:
        return fail(q5rt::concat("ReadRowUnknown VRK row record ", num(keys_[1])));
    }
  }
  return check("ReadRow");
}

int tscratchvrk::readcolumn(colrec& c) {
  if (!msg_.empty()) return 1;
  // Columns can only be read after rows; a Jacobian state returns here for the next column.
  if (state_ == streadrows) {
    endsymbol();
    if (!openread("ReadColumn", "variable", nlnz_ ? 3 : 2)) return 1;
    if (keys_[0] != 1) {
      return fail(q5rt::concat("Column data does not start with column 1 but ", num(keys_[0])));
    }
  } else if (state_ != streadcolumns && state_ != streadjacobian) {
    return outofcontext("ReadColumn");
  }
  state_ = streadcolumns;
  // A column's first record is its type; entries the previous column did not take are
  // another column's.
  if (!have_ || keys_[0] != ncols_ + 1 || keys_[1] != ctype) {
    return fail(q5rt::concat("ReadColumn: No type record for column ", num(ncols_ + 1)));
  }
  ++ncols_;
  c = colrec{};
  if (!integer("type", c.type)) return 1;
  c.upper = upperdefault(c.type);
  // Codes above 32 stay in the buffer for readjac; if column 2's entries are left unread, the next
  // call finds key 2 instead of 3 and fails.
  while (next() && dimfirst_ != 1 && keys_[1] <= jacbase) {
    const double v = values_[0];
    switch (keys_[1]) {
      case clower:
        c.lower = v;
        break;
      case clevel:
        c.level = v;
        break;
      case cupper:
        c.upper = v;
        break;
      case csos:
        if (!integer("SOS set", c.sosset)) return 1;
        break;
      case cpriority:
        c.priority = v;
        break;
      case cmarginal:
        c.marginal = v;
        break;
      case cscale:
        c.scale = v;
        break;
      case cnzcount:
        if (!integer("nonzero count", c.nzcount)) return 1;
        break;
      case cmargflag:
        if (!integer("marginal flag", c.marginalflag)) return 1;
        break;
      default:
        return fail(q5rt::concat("ReadColumnUnknown VRK column record ", num(keys_[1])));
    }
  }
  return check("ReadColumn");
}

int tscratchvrk::readjac(std::int32_t& row, double& value, bool& nonlin) {
  if (!msg_.empty()) return 1;
  if (state_ != streadcolumns && state_ != streadjacobian) return outofcontext("ReadJac");
  state_ = streadjacobian;
  // Returns 1 with no message when the current column has no entry left; this signals the end and
  // is not an error.
  if (!have_ || keys_[0] != ncols_ || keys_[1] <= jacbase) return 1;
  row = keys_[1] - jacbase;
  // An entry is nonlinear only when the file has the third key and that key is 2.
  nonlin = nlnz_ && keys_[2] - 1 != 0;
  value = values_[0];
  (void)next();
  return check("ReadJac");
}

int tscratchvrk::readnlinstr(std::int32_t& row, std::int32_t& opcode, std::int32_t& operand) {
  if (!msg_.empty()) return 1;
  // The column symbol is closed before the state changes, because endsymbol checks the state.
  if (state_ == streadcolumns || state_ == streadjacobian) endsymbol();
  if (state_ == stopened || state_ == streadcolumns || state_ == streadjacobian) {
    state_ = streadinstructions;
    if (!openread("ReadNLInstr", "solve", 4)) return 1;
  } else if (state_ != streadinstructions) {
    return outofcontext("ReadNLInstr");
  }
  // Returns 1 with no message at the end; next leaves key 0 at 0 when no record remains.
  if (!have_ || keys_[0] == 0) return 1;
  row = keys_[0];
  opcode = keys_[2];
  operand = keys_[3] - 1;
  (void)next();
  return check("ReadNLInstr");
}

int tscratchvrk::readconstpool(double& value) {
  if (!msg_.empty()) return 1;
  // Constants can be read only after the instructions.
  if (state_ == streadinstructions) {
    endsymbol();
    state_ = streadconstants;
    if (!openread("ReadConstPool", "scalar", 1)) return 1;
  } else if (state_ != streadconstants) {
    return outofcontext("ReadConstPool");
  }
  if (!have_) return 1;
  value = values_[0];
  (void)next();
  return check("ReadConstPool");
}

int tscratchvrk::readsol(std::string_view op, std::string_view unknown, solrec& s) {
  if (!have_) return fail(q5rt::concat(op, ": No record left"));
  s = solrec{};
  if (!integer("status", s.status)) return 1;
  // Reads fields until the next row or column begins; an unknown code fails with the caller's
  // text.
  while (next() && dimfirst_ != 1) {
    const double v = values_[0];
    switch (keys_[1]) {
      case sbasis:
        if (!integer("basis", s.basis)) return 1;
        break;
      case slevel:
        s.level = v;
        break;
      case smarginal:
        s.marginal = v;
        break;
      case sscale:
        s.scale = v;
        break;
      default:
        return fail(q5rt::concat(unknown, num(keys_[1])));
    }
  }
  return check(op);
}

int tscratchvrk::readrowsol(solrec& s) {
  if (!msg_.empty()) return 1;
  if (state_ == stopened) {
    if (!openread("ReadRowSol", "equations", 2)) return 1;
    if (keys_[0] != 1) {
      return fail(q5rt::concat("Row Solution data does not start with row 1 but ", num(keys_[0])));
    }
    state_ = streadrowsols;
  } else if (state_ != streadrowsols) {
    return outofcontext("ReadRowSol");
  }
  const int rc = readsol("ReadRowSol", "Unknown VRK row solution record ", s);
  // Set once the last row solution has been taken.
  rowsdone_ = !have_;
  return rc;
}

int tscratchvrk::readcolumnsol(solrec& s) {
  if (!msg_.empty()) return 1;
  // Column solutions may start right after opening, when there are no row solutions, or after the
  // row solutions.
  if (state_ == stopened || state_ == streadrowsols) {
    endsymbol();
    if (!openread("ReadColumnSol", "variables", 2)) return 1;
    if (keys_[0] != 1) {
      return fail(
          q5rt::concat("Column Solution data does not start with row 1 but ", num(keys_[0])));
    }
    state_ = streadcolsols;
  } else if (state_ != streadcolsols) {
    return outofcontext("ReadColumnSol");
  }
  return readsol("ReadColumnSol", "ReadColumnSolUnknown VRK column solution record ", s);
}

// The "option" symbol is read once, before any other symbol is open.
void tscratchvrk::loadoptions() {
  optionsread_ = true;
  std::int32_t nr = 0;
  if (vrkdcdef::vrkfindsymbol(obj_, q5rt::sstr::cut("option"), nr) == 0 || nr <= 0) return;
  std::int32_t count = 0;
  if (vrkdcdef::vrkdatareadrawstart(obj_, nr, count) == 0) return;
  // Local buffers leave the shared key and value buffers alone; items outside 1 to htcount are
  // ignored.
  std::array<std::int32_t, 20> keys{};
  std::array<double, 5> values{};
  std::int32_t dimfirst = 0;
  while (vrkdcdef::vrkdatareadraw(obj_, keys.data(), values.data(), dimfirst) != 0) {
    if (keys[0] >= 1 && keys[0] <= htcount) items_[static_cast<std::size_t>(keys[0])] = values[0];
  }
  (void)vrkdcdef::vrkdatareaddone(obj_);
}

int tscratchvrk::gethtrec(std::int32_t index, double& value) {
  if (index < 1 || index > htcount) {
    return fail(q5rt::concat("HT Record number ", num(index), " out of 1..", num(htcount)));
  }
  if (state_ < stopened) return outofcontext("GetHTRec");
  // The options are loaded on first use, and only while no symbol is open.
  if (!optionsread_ && !symopen_ && obj_ != nullptr) loadoptions();
  const double v = items_[static_cast<std::size_t>(index)];
  // Leaves value unchanged when the file does not contain the item.
  if (v != na) value = v;
  return 0;
}

// Reading may end in every state a valid file ends in: rows without columns, row solutions
// without columns and instructions without constants too.
int tscratchvrk::readdone() {
  if (!msg_.empty()) return 1;
  switch (state_) {
    case stopened:
    case streadrows:
    case streadrowsols:
    case streadcolumns:
    case streadcolsols:
    case streadjacobian:
    case streadinstructions:
    case streadconstants:
      endsymbol();
      break;
    case stread:
      break;
    default:
      return outofcontext("ReadDone");
  }
  state_ = stread;
  // A handle whose object is already gone ends at this point with success.
  if (obj_ == nullptr) return 0;
  if (check("ReadDone") != 0) return 1;
  if (vrkdcdef::vrkclose(obj_) != 0) return fail("ReadDone: VrkClose <> 0");
  release();
  return 0;
}

}  // namespace scrvrk
