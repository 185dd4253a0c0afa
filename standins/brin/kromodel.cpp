/*
 * Keeps one model instance as parallel arrays indexed by the object's own variable and row
 * indices, with cols_ and rows_ mapping each own index back to its 1-based model number. load
 * copies sizes, bounds and levels from the project's loader, or synthetic makes them up; either
 * ends in arrange, which sizes the remaining arrays and resets both orders to identity.
 * setvarorder and setequorder replace those orders, and levels, marginals and equmarginals then
 * read the arrays through them with gather. solve fills levels, marginals, row marginals and the
 * figure table from the solver's table number, and setfigures can afterwards overwrite single
 * figures.
 */
#include "standins/brin/kromodel.h"

#include <algorithm>

#include "bridge/solvertable.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "standins/common/linetokens.h"

namespace brin {

namespace {

// The solver's number in the local solver table (ASCII case ignored); 0 when none.
int solvernumber(std::string_view name) {
  // Lengths must agree, then each pair of characters is compared after mapping ASCII a-z to upper
  // case, so "abc" and "ABC" match.
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
             return up(x) == up(y);
           });
  };
  // Returns the first table number whose name matches; solve treats the 0 returned otherwise as an
  // unknown solver.
  for (int k = solvertable::first; k <= solvertable::last; ++k)
    if (same(solvertable::name(k), name)) return k;
  return 0;
}

// to[p] = from[order[p]] for every position p of the order.
void gather(const std::vector<double>& from, const std::vector<int>& order, double* to) {
  // Nothing is bounds-checked here: to must hold order.size() doubles and every order entry must
  // index into from, which setorder ensures by admitting only indices below the array's count.
  // Example: order {2,0} and from {a,b,c} give to = {c,a}.
  const double* src = from.data();
  const int* own = order.data();
  for (std::size_t p = 0; p < order.size(); ++p) to[p] = src[own[p]];
}

}  // namespace

// Fails without touching any member when the loader does not report loadok; otherwise every array
// is cleared and refilled, so a second load replaces the first.
bool modelobject::load(bool reform, std::string& msg) {
  if (gcload::loaddata() != gcload::loadok) {
    msg = "brin: the model instance could not be loaded";
    return false;
  }
  const gcdata::tmodel& md = gcdata::mymodel;
  reform_ = reform;
  cols_.clear();
  rows_.clear();
  lower_.clear();
  upper_.clear();
  level_.clear();
  modeltype = md.modeltype;
  nz = md.nonzeros;
  nlnz = md.nlnonzeros;
  optfile = md.useoptfile;
  optfilename = std::string(md.optfile.view());
  const int objcol = md.objvar - 1;  // model numbers count from 1; 0 is none
  const int objeq = md.objrow - 1;
  objvar_ = objcol;
  objrow_ = objeq;
  // With reform the objective column is skipped, so past it own index c no longer matches model
  // column c+1: with 5 columns and objvar 3 (objcol 2), cols_ becomes {1,2,4,5}.
  for (int c = 0; c < md.cols; ++c) {
    if (reform && c == objcol) continue;
    const auto u = static_cast<std::size_t>(c);
    cols_.push_back(c + 1);
    lower_.push_back(md.collower[u]);
    upper_.push_back(md.colupper[u]);
    level_.push_back(md.collevel[u]);
  }
  for (int r = 0; r < md.rows; ++r)
    if (!(reform && r == objeq)) rows_.push_back(r + 1);
  // Has to follow the refill, since it sizes marginals, alternative bounds and orders from the new
  // column and row counts.
  arrange();
  return true;
}

void modelobject::synthetic(int n, int m) {
  reform_ = false;
  // A synthetic model has no objective, so kroObjVar and kroObjRow answer -1.
  objvar_ = objrow_ = -1;
  cols_.resize(static_cast<std::size_t>(n));
  rows_.resize(static_cast<std::size_t>(m));
  for (int c = 0; c < n; ++c) cols_[static_cast<std::size_t>(c)] = c + 1;
  for (int r = 0; r < m; ++r) rows_[static_cast<std::size_t>(r)] = r + 1;
  lower_.assign(cols_.size(), -1e20);
  upper_.assign(cols_.size(), 1e20);
  level_.assign(cols_.size(), 0.0);
  arrange();
}

