// The model's dictionary, which names rows and columns in the result reader's lines (the
// IIS report, the rows whose evaluation fails) and gives the per-solution files' labels.
//
// Usage:
//   if (auto dict = gcbaron::loaddict()) name = gcbaron::dictname(*dict, true, row);
#pragma once

#include <cstdint>
#include <memory>

#include "bindings/dctmdodef.h"
#include "frame/q5rt.h"

namespace gcbaron {

// The dictionary reader of the model's dictionary file; none (with the two lines that say
// why) when it cannot be had.
std::unique_ptr<dctmdodef::tdctreader> loaddict();

// The name of a row or column from the dictionary: symbol and labels; empty when the
// dictionary does not know it.
q5rt::sstr dictname(dctmdodef::tdctreader& dict, bool isrow, std::int32_t index);

}  // namespace gcbaron
