// BARON's res file read into the model record after the status mapping: the solution list
// with duals and ray, the best-solution block, the IIS report with the model's names and
// one data-exchange file per solution; and the model's dictionary that gives those names.
//
// Usage:
//   const gcbaron::resresult r = gcbaron::readres(files, {modelstatus, candidate, nodeopt, zub});
//   if (r.outcome == gcbaron::resoutcome::solutionread) ...
#pragma once

#include <cstdint>
#include <memory>

#include "baron/gcbaron_results.h"
#include "bindings/dctmdodef.h"
#include "frame/q5rt.h"
#include "instance/zlmspecs.h"

namespace gcbaron {

enum class resoutcome : std::uint8_t { stop, nosolution, solutionread };

// What the status mapping hands the res reader.
struct resinput {
  std::int32_t modelstatus = 0;  // BARON's model status as mapped (4 has become 1)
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
};

// Reads the res file into the model record.
resresult readres(const resultfiles& files, const resinput& in);

// The dictionary reader of the model's dictionary file; none (with the two lines that say
// why) when it cannot be had.
std::unique_ptr<dctmdodef::tdctreader> loaddict();

// The name of a row or column from the dictionary: symbol and labels; empty when the
// dictionary does not know it.
q5rt::sstr dictname(dctmdodef::tdctreader& dict, bool isrow, std::int32_t index);

}  // namespace gcbaron
