// BARON's option set on the shared option-set implementation.
#include "baron/optbaron.h"

#include <algorithm>

#include "instance/bridgenames.h"
#include "instance/gcdata.h"

namespace optbaron {

namespace {

// Control option k and the option that receives it, in copy order.
struct zolmcopy {
  std::int32_t key;
  index ix;
};
// No index repeats in this table, so each control value reaches exactly one option.
constexpr zolmcopy zolmcopies[] = {
    {2, ixcutoff},         {5, ixepsa},           {6, ixepsr},    {10, ixnumloc},
    {11, ixlocres},        {12, ixmaxredpass},    {13, ixlbttdo}, {14, ixobttdo},
    {4, ixmaxiter},        {7, ixmaxtime},        {15, ixdeltaa}, {16, ixdeltar},
    {17, ixabsconfeastol}, {18, ixrelconfeastol}, {19, ixboxtol}, {8, ixobjreform}};

// Dot option numbers 105..108 become dotkind 0..3 by subtracting this.
constexpr std::int32_t firstdotnr = 105;

}  // namespace

toptconvert::toptconvert(optdodef::tzlmoptions& options)
    : toptset(options, optset::setdesc{bridgenames::optiondefinitions, optnamemap}) {}

std::int32_t toptconvert::optgetzolm() {
  for (const zolmcopy& c : zolmcopies) {
    double value = 0;
    // Keys absent from the control data leave their option as it was; integer options are rounded
    // by setvalue.
    if (gcdata::gcgetzolmopt(c.key, value)) setnumber(c.ix, value);
  }
  return optreporterrors();
}

void toptconvert::optdotrecord(std::int32_t k, dotrecord& rec) const {
  std::int32_t nr = 0;
  (void)reader().optgetdotoptnr(k, rec.symbol, nr, rec.dimension, rec.value);
  // When the read fails nr stays 0, giving kind -1; nr 107 gives 107 - 105 = 2, dotprior, and 109
  // gives -1.
  rec.kind = nr >= firstdotnr && nr < firstdotnr + 4 ? nr - firstdotnr : -1;
  // A dimension of zero or below reads no labels.
  const std::int32_t n = std::min(rec.dimension, maxdotlabels);
  for (std::int32_t p = 1; p <= n; ++p) {
    (void)reader().optgetdotoptuel(k, p, rec.labels[static_cast<std::size_t>(p - 1)]);
  }
}

toptconvert& boinit() {
  convertoptions = optset::createoptions("optbaron", apierrormsg);
  // The instance refers to the option object, so the object is made first; createoptions halts
  // when it cannot be made.
  bo = std::make_unique<toptconvert>(*convertoptions);
  return *bo;
}

void bofini() {
  if (!bo) return;
  // The instance goes before the option object it refers to.
  bo.reset();
  convertoptions.reset();
}

namespace {
void startup() { bo.reset(); }
// Frees the option object while the option library's binding still stands.
void closedown() { bofini(); }
q5rt::unit_registration reg{"optbaron", &startup, &closedown};
}  // namespace

}  // namespace optbaron
