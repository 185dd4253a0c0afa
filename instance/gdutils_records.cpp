// Records of the instruction-code and matrix files. The binary writers pick the shortest
// coded form of each field (a coded constant, the narrowest integer width); the readers
// undo it in the same order and refuse codes that no writer produces.
#include "instance/gdutils_records.h"

#include <algorithm>

#include "frame/q5rt.h"
#include "frame/strutilx_numbers.h"
#include "instance/gdutils_vrk.h"

namespace gdutils {

namespace {

// Special values of the handle by position.
constexpr std::size_t pin = 2;
// Indexes into h.specials: newhandle stores valund, valna, valpin, valmin there in that order, so
// pin (2) picks valpin and min (3) picks valmin.
constexpr std::size_t min = 3;

// Width code of an integer: 0 a byte (-128..127), 1 16-bit (128..32767), 2 32-bit (all
// others, negative ones below -128 too: never a cut value).
constexpr int widthof(std::int32_t v) {
  if (v >= -128 && v <= 127) return 0;
  if (v >= 128 && v <= 32767) return 1;
  // A code covers a range only if both writer and reader use it. For example, 200 gets code 1 and
  // -129 gets code 2, taking four bytes.
  return 2;
}

// The operand's size tag: a byte up to 126, 16-bit from 127 to 32766, else 32-bit.
constexpr int operandtag(std::int32_t v) {
  // The bounds stop one below widthof's, so 127 gets tag 1 and is written in two bytes where
  // widthof would give one.
  if (v >= -128 && v <= 126) return 0;
  if (v >= 127 && v <= 32766) return 1;
  return 2;
}

void wrwidth(tmodfile& h, int width, std::int32_t v) {
  // Any code other than 0 or 1 writes 32 bits. rdwidth reads the same way, so the readers reject a
  // code of 3 before they call it.
  switch (width) {
    case 0:
      return wri8(h, v);
    case 1:
      return wri16(h, v);
    default:
      return wri32(h, v);
  }
}

std::int32_t rdwidth(tmodfile& h, int width) {
  switch (width) {
    case 0:
      return rdi8(h);
    case 1:
      return rdi16(h);
    default:
      return rdi32(h);
  }
}

// "unknown <what> <code>": a code that no writer produces.
bool failcode(tmodfile& h, std::string_view what, int code) {
  // fail sets the handle's message only on the first failure and returns false, so the reader
  // returns false with the earliest error.
  return fail(h, q5rt::concat("unknown ", what, " ", strutilx::inttostrw(code, 0)));
}

// The code of 0, 1 and -1 (0, 1, 2), else 3: a double follows. Exact comparisons: -0.0
// is 0, a NaN is stored as a double.
constexpr int unitcode(double v) {
  // -0.0 compares equal to 0.0, so it gets code 0 and reads back as +0.0. A NaN fails every
  // comparison and reaches code 3.
  if (v == 0.0) return 0;
  if (v == 1.0) return 1;
  if (v == -1.0) return 2;
  return 3;
}
// Code 0 and every other code give 0.0. Code 3 never reaches here, because rdvalue reads a double
// for it instead.
constexpr double unitvalue(int code) { return code == 1 ? 1.0 : code == 2 ? -1.0 : 0.0; }

double rdvalue(tmodfile& h, int code) { return code == 3 ? rdr8(h) : unitvalue(code); }

bool ok(const tmodfile& h) { return !h.failed; }

// A text record's fields are listed once (rowfields, colfields, datfields) and moved by
// one of these: textout writes each field, textin reads it; eol ends a line.
struct textout {
  tmodfile& h;
  void operator()(std::int32_t v) const { wrtxint(h, v); }
  void operator()(double v) const { wrtxreal(h, v); }
  // A bool is written as 1 or 0, and textin reads any nonzero integer back as true.
  void operator()(bool v) const { wrtxint(h, v ? 1 : 0); }
  void eol() const { wrtxeol(h); }
};
struct textin {
  tmodfile& h;
  void operator()(std::int32_t& v) const { v = rdtxint(h); }
  void operator()(double& v) const { v = rdtxreal(h); }
  void operator()(bool& v) const { v = rdtxint(h) != 0; }
  void eol() const { rdtxeol(h); }
};

// Row: type, rhs, marginal flag and level, then marginal, count, scale and match as the
// handle's flags ask.
template <typename Row, typename Io>
void rowfields(const tmodfile& h, Row& r, const Io& io) {
  // Writer and reader share this list, so the field order and the handle's flags must be the same
  // on both sides. The flags are not in the file.
  io(r.type), io(r.rhs), io(r.marginalflag), io(r.level);
  if (h.duals) io(r.marginal);
  if (h.nzcount) io(r.nzcount);
  if (h.scalevalues) io(r.scale);
  if (h.matches) io(r.match);
  io.eol();
}

// Column: count, bounds and level, marginal flag, type and SOS set, then marginal and
// scale as the flags ask; a discrete column's priority on a line of its own.
template <typename Col, typename Io>
void colfields(const tmodfile& h, Col& c, const Io& io) {
  io(c.nzcount), io(c.lower), io(c.level), io(c.upper), io(c.marginalflag), io(c.type);
  io(c.sosset);
  if (h.duals) io(c.marginal);
  if (h.scalevalues) io(c.scale);
  io.eol();
  // The reader reads c.type earlier on the same pass, so it knows whether the priority line
  // follows.
  if (h.priority && c.type != 0) io(c.priority), io.eol();
}

// Jacobian entry: row, value and nonlinear flag.
template <typename Dat, typename Io>
void datfields(Dat& e, const Io& io) {
  io(e.row), io(e.value), io(e.nonlin), io.eol();
}

}  // namespace

// ---- instruction-code file ----

void wrcodhead(tmodfile& h) {
  // A binary code file has no head. The text head is a single line that rdcodhead skips without
  // checking it.
  if (h.istext()) wrtxline(h, codhead);
}

bool rdcodhead(tmodfile& h) {
  if (h.istext()) rdtxeol(h);
  return ok(h);
}

void wrcodrec(tmodfile& h, std::uint8_t opcode, std::int32_t operand) {
  if (h.istext()) {
    wrtxint(h, opcode);
    wrtxint(h, operand);
    return wrtxeol(h);
  }
  // Opcode byte, tag byte, then the operand in the tag's width. For example, operand 300 gets tag
  // 1 and takes 4 bytes in all.
  const int tag = operandtag(operand);
  wri8(h, opcode);
  wri8(h, tag);
  wrwidth(h, tag, operand);
}

bool rdcodrec(tmodfile& h, std::int32_t& opcode, std::int32_t& operand) {
  if (h.layout == vrklayout) return vrk::rdcodrec(h, opcode, operand);
  if (h.istext()) {
    opcode = rdtxint(h);
    operand = rdtxint(h);
    rdtxeol(h);
    return ok(h);
  }
  opcode = rdu8(h);
  const int tag = rdu8(h);
  // A rejected tag leaves the operand at 0 instead of the caller's old value.
  operand = 0;
  if (tag > 2) return failcode(h, "instruction size tag", tag);
  operand = rdwidth(h, tag);
  return ok(h);
}

void wrcodreloc(tmodfile& h) {
  if (h.istext()) wrtxline(h, codreloc);
}

bool rdcodreloc(tmodfile& h) {
  if (h.istext()) rdtxeol(h);
  return ok(h);
}

namespace {

void wrcodentry(tmodfile& h, std::int64_t entry) {
  if (h.istext()) {
    wrtxint(h, entry);
    return wrtxeol(h);
  }
  // A variable's entry is its negated number and a position's entry is the position itself, both
  // in this one format; rdcodrepos reads either kind.
  wri32(h, static_cast<std::int32_t>(entry));
}

}  // namespace

void wrcodrevar(tmodfile& h, std::int32_t variable) { wrcodentry(h, -std::int64_t{variable}); }

void wrcodrepos(tmodfile& h, std::int32_t position) { wrcodentry(h, position); }

bool rdcodrepos(tmodfile& h, std::int32_t& entry) {
  if (h.layout == vrklayout) return ok(h);  // no relocation table
  if (h.istext()) {
    entry = rdtxint(h);
    rdtxeol(h);
  } else {
    entry = rdi32(h);
  }
  return ok(h);
}

void wrcodpool(tmodfile& h, std::int32_t count) {
  if (h.istext()) {
    // rdcodpool reads only the codpool line and the count, not this 0 or its line. The 0 is in
    // wrcodentry's format, so it has to be read before rdcodpool, through rdcodrepos.
    wrtxline(h, "0");
    wrtxline(h, codpool);
    wrtxint(h, count);
    return wrtxeol(h);
  }
  wri32(h, 0);
  wri32(h, count);
}

bool rdcodpool(tmodfile& h, std::int32_t& count) {
  if (h.layout == vrklayout) return vrk::rdcodpool(h, count);
  if (h.istext()) {
    rdtxeol(h);
    count = rdtxint(h);
    rdtxeol(h);
  } else {
    count = rdi32(h);
  }
  return ok(h);
}

void wrcodconst(tmodfile& h, double value) {
  if (h.istext()) {
    wrtxreal(h, value);
    return wrtxeol(h);
  }
  wrr8(h, value);
}

bool rdcodconst(tmodfile& h, double& value) {
  if (h.layout == vrklayout) return vrk::rdcodconst(h, value);
  if (h.istext()) {
    value = rdtxreal(h);
    rdtxeol(h);
  } else {
    value = rdr8(h);
  }
  return ok(h);
}

// ---- matrix file ----

// The head: +infinity, -infinity, undefined, NA, eps and the acronym base.
void wrmathead(tmodfile& h) {
  if (h.layout == vrklayout) return;  // no head
  // The head order differs from the specials order. The reader discards all six values and keeps
  // its own handle's specials.
  const double head[] = {h.specials[2], h.specials[3], h.specials[0],
                         h.specials[1], h.specials[4], h.specials[5]};
  for (const double v : head) {
    if (h.istext()) {
      wrtxreal(h, v);
    } else {
      wrr8(h, v);
    }
  }
  if (h.istext()) wrtxeol(h);
}

bool rdmathead(tmodfile& h) {
  if (h.layout == vrklayout) return ok(h);
  if (h.istext()) {
    rdtxeol(h);
  } else {
    for (int i = 0; i < 6; ++i) (void)rdr8(h);
  }
  return ok(h);
}

void wrmatrow(tmodfile& h, const matrow& r) {
  if (h.layout == vrklayout) return vrk::wrmatrow(h, r);
  if (h.istext()) return rowfields(h, r, textout{h});
  Q5_ASSERT(r.type >= 0 && r.type <= 7, "row type outside 0..7");
  const int rhscode = unitcode(r.rhs);
  const bool haslevel = r.level != 0.0;
  const bool hasscale = h.scalevalues && r.scale != 1.0;
  // Bits 0-1 hold the low type bits, bit 2 the marginal flag, bits 3-4 the rhs code, bit 5 a
  // level, bit 6 a scale and bit 7 type bit 2. For example, type 6 with rhs 1.0 and the flag set
  // gives 2|128|8|4 = 142.
  int tag = (r.type & 3) | ((r.type >> 2) << 7) | (rhscode << 3);
  if (r.marginalflag == 1) tag |= 4;
  if (haslevel) tag |= 32;
  if (hasscale) tag |= 64;
  wri8(h, tag);
  if (rhscode == 3) wrr8(h, r.rhs);
  if (haslevel) wrr8(h, r.level);
  // The marginal is written only with its flag; without the flag the reader leaves the field as
  // matrow{} set it.
  if (h.duals && r.marginalflag == 1) wrr8(h, r.marginal);
  if (hasscale) wrr8(h, r.scale);
  // The second tag byte exists only when one of these flags is set, and rdrowbinary tests the same
  // two flags before reading it.
  if (!h.nzcount && !h.matches) return;
  // Width code 0 means no count is written, either because counts are off or the count is 0 or
  // below. Otherwise the code is widthof+1: for example, 200 gives 2 and is written as 16 bits.
  const int countwidth = !h.nzcount || r.nzcount <= 0 ? 0 : widthof(r.nzcount) + 1;
  // Every negative match reads back as -1. Code 2 is never written.
  const int matchcode = !h.matches || r.match == 0 ? 0 : r.match < 0 ? 1 : 3;
  wri8(h, countwidth | (matchcode << 2));
  if (countwidth > 0) wrwidth(h, countwidth - 1, r.nzcount);
  if (matchcode == 3) wri32(h, r.match);
}

namespace {

// The binary records.
bool rdrowbinary(tmodfile& h, matrow& r) {
  const int tag = rdu8(h);
  // Reverses the tag: for 142, type = 2 + 4*1 = 6, flag = 1 and rhs code = 1.
  r.type = (tag & 3) + 4 * (tag >> 7);
  r.marginalflag = (tag >> 2) & 1;
  r.rhs = rdvalue(h, (tag >> 3) & 3);
  if ((tag & 32) != 0) r.level = rdr8(h);
  if (h.duals && r.marginalflag == 1) r.marginal = rdr8(h);
  if ((tag & 64) != 0) r.scale = rdr8(h);
  if (!h.nzcount && !h.matches) return ok(h);
  const int tag2 = rdu8(h);
  const int countwidth = tag2 & 3;
  const int matchcode = (tag2 >> 2) & 3;
  if (matchcode == 2) return failcode(h, "row match code", matchcode);
  if (countwidth > 0) r.nzcount = rdwidth(h, countwidth - 1);
  if (matchcode == 1) r.match = -1;
  if (matchcode == 3) r.match = rdi32(h);
  return ok(h);
}

bool rdcolbinary(tmodfile& h, matcol& c) {
  const int b1 = rdu8(h);
  const int b2 = rdu8(h);
  c.type = rdi8(h);
  // Byte 1 holds the relation in bits 0-1, the count width in bits 2-3 and the lower code in bits
  // 4-6. Byte 2 holds the upper code in bits 0-2, the SOS width in bits 3-4, a level in bit 5 and
  // the marginal flag in bit 6.
  const int relation = b1 & 3;
  const int countwidth = (b1 >> 2) & 3;
  const int lowercode = (b1 >> 4) & 7;
  const int uppercode = b2 & 7;
  const int soswidth = (b2 >> 3) & 3;
  if (relation == 3) return failcode(h, "column level relation", relation);
  if (countwidth == 3) return failcode(h, "column count width", countwidth);
  if (lowercode == 5 || lowercode == 6) return failcode(h, "column lower-bound code", lowercode);
  if (uppercode > 4) return failcode(h, "column upper-bound code", uppercode);
  if (soswidth == 3) return failcode(h, "column SOS-set width", soswidth);
  c.marginalflag = (b2 >> 6) & 1;
  c.nzcount = rdwidth(h, countwidth);
  // The doubles arrive in the order the writer puts them: lower, level, upper. Lower code 4 means
  // "equal to upper", so it is resolved only after the upper bound is known.
  if (lowercode == 7) {
    c.lower = rdr8(h);
  } else if (lowercode == 3) {
    c.lower = h.specials[min];
  } else {
    c.lower = unitvalue(lowercode);
  }
  const double level = (b2 & 32) != 0 ? rdr8(h) : 0.0;
  c.upper = uppercode == 4 ? rdr8(h) : uppercode == 3 ? h.specials[pin] : unitvalue(uppercode);
  if (lowercode == 4) c.lower = c.upper;
  c.level = relation == 1 ? c.lower : relation == 2 ? c.upper : level;
  c.sosset = rdwidth(h, soswidth);
  // Priority comes before the marginal here, while the text layout puts the marginal first. Each
  // reader must follow its own writer's order.
  if (h.priority && c.type != 0) c.priority = rdr8(h);
  if (h.duals && c.marginalflag == 1) c.marginal = rdr8(h);
  if (!h.scalevalues) return ok(h);
  const int scalecode = rdu8(h);
  if (scalecode > 1) return failcode(h, "column scale code", scalecode);
  if (scalecode == 1) c.scale = rdr8(h);
  return ok(h);
}

bool rddatbinary(tmodfile& h, matdat& e) {
  // Bits 0-1 hold the row width, bits 2-3 the value code and bit 4 the nonlinear flag. For
  // example, row 5 with value -1.0, nonlinear, gives 8|16 = 24 followed by one byte, so two bytes
  // in all.
  const int tag = rdu8(h);
  const int width = tag & 3;
  if (width == 3) return failcode(h, "entry row width", width);
  e.nonlin = (tag & 16) != 0;
  e.row = rdwidth(h, width);
  e.value = rdvalue(h, (tag >> 2) & 3);
  return ok(h);
}

}  // namespace

bool rdmatrow(tmodfile& h, matrow& r) {
  if (h.layout == vrklayout) return vrk::rdmatrow(h, r);
  // Fields a record leaves out keep matrow{}'s values, not those of the previous row.
  r = matrow{};
  if (h.istext()) {
    rowfields(h, r, textin{h});
    return ok(h);
  }
  return rdrowbinary(h, r);
}

void wrmatcol(tmodfile& h, const matcol& c) {
  if (h.layout == vrklayout) return vrk::wrmatcol(h, c);
  if (h.istext()) return colfields(h, c, textout{h});
  Q5_ASSERT(c.type >= -128 && c.type <= 127, "column type outside a byte");
  // When the level equals both bounds, relation 1 wins. The reader then copies the level from the
  // lower bound, which for a fixed column equals the upper one.
  const int relation = c.level == c.lower ? 1 : c.level == c.upper ? 2 : 0;
  const bool haslevel = relation == 0 && c.level != 0.0;
  const int countwidth = widthof(c.nzcount);
  const int soswidth = widthof(c.sosset);
  int lowercode = unitcode(c.lower);
  // For lower = upper = 5.0, lowercode is 4 and uppercode is 4, so only the upper 5.0 is written.
  // Equality only counts when the lower bound is not 0, 1, -1 or valmin.
  if (lowercode == 3) lowercode = c.lower == h.specials[min] ? 3 : c.lower == c.upper ? 4 : 7;
  int uppercode = unitcode(c.upper);
  if (uppercode == 3) uppercode = c.upper == h.specials[pin] ? 3 : 4;
  wri8(h, relation | (countwidth << 2) | (lowercode << 4));
  wri8(h, uppercode | (soswidth << 3) | (haslevel ? 32 : 0) | (c.marginalflag == 1 ? 64 : 0));
  wri8(h, c.type);
  wrwidth(h, countwidth, c.nzcount);
  if (lowercode == 7) wrr8(h, c.lower);
  if (haslevel) wrr8(h, c.level);
  if (uppercode == 4) wrr8(h, c.upper);
  wrwidth(h, soswidth, c.sosset);
  if (h.priority && c.type != 0) wrr8(h, c.priority);
  if (h.duals && c.marginalflag == 1) wrr8(h, c.marginal);
  if (!h.scalevalues) return;
  // The scale code byte is 0 for 1.0; otherwise 1 followed by the double.
  if (c.scale == 1.0) return wri8(h, 0);
  wri8(h, 1);
  wrr8(h, c.scale);
}

bool rdmatcol(tmodfile& h, matcol& c) {
  if (h.layout == vrklayout) return vrk::rdmatcol(h, c);
  c = matcol{};
  if (h.istext()) {
    colfields(h, c, textin{h});
    // The binary reader gets the same effect by never reading a marginal without its flag.
    if (c.marginalflag == 0) c.marginal = 0.0;  // a marginal only with its flag
    return ok(h);
  }
  return rdcolbinary(h, c);
}

void wrmatdat(tmodfile& h, const matdat& e) {
  if (h.layout == vrklayout) return vrk::wrmatdat(h, e);
  if (h.istext()) return datfields(e, textout{h});
  // Negative rows below -128 take the 32-bit width.
  const int width = widthof(e.row);
  const int code = unitcode(e.value);
  wri8(h, width | (code << 2) | (e.nonlin ? 16 : 0));
  wrwidth(h, width, e.row);
  if (code == 3) wrr8(h, e.value);
}

bool rdmatdat(tmodfile& h, matdat& e) {
  if (h.layout == vrklayout) return vrk::rdmatdat(h, e);
  e = matdat{};
  if (h.istext()) {
    datfields(e, textin{h});
    return ok(h);
  }
  return rddatbinary(h, e);
}

}  // namespace gdutils
