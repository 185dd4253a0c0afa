// Records of the solution file in the text and binary layouts.
#include "instance/gdutils_solution.h"

#include "instance/gdutils_vrk.h"
#include "instance/zlmspecs.h"

namespace gdutils {

namespace {

// Tag bits of a binary record.
constexpr std::int32_t nolevel = 16;
// Bits 16, 32 and 64 sit above the status in bits 0 and 1 and the basis in bits 2 and 3, so a
// written tag never exceeds 127; a set bit means the matching double is left out.
constexpr std::int32_t nomarginal = 32;
constexpr std::int32_t noscale = 64;

// A nonbasic record (at a bound) carries no level of its own.
constexpr bool atbound(std::int32_t basis) { return basis == 0 || basis == 1; }

// Status and basis codes run from 0 to 3, the range that their two tag bits can hold.
constexpr bool inrange(std::int32_t code) { return code >= 0 && code <= 3; }

}  // namespace

// Model statuses below 1, and those at or past the end of zlmspecs::modelsolution, give false;
// other statuses give true only where the table holds a nonzero entry.
bool recordswritten(std::int32_t modelstat) {
  return modelstat >= 1 && static_cast<std::size_t>(modelstat) < zlmspecs::modelsolution.size() &&
         zlmspecs::modelsolution[static_cast<std::size_t>(modelstat)] != 0;
}

void wrsolheadtail(tmodfile& h, std::int32_t index, double value) {
  // The data-exchange layout has its own writer; text puts index and value on one line, and binary
  // writes the two with no separator.
  if (h.layout == vrklayout) return vrk::wrsolheadtail(h, index, value);
  if (h.istext()) {
    wrtxint(h, index);
    wrtxreal(h, value);
    return wrtxeol(h);
  }
  wri8(h, index);
  wrr8(h, value);
}

void wrsolrec(tmodfile& h, std::int32_t status, std::int32_t basis, double level, double marginal) {
  wrsolrecex(h, status, basis, level, marginal, 1.0);
}

void wrsolrecex(tmodfile& h, std::int32_t status, std::int32_t basis, double level, double marginal,
                double scale) {
  // Set before the layout dispatch, so every layout marks the head as finished at its first
  // record.
  h.pasthead = true;
  // Basis 0 or 1 forces the level to 0, so basis 1 with level 5.0 is written as level 0; the
  // binary tag then always gets its no-level bit, and readers rely on this for aswritten.
  if (atbound(basis)) level = 0.0;
  if (h.layout == vrklayout) return vrk::wrsolrecex(h, {status, basis, level, marginal, scale});
  if (h.istext()) {
    wrtxreal(h, level);
    wrtxreal(h, marginal);
    wrtxint(h, basis);
    wrtxint(h, status);
    if (h.scaledsol) wrtxreal(h, scale);
    return wrtxeol(h);
  }
  const bool storelevel = level != 0.0;  // atbound records hold level 0 here
  const bool storemarginal = marginal != 0.0;
  const bool storescale = h.scaledsol && scale != 1.0;
  // Example: status 2, basis 3, level 4.5, marginal 0, scale flag off gives 2 + 12 + 32 + 64 =
  // 110, followed by one double for the level.
  std::int32_t tag = (status & 3) + 4 * (basis & 3);
  if (!storelevel) tag += nolevel;
  if (!storemarginal) tag += nomarginal;
  if (!storescale) tag += noscale;
  wri8(h, tag);
  if (storelevel) wrr8(h, level);
  if (storemarginal) wrr8(h, marginal);
  if (storescale) wrr8(h, scale);
}

void wrsolrowsdone(tmodfile& h) { h.rowsdone = true; }

bool rdsolheadtail(tmodfile& h, std::int32_t& index, double& value) {
  if (h.layout == vrklayout) return vrk::rdsolheadtail(h, index, value);
  // Cleared first, so a text file at its end yields index 0, which is the same as the item that
  // ends the head or tail.
  index = 0;
  value = 0.0;
  if (h.istext()) {
    if (rdtxeof(h)) return !h.failed;
    index = rdtxint(h);
    value = rdtxreal(h);
    rdtxeol(h);
    return !h.failed;
  }
  index = rdi8(h);
  value = rdr8(h);
  return !h.failed;
}

bool rdsolrecex(tmodfile& h, solrec& r) {
  if (h.layout == vrklayout) return vrk::rdsolrecex(h, r);
  r = solrec{};
  if (h.istext()) {
    // At the end of a text file the fixed sentinel is returned, and every later read returns it
    // again.
    if (rdtxeof(h)) {
      r = solrecateof;
      return !h.failed;
    }
    r.level = rdtxreal(h);
    // A record counts as written only when marginal, basis, status and scale are on the level's
    // line.
    const std::int32_t line = h.in.line;  // the level's: the other fields stand beside it
    r.marginal = rdtxreal(h);
    r.basis = rdtxint(h);
    r.status = rdtxint(h);
    if (h.scaledsol) r.scale = rdtxreal(h);
    r.aswritten = h.in.line == line && inrange(r.basis) && inrange(r.status) &&
                  !(atbound(r.basis) && r.level != 0.0);
    rdtxeol(h);
    return !h.failed;
  }
  const std::int32_t tag = rdu8(h);
  // Example: tag 110 gives status 110 % 4 = 2 and basis 27 % 4 = 3.
  r.status = tag % 4;
  r.basis = (tag / 4) % 4;
  // At a bound no level is read even when the no-level bit is clear; the aswritten test below
  // flags that tag.
  const bool storedlevel = !atbound(r.basis) && (tag & nolevel) == 0;
  const bool storedmarginal = (tag & nomarginal) == 0;
  const bool storedscale = h.scaledsol && (tag & noscale) == 0;
  if (storedlevel) r.level = rdr8(h);
  if (storedmarginal) r.marginal = rdr8(h);
  if (storedscale) r.scale = rdr8(h);
  // Tag bits above 64, a clear no-level bit at a bound, or a stored 0 or 1.0 that the writer would
  // have dropped all mark foreign bytes; example: tag 2 (basis 0, no bits) is not as written.
  r.aswritten = tag < 2 * noscale && !(atbound(r.basis) && (tag & nolevel) == 0) &&
                !(storedlevel && r.level == 0.0) && !(storedmarginal && r.marginal == 0.0) &&
                !(storedscale && r.scale == 1.0);
  return !h.failed;
}

bool rdsolrec(tmodfile& h, std::int32_t& status, std::int32_t& basis, double& level,
              double& marginal) {
  // Reads the full record and leaves the scale out of the result.
  solrec r;
  const bool ok = rdsolrecex(h, r);
  status = r.status;
  basis = r.basis;
  level = r.level;
  marginal = r.marginal;
  return ok;
}

}  // namespace gdutils
