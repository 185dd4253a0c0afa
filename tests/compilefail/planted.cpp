// Faults planted in copies of the tables whose rules the compiler checks. Compiled with one
// BL_PLANT_<fault> defined, the rule's static assertion must stop the compile; compiled with
// none, the copies are the tables themselves and the file compiles. Each copy is checked by
// the one checker that checks the real table (the run's file table, the status flags), so a
// copy passes exactly when the real check would let that table through.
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
#elif defined(BL_PLANT_TIMANDRESSWAPPED)
  rows[runfiles::tim].option = optbaron::ixres;
  rows[runfiles::res].option = optbaron::ixtim;
#elif defined(BL_PLANT_SUMONHESSIANOPTION)
  rows[runfiles::sum].option = optbaron::ixhessian;  // an option that names no file
#elif defined(BL_PLANT_TIMHOLDSANYTHING)
  rows[runfiles::tim].mayhold = runfiles::anything;
#elif defined(BL_PLANT_RESHOLDSAFOLDER)
  rows[runfiles::res].mayhold |= runfiles::kinds({runfiles::kind::folder});
#elif defined(BL_PLANT_READROWJUDGED)
  rows[runfiles::matrix].mayhold = runfiles::plainfile;  // read only: never judged
#elif defined(BL_PLANT_MAPGOESON)
  rows[runfiles::map].onfail = runfiles::failure::goeson;  // the link's own file: refused
#elif defined(BL_PLANT_READROWGOESON)
  rows[runfiles::dictionary].onfail = runfiles::failure::goeson;  // read only: no own path
#elif defined(BL_PLANT_OPTHOLDSAFOLDER)
  rows[runfiles::opt].mayhold |= runfiles::afolder;  // refused on a failure: no folder
#endif
  return rows;
}();
[[maybe_unused]] constexpr bool plantedfit = runfiles::checkedtable<plantedfiles>();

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

[[maybe_unused]] constexpr bool plantedflagsfit =
    zlmspecs::detail::checkedflags<plantedmodels, zlmspecs::detail::solvestatusrows>();

}  // namespace
