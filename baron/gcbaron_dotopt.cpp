// Dot options and bound adjustments: bounds, priorities and equation classes given to
// the columns and rows of model symbols (resolved through the dictionary), priorities in
// the form BARON expects, and infinite bounds replaced when the option asks for it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "baron/gcbaron.h"
#include "baron/optbaron.h"
#include "bindings/dctmdodef.h"
#include "frame/strutilx.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"
#include "instance/zlmspecs.h"

namespace gcbaron {

namespace {

// Applies the dot options and BARON's bound and priority conventions to the shared model record.
// applydotoptions runs three passes in order. dotoptions loads the dictionary and hands each dot
// record to a dotapplier, which routes it to every column, every row, or one symbol's rows and
// columns, comparing bounds with the savedbounds snapshot. transformpriorities then converts
// priorities, and replaceinfinitebounds swaps infinite bounds for a finite option value. Row
// classes go into state.baronequclass, which row() indexes by model row.
constexpr std::int32_t symvariable = 5;
constexpr std::int32_t symequation = 6;
constexpr std::int32_t maxdim = 20;

q5rt::sstr num(std::int64_t v) { return strutilx::inttostrw(v, 0); }

// Accepts the singular or its plural with an s, compared through struequal, so "variables"
// addresses every column.
bool isname(std::string_view name, std::string_view singular) {
  const std::string plural = std::string(singular) + "s";
  return strutilx::struequal(name, singular) || strutilx::struequal(name, plural);
}

// Applies one dot record to the model record.
class dotapplier {
 public:
  dotapplier(const savedbounds& saved, dctmdodef::tdctreader& dict) : saved_(saved), dict_(dict) {}

  void apply(const optbaron::dotrecord& rec) {
    if (rec.kind < 0) return;  // the definition file declares only the four kinds
    rec_ = &rec;
    // The symbol with its kind's suffix, used in every log line for this record.
    display_ =
        q5rt::concat(rec.symbol, ".", optbaron::dotrecsuff[static_cast<std::size_t>(rec.kind)]);
    const bool bound = rec.kind == optbaron::dotlo || rec.kind == optbaron::dotup;
    // These are only warnings; the bound record is still applied.
    if (bound && gcdata::mymodel.scalevalues != 0) {
      log("*** Potential scaling problem for ", display_);
      log("*** Algfiletype dose not support row and column scales");
    }
    if (isname(rec.symbol, "variable")) {
      onallvariables();
    } else if (isname(rec.symbol, "equation")) {
      onallequations();
    } else {
      onsymbol();
    }
  }

 private:
  template <typename... Parts>
  static void log(const Parts&... parts) {
    gcdata::gclogstat(q5rt::concat(parts...));
  }

  void onallvariables() {
    if (rec_->kind == optbaron::dotequclass)
      return log("*** ", display_, " not allowed on variables");
    // A record on all variables takes no labels; each column then gets the record with allcolumns
    // set.
    if (rec_->dimension > 0) return log("*** ", display_, " cannot be indexed");
    for (std::int32_t j = 0; j < gcdata::mymodel.cols; ++j) column(j, true);
  }

  void onallequations() {
    if (rec_->kind != optbaron::dotequclass)
      return log("*** ", display_, " not allowed on equations");
    const std::int32_t cls = optset::roundint(rec_->value);
    // Classes outside classplain..classlocal are ignored without a log line; a valid class
    // overwrites every row's class.
    if (cls < classplain || cls > classlocal) return;
    std::fill(state.baronequclass.begin(), state.baronequclass.end(), cls);
    state.equclassused = true;
  }

