// statustexts: the solver and model status texts of the solution file, printed from the
// program's own tables, so that scripts that show a solution file (scripts/run-example.sh)
// need no copy of them.
//
//   statustexts
//
// One line per text, "solver <number> <text>" for the solver status and "model <number>
// <text>" for the model status; reserved numbers, which have no text, are left out.
#include <cstdio>
#include <string_view>

#include "instance/zlmspecs.h"

namespace {

template <typename Table>
void print(const char* kind, const Table& texts) {
  for (const std::string_view text : texts) {
    if (!text.empty()) std::printf("%s %.*s\n", kind, static_cast<int>(text.size()), text.data());
  }
}

}  // namespace

int main() {
  print("solver", zlmspecs::solvestatustxt);
  print("model", zlmspecs::modelstatustxt);
  return 0;
}