void modelobject::arrange() {
  marginal_.assign(cols_.size(), 0.0);
  // The alternative bounds start as copies of the real ones, so turning altbounds on without
  // setting any changes nothing.
  altlower_ = lower_;
  altupper_ = upper_;
  equmarginal_.assign(rows_.size(), 0.0);
  // Identity orders: position p shows own index p until setvarorder or setequorder replaces them.
  varorder_.resize(cols_.size());
  for (std::size_t j = 0; j < varorder_.size(); ++j) varorder_[j] = static_cast<int>(j);
  equorder_.resize(rows_.size());
  for (std::size_t i = 0; i < equorder_.size(); ++i) equorder_[i] = static_cast<int>(i);
}

// Accepts a partial order: len may be below count, and the order then has only len positions,
// which shrinks n() or m() and what the array getters write. Refused, leaving order unchanged, for
// negative len, len above count, null given with len > 0, or an index out of range or repeated.
// Example: count 3 and given {2,0} give order {2,0} and n() == 2.
bool modelobject::setorder(std::vector<int>& order, int count, const std::int32_t* given, int len) {
  if (len < 0 || len > count || (len > 0 && given == nullptr)) return false;
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  for (int p = 0; p < len; ++p) {
    const int j = given[p];
    if (j < 0 || j >= count || seen[static_cast<std::size_t>(j)]) return false;
    seen[static_cast<std::size_t>(j)] = true;
  }
  order.assign(given, given + len);
  return true;
}

bool modelobject::setvarorder(const std::int32_t* order, int len) {
  return setorder(varorder_, static_cast<int>(cols_.size()), order, len);
}

bool modelobject::setequorder(const std::int32_t* order, int len) {
  return setorder(equorder_, static_cast<int>(rows_.size()), order, len);
}

void modelobject::levels(double* to) const { gather(level_, varorder_, to); }
void modelobject::marginals(double* to) const { gather(marginal_, varorder_, to); }
void modelobject::equmarginals(double* to) const { gather(equmarginal_, equorder_, to); }

// An out-of-range k answers 0.0, so a caller cannot tell a missing figure from a zero one.
double modelobject::headntail(int k) const {
  return k >= 0 && k < static_cast<int>(headntail_.size()) ? headntail_[static_cast<std::size_t>(k)]
                                                           : 0.0;
}

// Splits at commas; an entry k=value sets slot k of the 16 only when k is in range and both parts
// parse. Example: "3=1.5,x=2,20=1" sets slot 3 alone. The min lets the last entry, which has no
// comma behind it, empty the list.
void modelobject::setfigures(std::string_view list) {
  while (!list.empty()) {
    const std::string_view entry = list.substr(0, list.find(','));
    list.remove_prefix(std::min(list.size(), entry.size() + 1));
    const std::size_t is = entry.find('=');
    std::int32_t k = 0;
    double v = 0;
    if (is != std::string_view::npos && linetokens::toint(entry.substr(0, is), k) && k >= 0 &&
        k < static_cast<int>(headntail_.size()) && linetokens::todouble(entry.substr(is + 1), v))
      headntail_[static_cast<std::size_t>(k)] = v;
  }
}

// An unknown name sets model status 14 and solve status 13, returns 1 and leaves levels and
// marginals untouched.
int modelobject::solve(std::string_view solver, std::string& msg) {
  const int k = solvernumber(solver);
  if (k == 0) {
    msg = "brin: unknown solver " + std::string(solver);
    modelstat = 14;
    solvestat = 13;
    return 1;
  }
  for (std::size_t j = 0; j < cols_.size(); ++j) {
    const double lo = altbounds ? altlower_[j] : lower_[j];
    const double up = altbounds ? altupper_[j] : upper_[j];
    // Each level is raised by its column number and clamped to the active bounds: level 0.5,
    // column 4 and bounds [0,3] give 3. Marginals encode solver number and column, row marginals
    // their negation with the row number.
    level_[j] = std::min(std::max(level_[j] + cols_[j], lo), up);
    marginal_[j] = 1000.0 * k + cols_[j];
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) equmarginal_[i] = -(1000.0 * k + rows_[i]);
  modelstat = 2;
  solvestat = 1;
  headntail_.fill(0.0);
  // Figures 3, 5 and 15 become 10*x+k+0.75 (k=2: 32.75, 52.75, 152.75); figure 11 is 110+k+0.75
  // plus 1000 when forcecont is set; all other slots were reset to 0 by the fill.
  for (int x : {3, 5, 15}) headntail_[static_cast<std::size_t>(x)] = 10.0 * x + k + 0.75;
  headntail_[11] = 110.0 + k + 0.75 + (forcecont ? 1000.0 : 0.0);
  msg.clear();
  return 0;
}

}  // namespace brin
