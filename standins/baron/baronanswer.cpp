// The default answer's search (see baronanswer.h).
#include "standins/baron/baronanswer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace baronanswer {

namespace {

using baronparse::model;
using baronparse::vartype;

// splitmix64: the same sequence on every platform and library.
class sequence {
 public:
  double uniform() {  // in [0, 1)
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_ = 20261210;
};

bool whole(const baronparse::variable& v) { return v.type != vartype::continuous; }

// The sampling box of a variable: its bounds, -10 or 10 where a bound is infinite.
void box(const baronparse::variable& v, double& lo, double& up) {
  // An infinite bound becomes -10 or 10, stretched so the box is not inverted: with lower infinite
  // and upper 5, lo is -10; with upper infinite and lo 20, up is 20 rather than 10.
  lo = std::isfinite(v.lower) ? v.lower : std::min(-10.0, v.upper);
  up = std::isfinite(v.upper) ? v.upper : std::max(10.0, lo);
}

double sample(const baronparse::variable& v, sequence& s) {
  double lo = 0, up = 0;
  box(v, lo, up);
  double x = lo + (up - lo) * s.uniform();
  // Whole-valued variables are rounded and pulled back inside a bound the rounding crossed: lo 1.2
  // and x 1.3 round to 1, which ceil lifts to 2.
  if (whole(v)) {
    x = std::round(x);
    if (x < lo) x = std::ceil(lo);
    if (x > up) x = std::floor(up);
  }
  return x;
}

// A tie is not better, so the earlier candidate with that objective is kept.
bool better(const model& m, double f, double best) { return m.obj.maximize ? f > best : f < best; }

}  // namespace

std::string breach(const model& m, const std::vector<double>& point) {
  for (std::size_t j = 0; j < m.variables.size(); ++j) {
    const baronparse::variable& v = m.variables[j];
    const double x = point[j];
    if (!std::isfinite(x) || x < v.lower - tolerance || x > v.upper + tolerance)
      return "the bounds of " + v.name;
    if (whole(v) && std::fabs(x - std::round(x)) > tolerance) return "the integrality of " + v.name;
  }
  for (const baronparse::equation& q : m.equations) {
    const double d = baronparse::evaluate(q.lhs, point) - baronparse::evaluate(q.rhs, point);
    // Any relation other than eq and ge is checked as less-or-equal.
    const bool holds = q.rel == baronparse::relation::eq   ? std::fabs(d) <= tolerance
                       : q.rel == baronparse::relation::ge ? d >= -tolerance
                                                           : d <= tolerance;
    if (!holds) return "equation " + q.name;  // NaN holds nowhere
  }
  // An empty text means the point breaches nothing.
  return {};
}

answer search(const model& m) {
  answer a;
  std::vector<double> x(m.variables.size());
  for (std::size_t j = 0; j < x.size(); ++j) {
    const baronparse::variable& v = m.variables[j];
    // The start, or 0 without one, is clamped into the bounds; max keeps clamp's range ordered
    // when upper lies below lower.
    x[j] = std::clamp(v.hasstart ? v.start : 0.0, v.lower, std::max(v.lower, v.upper));
  }
  a.point = x;
  a.objective = baronparse::evaluate(m.obj.expr, x);
  sequence s;
  // Pass 0 tries the start point, passes 1 to samples try random points, so up to samples + 1
  // candidates are counted.
  for (int k = 0; k <= samples; ++k) {
    if (k > 0)
      for (std::size_t j = 0; j < x.size(); ++j) x[j] = sample(m.variables[j], s);
    // Without variables every pass would repeat the start point, so only pass 0 runs.
    if (k > 0 && x.empty()) break;  // nothing to sample
    ++a.candidates;
    if (!feasible(m, x)) continue;
    const double f = baronparse::evaluate(m.obj.expr, x);
    if (std::isnan(f)) continue;
    // While best is negative, the first feasible candidate is taken whatever its objective.
    if (a.best < 0 || better(m, f, a.objective)) {
      a.feasible = true;
      a.best = k;
      a.point = x;
      a.objective = f;
    }
  }
  return a;
}

}  // namespace baronanswer
