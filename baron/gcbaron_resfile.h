// BARON's res file read into the model record after the status mapping: the solution list
// with duals and ray, the best-solution block, the IIS report with the model's names and
// one data-exchange file per solution.
//
// Usage:
//   const gcbaron::resresult r = gcbaron::readres(files, {baronmodel, candidate, nodeopt, zub});
//   if (r.outcome == gcbaron::resoutcome::solutionread) ...
#pragma once

#include <cstdint>

#include "baron/gcbaron_resultkit.h"
#include "instance/zlmspecs.h"

namespace gcbaron {

enum class resoutcome : std::uint8_t { stop, nosolution, solutionread };

// What the status mapping hands the res reader.
struct resinput {
  // BARON's model status as mapped (intermediate feasible has become optimal).
  baronmodelstatus baronmodel = baronmodelstatus::unknown;
  zlmspecs::modelstatus candidate = zlmspecs::modelstatus::errornosolution;  // of the mapping
  std::int32_t nodeopt = 0;
  double zub = 0;  // the tim file's objective value
};

struct resresult {
  resoutcome outcome = resoutcome::stop;
  std::int32_t solutions = 0;
  double zub = 0;  // the objective of the last solution read
  // Marginals, and row levels of the best-solution block, at or above 1e300 (stored as
  // plus infinity).
  std::int32_t outofrange = 0;
  std::int32_t rowsoutofrange = 0;
  bool rowsevaluated = false;  // every row's level is written (after a best-solution block)
};

// Reads the res file into the model record.
resresult readres(const resultfiles& files, const resinput& in);

}  // namespace gcbaron