  void onsymbol() {
    const std::int32_t sym = dict_.dctsymindex(rec_->symbol);
    if (sym == 0) return log("*** ", display_, " unknown var/equ");
    const std::int32_t dim = dict_.dctsymdim(sym);
    const std::int32_t type = dict_.dctsymtype(sym);
    if (type == symequation && rec_->kind != optbaron::dotequclass)
      return log("*** ", display_, " not allowed on equations");
    if (type == symvariable && rec_->kind == optbaron::dotequclass)
      return log("*** ", display_, " not allowed on variables");
    // A zero in filter matches any element in that position, so "*", unknown labels and positions
    // the record leaves out all widen the search. Example: a two-dimensional symbol with labels a,
    // *, b logs too many indices, filters the first position on a, and ignores b.
    std::int32_t filter[maxdim] = {};
    const std::int32_t c = std::min(rec_->dimension, optbaron::maxdotlabels);
    if (c > 0) {
      if (dim < c) log("***  ", display_, " too many indices on. Skipping additional indices.");
      if (dim > c)
        log("***  ", display_, " too few indices on.  Adding \"*\"  for missing indices.");
    }
    for (std::int32_t p = 1; p <= std::min(c, dim); ++p) {
      const q5rt::sstr& label = rec_->labels[static_cast<std::size_t>(p - 1)];
      if (label == "*") continue;
      const std::int32_t uel = dict_.dctuelindex(label);
      if (uel == 0) {
        log("*** ", display_, " unknown element \"", label, "\" in position ", num(p),
            ". Using \"*\"");
      } else {
        filter[p - 1] = uel;
      }
    }
    std::int32_t found = -1;
    // found starts at -1 and is set to the first match; a negative found ends the loop, and the
    // search is closed afterwards.
    void* search = dict_.dctfindfirstrowcol(sym, filter, found);
    while (found >= 0) {
      if (rec_->kind == optbaron::dotequclass) {
        row(found);
      } else if (found < gcdata::mymodel.cols) {
        column(found, false);
      }
      (void)dict_.dctfindnextrowcol(search, found);
    }
    dict_.dctfindclose(search);
  }

  void row(std::int32_t i) {
    const std::int32_t cls = optset::roundint(rec_->value);
    // Both the class and the row index are range-checked; an out-of-range record changes nothing.
    if (cls < classplain || cls > classlocal || i >= gcdata::mymodel.rows) return;
    state.baronequclass[static_cast<std::size_t>(i)] = cls;
    state.equclassused = true;
  }

  // The record's rule on column j (0-based); allcolumns: the record names every variable.
  void column(std::int32_t j, bool allcolumns) {
    gcdata::tmodel& m = gcdata::mymodel;
    const auto k = static_cast<std::size_t>(j);
    double v = rec_->value;
    switch (rec_->kind) {
      case optbaron::dotlo:
        // Bounds are compared with the saved bounds, not the current ones, so among several
        // records on one column the last accepted one stands. A lower bound is only raised, unless
        // the loaded bound was valmin: with a saved lower bound of 0, lo -5 is ignored and lo 3
        // sets 3.
        if (m.scaleopt != 0 && k < m.colscale.size()) v /= m.colscale[k];
        if (saved_.lower[k] == zlmspecs::valmin || v > saved_.lower[k]) m.collower[k] = v;
        break;
      case optbaron::dotup:
        if (m.scaleopt != 0 && k < m.colscale.size()) v /= m.colscale[k];
        // An upper bound is only lowered, except that a record on all variables always replaces a
        // loaded valpin.
        if ((allcolumns && saved_.upper[k] == zlmspecs::valpin) || saved_.upper[k] > v)
          m.colupper[k] = v;
        break;
      case optbaron::dotprior:
        if (k < m.colpriority.size()) m.colpriority[k] = v;
        break;
      default:
        break;
    }
  }

