// The row levels after BARON's run: each row's nonlinear part through the function library
// and its linear part from the Jacobian, at the column levels BARON reported; evaluation
// errors reported through the library's callback, with the row's name from the dictionary.
#include "baron/gcbaron_rowlevels.h"

#include <cmath>
#include <memory>

#include "baron/gcbaron.h"
#include "baron/gcbaron_dict.h"
#include "baron/gcbaron_resultkit.h"
#include "frame/strutilx_numbers.h"
#include "funclib/ctvnew.h"
#include "funclib/evalnew.h"
#include "instance/gcdata.h"
#include "instance/zlmspecs.h"

namespace gcbaron {

namespace {

constexpr std::string_view rowoverflow = "*** Evaluation error: row level beyond the double range";

}  // namespace

std::int32_t evaleqs(dctmdodef::tdctreader* dict) {
  gcdata::tmodel& m = gcdata::mymodel;
  std::unique_ptr<dctmdodef::tdctreader> own;
  bool triedown = false;
  std::int32_t outofrange = 0;
  for (std::int32_t r = 1; r <= m.rows; ++r) {
    double nonlinear = 0;
    std::int32_t errors = 0;
    if (const std::int32_t first = gcdata::elementor(m.rowfirstinstr, r, 0); first != 0) {
      q5rt::sstr msg;
      const int rc = evalnew::funeval(state.mnrec, first, gcdata::element(m.rowlastinstr, r),
                                      m.instr, m.pool, m.collevel, nonlinear, errors, msg);
      if (rc == 2) {
        gcdata::gclogstat(msg);
        ++errors;
      }
    }
    double linear = 0;
    for (const zlmspecs::tjacrec* e = gcdata::elementor(m.rowfirst, r, nullptr); e != nullptr;
         e = e->rownext) {
      if (!e->nonlin) linear += e->jacval * gcdata::element(m.collevel, e->col);
    }
    double level = nonlinear + linear;
    if (std::fabs(level) <= 1e-15) level = 0;
    if (std::isnan(level) || level == -HUGE_VAL) {
      // Levels within the double range can still give a row level below it (or no number
      // at all): an evaluation error of the row, whose level is then not available.
      ++errors;
      ++state.evalerrors;
      if (state.evalerrors <= state.evalerrormax) gcdata::gclogstat(rowoverflow);
      level = zlmspecs::valna;
    } else {
      level = ordinary(level, outofrange);  // an overflow to plus infinity too
    }
    if (errors > 0) {
      if (dict == nullptr && !triedown) {
        triedown = true;
        own = loaddict();
      }
      dctmdodef::tdctreader* names = dict != nullptr ? dict : own.get();
      q5rt::sstr rowname = names != nullptr ? dictname(*names, true, r) : q5rt::sstr{};
      if (rowname.empty()) rowname = strutilx::inttostrw(r, 0);
      gcdata::gclogstat(
          q5rt::concat("*** Error evaluating equation ", rowname,
                       " in solution reported by BARON, see previous line(s) for details."));
    }
    gcdata::element(m.rowlevel, r) = level;
    const bool relaxonly = gcdata::elementor(state.baronequclass, r, classplain) == classrelaxonly;
    if (gcdata::element(m.rowtype, r) == zlmspecs::rown || relaxonly)
      gcdata::element(m.rowbasis, r) = gcdata::basisbasic;
  }
  return outofrange;
}

int logmatherror(int rc, int ec, const q5rt::sstr& msg, void* /*usermem*/) {
  switch (rc) {
    case ctvnew::rc_ok:
    case ctvnew::rc_grad:
    case ctvnew::rc_hess:
      return 0;
    case ctvnew::rc_func:
      if (ec == ctvnew::ec_overflow) return 0;
      if (ec == ctvnew::ec_error) return 1;
      ++state.evalerrors;
      if (state.evalerrors <= state.evalerrormax)
        gcdata::gclogstat(q5rt::concat("*** Evaluation error: ", msg));
      return 1;
    case ctvnew::rc_system:
      q5rt::output().writeln("*** Illegal mathnew call in baron link");
      q5rt::output().writeln(q5rt::concat("*** Please report to ", gcdata::supportaddress));
      q5rt::output().flush();
      q5rt::halt(1);
    default:
      return rc;
  }
}

}  // namespace gcbaron
