// The text of a status number from one of the program's status tables, as the tools print
// it: the tables hold the number first ("2 Iteration Interrupt"), the tools show the text
// beside a number of their own ("Iteration Interrupt").
#pragma once

#include <cstddef>
#include <string_view>

namespace tools {

// The text of status n without its number; empty for a number outside the table or
// without a text (a fraction or a special value included).
template <typename Table>
[[nodiscard]] std::string_view statustext(const Table& texts, double n) {
  if (!(n >= 0 && n < static_cast<double>(texts.size())) ||
      n != static_cast<double>(static_cast<std::size_t>(n)))
    return {};
  const std::string_view text = texts[static_cast<std::size_t>(n)];
  const std::size_t blank = text.find(' ');
  return blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
}

}  // namespace tools