  const savedbounds& saved_;
  dctmdodef::tdctreader& dict_;
  const optbaron::dotrecord* rec_ = nullptr;
  q5rt::sstr display_;
};

// The dot options through the dictionary; false when they are skipped.
void dotoptions(const optbaron::toptconvert& bo, const savedbounds& saved) {
  gcdata::tmodel& m = gcdata::mymodel;
  if (m.dictfile.empty()) {
    gcdata::gclogstat("*** Could not load dictionary from empty dictfile name.");
    gcdata::gclogstat("*** Skipping all .(lo,up,prior) options.");
    return;
  }
  q5rt::sstr msg;
  auto dict = std::make_unique<dctmdodef::tdctreader>(msg);
  if (!msg.empty()) {
    gcdata::gclogstat(
        "*** Could not load dictionary library. Skipping all .(lo,up,prior) options.");
    gcdata::gclogstat(q5rt::concat("*** MSG: ", msg));
    return;
  }
  if (dict->dctloadex(m.dictfile, msg) != 0) {
    gcdata::gclogstat(q5rt::concat("*** Could not open dictfile ", m.dictfile,
                                   " Skipping all .(lo,up,prior) options."));
    gcdata::gclogstat(q5rt::concat("*** ", msg));
    return;
  }
  const std::int32_t count = bo.optdotcount();
  // With no records, the objective handling and the change count below are skipped, and
  // state.optbounds keeps its value.
  if (count == 0) return;
  gcdata::gclogstat(q5rt::concat("--- Processing ", num(count), " DOT options"));
  dotapplier applier(saved, *dict);
  for (std::int32_t k = 1; k <= count; ++k) {
    optbaron::dotrecord rec;
    bo.optdotrecord(k, rec);
    applier.apply(rec);
  }
  // objvar is 1-based; a reformulated objective gets free bounds and priority 1, overriding any
  // dot record on it.
  if (state.objreform > 0 && m.objvar >= 1 && m.objvar <= m.cols) {
    gcdata::element(m.collower, m.objvar) = zlmspecs::valmin;
    gcdata::element(m.colupper, m.objvar) = zlmspecs::valpin;
    if (static_cast<std::size_t>(m.objvar) <= m.colpriority.size())
      gcdata::element(m.colpriority, m.objvar) = 1;
  }
  // Each differing lower and upper bound counts once, so a column with both bounds changed counts
  // 2; the objective's reopening is included.
  std::int32_t changed = 0;
  for (std::size_t j = 0; j < m.collower.size(); ++j) {
    if (m.collower[j] != saved.lower[j]) ++changed;
    if (m.colupper[j] != saved.upper[j]) ++changed;
  }
  state.optbounds = changed;
  gcdata::gclogstat(q5rt::concat("--- Modified ", num(changed), " variable bounds."));
}

// Priorities as BARON takes them: 1e299 (none) becomes 0, a positive one its inverse, any
// other 1.
void transformpriorities() {
  // Example: priority 4 becomes 0.25, so a larger priority gives a smaller value; 0 or a negative
  // value becomes 1.
  for (double& p : gcdata::mymodel.colpriority) {
    if (p == zlmspecs::valbig) {
      p = 0;
    } else if (p > 0) {
      p = 1 / p;
    } else {
      p = 1;
    }
  }
}

void replaceinfinitebounds(const optbaron::toptconvert& bo) {
  gcdata::tmodel& m = gcdata::mymodel;
  // The option's absolute value is used, and 0 turns replacement off. With option -1e10, a valmin
  // lower bound becomes -1e10 and a valpin upper bound 1e10, each counted, except on the objective
  // column.
  const double v = std::fabs(bo.getnumber(optbaron::ixinfbnd));
  if (v == 0) return;
  std::int32_t count = 0;
  for (std::int32_t j = 0; j < m.cols; ++j) {
    if (j + 1 == m.objvar) continue;
    const auto k = static_cast<std::size_t>(j);
    if (m.collower[k] == zlmspecs::valmin) m.collower[k] = -v, ++count;
    if (m.colupper[k] == zlmspecs::valpin) m.colupper[k] = v, ++count;
  }
  if (count > 0) {
    gcdata::gclogstat(q5rt::concat("*** ", num(count), " +/- INF bound(s) have been reset to +/- ",
                                   strutilx::dbltostr(v)));
  }
}

}  // namespace

void applydotoptions(const optbaron::toptconvert& bo, const savedbounds& saved) {
  // Order matters: priorities are inverted only after the dot records set them, and infinite
  // bounds are replaced after optbounds is counted, so replacements do not count as modified
  // bounds.
  dotoptions(bo, saved);
  transformpriorities();
  replaceinfinitebounds(bo);
}

}  // namespace gcbaron
