// The row levels recomputed from the column levels that BARON reported, and the function
// library's error callback through which the rows whose evaluation fails are reported.
//
// Usage:
//   mathnew::linklogerror(gcbaron::state.mnrec, &gcbaron::logmatherror);
//   const std::int32_t beyond = gcbaron::evaleqs(nullptr);   // every row's level
#pragma once

#include <cstdint>

#include "bindings/dctmdodef.h"
#include "frame/q5rt.h"

namespace gcbaron {

// Every row's level from the column levels, into rowlevel (sized by gcallocsolution, each
// level written once); rows whose evaluation fails are named from the dictionary (loaded
// at the first report when none is given). A level at or above
// 1e300, an overflow to plus infinity included, is stored as plus infinity: the number of
// such rows.
[[nodiscard]] std::int32_t evaleqs(dctmdodef::tdctreader* dict);

// The function library's error callback installed for the row levels.
int logmatherror(int rc, int ec, const q5rt::sstr& msg, void* usermem);

}  // namespace gcbaron
