// Record lines of the data-exchange file, read from the line's words.
#include "standins/zlmvrk/vrklines.h"

#include <algorithm>

namespace zlmvrk {

// Expects exactly 1 + dim + 1 + valuecount(type) words with ":" after the keys, e.g. five words
// for a dimension-2 symbol of type 0. r is reset first, so a failed read leaves it partly filled.
bool tokenrecord(const std::vector<linetokens::token>& w, const symbol& s, record& r) {
  const auto dim = static_cast<std::size_t>(s.dim);
  const auto n = static_cast<std::size_t>(valuecount(s.type));
  if (w.size() != 1 + dim + 1 + n || w[1 + dim].text != ":") return false;
  r = record{};
  for (std::size_t k = 0; k < dim; ++k) {
    // Each key must parse and be at least 1.
    if (!linetokens::toint(w[1 + k].text, r.keys[k]) || r.keys[k] < 1) return false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& t = w[2 + dim + k].text;
    // A value spelled as an entry of specialtexts is kept by its index in special, not as a
    // number.
    const auto sp = std::find(specialtexts.begin(), specialtexts.end(), t);
    if (sp != specialtexts.end())
      r.special[k] = static_cast<std::int8_t>(sp - specialtexts.begin());
    else if (!linetokens::todouble(t, r.values[k]))
      return false;
  }
  return true;
}

}  // namespace zlmvrk
