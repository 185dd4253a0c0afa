// Project helper of the model instance, not a unit of the system.
//
// The names of the files that the link and the bridge library both know, said once for
// both: the map that the link writes and the bridge reads, and BARON's option definition
// file, which both read from the system directory.
//
// Usage:
//   gcutil::scratchname(bridgenames::mapbase)               // the link's map file
//   hvngetscratchname(env, bridgenames::mapbase, path)      // the bridge's
//   sysdir + bridgenames::optiondefinitions
#pragma once

namespace bridgenames {

// The map file's scratch base name: the scratch folder and extension go around it.
inline constexpr char mapbase[] = "bavemap";

// BARON's option definition file, in the system directory.
inline constexpr char optiondefinitions[] = "optbaron.def";

}  // namespace bridgenames
