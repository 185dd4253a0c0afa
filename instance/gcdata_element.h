// The one-based rule of the model's arrays: rows, columns, constant-pool entries and
// instructions count from 1 and are stored from index 0. The model record (gcdata.h), the
// arrays that the EMP loader is handed and the EMP record's parstepmark are read through
// here. The EMP record's other per-row and per-column arrays keep an unused entry 0 and are
// indexed by the number itself (emp/empdata.h).
//
// Usage:
//   gcdata::element(m.rowtype, r) = zlmspecs::rowe;           // row r
//   double up = gcdata::elementor(m.colupper, c, valpin);     // column c, or valpin
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace gcdata {

// Element i of a row or column array (rows and columns count from 1), entry k of the
// constant pool and instruction k of the instruction code are at index i - 1 (k - 1):
// element(m.rowtype, r), element(m.instr, k). Every access by the one-based rule goes
// through here.
template <typename Array>
[[nodiscard]] constexpr decltype(auto) element(Array& a, std::int32_t i) {
  return a[static_cast<std::size_t>(i - 1)];
}
// The same element, or fallback when the array does not reach it (not allocated, or a
// load that failed part way).
template <typename T, typename Allocator>
[[nodiscard]] T elementor(const std::vector<T, Allocator>& a, std::int32_t i,
                          std::type_identity_t<T> fallback) {
  return i >= 1 && static_cast<std::size_t>(i) <= a.size() ? element(a, i) : fallback;
}

}  // namespace gcdata
