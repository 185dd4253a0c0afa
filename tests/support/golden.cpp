/*
 * Compares test output byte for byte with a stored golden file or, when updategolden holds,
 * rewrites the file from the output. Placeholders stand for texts that change between runs: they
 * are put into the stored text when writing and expanded back out before comparing.
 * firstdifference locates a mismatch, and lineexcerpt quotes the line around it on each side.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/testutil.h"

namespace testutil {

namespace {

std::string replaceall(std::string text, std::string_view from, std::string_view to) {
  // An empty search text would match at every position, so the text is returned unchanged.
  if (from.empty()) return text;
  // Resuming after the inserted text keeps a replacement that contains the search text from
  // matching again: replacing "a" by "aa" in "a" gives "aa".
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Up to 60 bytes of the line that holds byte at, from the line's start (or from 20 bytes
// before at on a long line), quoted, with non-printing bytes escaped.
std::string lineexcerpt(std::string_view text, std::size_t at) {
  // The search starts at at - 1 so that a newline at at itself does not count as the line's start;
  // at == 0 avoids the unsigned wrap.
  const std::size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  std::size_t from = nl == std::string_view::npos ? 0 : nl + 1;
  // On a long line the excerpt starts 20 bytes before at: with at = 100 on a line starting at 0,
  // bytes 80 to 139 are shown.
  if (at - from > 40) from = at - 20;
  std::string out = "\"";
  for (std::size_t i = from; i < text.size() && i < from + 60 && text[i] != '\n'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Quotes and backslashes are escaped too, so a tab shows as \x09 and the quoted excerpt stays
    // unambiguous.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
  }
  return out + "\"";
}

}  // namespace

bool updategolden() {
  const char* value = std::getenv("UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

std::string firstdifference(std::string_view got, std::string_view want) {
  if (got == want) return {};
  // Only the common prefix is scanned, so when one side is a prefix of the other, at is the
  // shorter size: "ab" against "abc" gives 2.
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(got.begin(),
                    got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), want.size())),
                    want.begin())
          .first -
      got.begin());
  const auto line =
      std::count(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  return "first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) +
         "): got " + lineexcerpt(got, at) + ", want " + lineexcerpt(want, at) + "; sizes " +
         std::to_string(got.size()) + " and " + std::to_string(want.size());
}

::testing::AssertionResult matchesgolden(const std::string& path, const std::string& got,
                                         const std::vector<goldenplaceholder>& placeholders) {
  // Update mode never compares; it writes the output with placeholders restored and always
  // succeeds.
  if (updategolden()) {
    std::string stored = got;
    for (const auto& p : placeholders) stored = replaceall(stored, p.text, p.placeholder);
    write_file(path, stored);
    return ::testing::AssertionSuccess();
  }
  if (!std::filesystem::exists(path))
    return ::testing::AssertionFailure() << path << ": no golden file (UPDATE_GOLDEN=1 writes it)";
  std::string want = read_file(path);
  for (const auto& p : placeholders) want = replaceall(want, p.placeholder, p.text);
  const std::string diff = firstdifference(got, want);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << ": " << diff;
}

}  // namespace testutil
