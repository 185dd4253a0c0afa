// Matrix records into the model record.
#include "instance/gcload_matrix.h"

#include <cstdint>

namespace gcload::detail {

namespace {

// Equal bounds are checked first, so a column with both bounds at valmin is still fixed; for
// example lower valmin and upper 5 gives boundupper.
std::uint8_t boundclass(const gcdata::tmodel& m, double lower, double upper) {
  if (lower == upper) return gcdata::boundfixed;
  if (lower == m.valmin) return upper == m.valpin ? gcdata::boundfree : gcdata::boundupper;
  return upper == m.valpin ? gcdata::boundlower : gcdata::boundboth;
}

// Lower 0 gives kindpositive whatever the upper bound; lower -3 with upper 0 gives kindnegative,
// with upper 7 kindfree.
gcdata::boundkind boundkind(const gcdata::tmodel& m, double lower, double upper) {
  if (lower == m.valmin) return upper == m.valpin ? gcdata::kindfree : gcdata::kindnegative;
  if (lower == 0.0) return gcdata::kindpositive;
  return upper == 0.0 ? gcdata::kindnegative : gcdata::kindfree;
}

}  // namespace

void storerow(gcdata::tmodel& m, const gdutils::matrow& r) {
  m.rowtype.push_back(r.type);
  m.rowrhs.push_back(r.rhs);
  m.rowmarginal.push_back(r.marginal);
  m.rowmatch.push_back(r.match);
  // Scales are appended only while scaleopt is set; readmatrix pads the unread rows with 1.
  if (m.scaleopt != 0) m.rowscale.push_back(r.scale);
}

void storecolumn(gcdata::tmodel& m, const gdutils::matcol& c, std::int32_t& fixedcols,
                 std::array<std::int32_t, gcdata::boundkinds>& boundkindcount) {
  m.coltype.push_back(c.type);
  m.collower.push_back(c.lower);
  m.collevel.push_back(c.level);
  m.colupper.push_back(c.upper);
  m.colmarginal.push_back(c.marginal);
  m.colpriority.push_back(c.priority);
  if (m.scaleopt != 0) m.colscale.push_back(c.scale);
  const std::uint8_t cls = boundclass(m, c.lower, c.upper);
  m.colboundclass.push_back(cls);
  if (cls == gcdata::boundfixed) ++fixedcols;
  // A column that is not continuous keeps its record's sosset; a continuous one stores its bound
  // kind in colsosset instead and adds to that kind's count.
  if (c.type != zlmspecs::colcont) {
    m.colsosset.push_back(c.sosset);
    return;
  }
  const gcdata::boundkind kind = boundkind(m, c.lower, c.upper);
  m.colsosset.push_back(kind);
  ++boundkindcount[static_cast<std::size_t>(kind)];
}

}  // namespace gcload::detail
