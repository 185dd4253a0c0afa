// The reading of BARON's result files after its run, the top of the result units: the tim
// line, the summary, BARON's codes mapped to the solver and model status, the res file
// (gcbaron_resfile), the gap report, the row levels (gcbaron_rowlevels) and phase one.
//
// Usage:
//   gcbaron::readresults(gcbaron::resultfilesof(*optbaron::bo));   // all of it
#pragma once

#include "baron/gcbaron_resultkit.h"

namespace gcbaron {

// BARON's result files into the model record, up to the row levels and phase one; true
// when it went to the end (the run's option set and maps may go then).
bool readresults(const resultfiles& files);

}  // namespace gcbaron
