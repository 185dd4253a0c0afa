// statustexts: the texts of a solution file's status pair, from the program's own tables.
//
//   statustexts <solver status> <model status>
//
// Prints "solver status <n>: <text>" and "model status <n>: <text>" ("(no such status)" for
// a number without a text) and exits 0; any other arguments get the usage line and exit 2.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "instance/zlmspecs.h"
#include "tools/statustext.h"

namespace {

// The number in text, or -1 when text is not a number of decimal digits.
int statusnumber(std::string_view text) {
  int n = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc{} && end == text.data() + text.size() && !text.empty() ? n : -1;
}

template <typename Table>
void print(const char* kind, int n, const Table& texts) {
  std::string_view text = tools::statustext(texts, n);
  if (text.empty()) text = "(no such status)";
  std::printf("%s status %d: %.*s\n", kind, n, static_cast<int>(text.size()), text.data());
}

}  // namespace

int main(int argc, char** argv) {
  const int solver = argc == 3 ? statusnumber(argv[1]) : -1;
  const int model = argc == 3 ? statusnumber(argv[2]) : -1;
  if (solver < 0 || model < 0) {
    std::fprintf(stderr,
                 "usage: statustexts <solver status> <model status>   (e.g. statustexts 2 7)\n");
    return 2;
  }
  print("solver", solver, zlmspecs::solvestatustxt);
  print("model", model, zlmspecs::modelstatustxt);
  return 0;
}
