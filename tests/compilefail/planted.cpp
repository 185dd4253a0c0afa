// Faults planted in copies of the tables whose rules the compiler checks. Compiled with one
// BL_PLANT_<fault> defined, the rule's static assertion must stop the compile; compiled with
// none, the copies are the tables themselves and the file compiles.
#include <array>
#include <cstddef>
#include <cstdint>

#include "baron/runfiles.h"
#include "instance/zlmspecs.h"

namespace {

// The run's file table with one row changed.
constexpr std::array<runfiles::runfile, runfiles::idcount> plantedfiles = [] {
  auto rows = runfiles::files;
#if defined(BL_PLANT_SECONDROWFOROPTION)
  rows[runfiles::sum].option = optbaron::ixres;  // res and sum on one option
#elif defined(BL_PLANT_OPTIONROWWITHOUTOPTION)
  rows[runfiles::tim].option = runfiles::nooption;
#elif defined(BL_PLANT_CONTROLFILEROWWITHOUTFIELD)
  rows[runfiles::matrix].field = nullptr;
#endif
  return rows;
}();
static_assert(runfiles::namesfit(plantedfiles), "planted fault caught");

// The model status rows with one row's flags changed.
using zlmspecs::detail::statusrow;
constexpr std::size_t modelrows = std::size(zlmspecs::detail::modelstatusrows);

constexpr statusrow& row(std::array<statusrow, modelrows>& rows, zlmspecs::modelstatus s) {
  for (statusrow& r : rows) {
    if (r.number == static_cast<std::int32_t>(s)) return r;
  }
  return rows[0];
}

constexpr std::array<statusrow, modelrows> plantedmodels = [] {
  std::array<statusrow, modelrows> rows{};
  for (std::size_t k = 0; k < modelrows; ++k) rows[k] = zlmspecs::detail::modelstatusrows[k];
#if defined(BL_PLANT_SOLUTION9TO10)
  row(rows, zlmspecs::modelstatus::intermediatenoninteger).flags = zlmspecs::detail::none;
  row(rows, zlmspecs::modelstatus::integerinfeasible).flags = zlmspecs::detail::solution;
#elif defined(BL_PLANT_NOTRIGGER12)
  row(rows, zlmspecs::modelstatus::errorunknown).flags = zlmspecs::detail::none;
#endif
  return rows;
}();

// The rules of the model status flags, over the planted rows.
constexpr bool modelflagsfit(const std::array<statusrow, modelrows>& rows) {
  using namespace zlmspecs::detail;
  return listedonly(flagged<modelslots>(rows, solution), solutionmodels) &&
         listedonly(flagged<modelslots>(rows, trigger), triggermodels);
}
static_assert(modelflagsfit(plantedmodels), "planted fault caught");

}  // namespace
