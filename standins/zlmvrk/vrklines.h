// Record lines of the data-exchange file ("record <keys> : <values>"), read from the line's
// words.
#pragma once

#include <vector>

#include "standins/common/linetokens.h"
#include "standins/zlmvrk/vrkrecord.h"

namespace zlmvrk {

// A record of symbol s from the words of its line ("record", the keys, ":", the values).
[[nodiscard]] bool tokenrecord(const std::vector<linetokens::token>& w, const symbol& s, record& r);

}  // namespace zlmvrk
