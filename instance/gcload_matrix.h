// The checks of the matrix records and how a row's and a column's record land in the
// model record. Internal to the loader.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "instance/gcdata.h"
#include "instance/gdutils_records.h"

namespace gcload::detail {

inline bool within(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

using gcdata::element;  // element i, counted from 1, of a checked index

// The next row's fields (its type checked), appended: rows are stored in file order.
void storerow(gcdata::tmodel& m, const gdutils::matrow& r);

// The next column's fields, bound class and, for a continuous column, bound kind (kept in
// its SOS-set slot), appended: columns are stored in file order. The fixed columns and the
// bound kinds are counted into the last two. Its Jacobian lists are the caller's.
void storecolumn(gcdata::tmodel& m, const gdutils::matcol& c, std::int32_t& fixedcols,
                 std::array<std::int32_t, gcdata::boundkinds>& boundkindcount);

}  // namespace gcload::detail
