// Matrix records into the model record.
#include "instance/gcload_matrix.h"

#include <cstdint>

namespace gcload::detail {

namespace {

// Bound class: 4 fixed, 0 free, 3 upper only, 2 lower only, 1 both.
std::uint8_t boundclass(const gcdata::tmodel& m, double lower, double upper) {
  if (lower == upper) return 4;
  if (lower == m.valmin) return upper == m.valpin ? 0 : 3;
  return upper == m.valpin ? 2 : 1;
}

// Bound kind of a continuous column: 0 free, 1 negative, 2 positive.
std::int32_t boundkind(const gcdata::tmodel& m, double lower, double upper) {
  if (lower == m.valmin) return upper == m.valpin ? 0 : 1;
  if (lower == 0.0) return 2;
  return upper == 0.0 ? 1 : 0;
}

}  // namespace

void storerow(gcdata::tmodel& m, std::int32_t i, const gdutils::matrow& r) {
  element(m.rowtype, i) = r.type;
  element(m.rowrhs, i) = r.rhs;
  element(m.rowmarginal, i) = r.marginal;
  element(m.rowmatch, i) = r.match;
  if (!m.rowscale.empty()) element(m.rowscale, i) = r.scale;
}

void storecolumn(gcdata::tmodel& m, std::int32_t j, const gdutils::matcol& c,
                 std::int32_t& fixedcols, std::array<std::int32_t, 3>& boundkindcount) {
  element(m.coltype, j) = c.type;
  element(m.collower, j) = c.lower;
  element(m.collevel, j) = c.level;
  element(m.colupper, j) = c.upper;
  element(m.colmarginal, j) = c.marginal;
  element(m.colpriority, j) = c.priority;
  element(m.colsosset, j) = c.sosset;
  if (!m.colscale.empty()) element(m.colscale, j) = c.scale;
  const std::uint8_t cls = boundclass(m, c.lower, c.upper);
  element(m.colboundclass, j) = cls;
  if (cls == 4) ++fixedcols;
  if (c.type == zlmspecs::colcont) {
    const std::int32_t kind = boundkind(m, c.lower, c.upper);
    element(m.colsosset, j) = kind;
    ++boundkindcount[static_cast<std::size_t>(kind)];
  }
}

}  // namespace gcload::detail
