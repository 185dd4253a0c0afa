// After BARON's run: the tim line, the summary copied into the status file, BARON's codes
// mapped to the solver and model status, the res file, the gap report, the row levels,
// phase one and the release of the run's option set and maps.
#include "baron/gcbaron_results.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

#include "baron/gcbaron.h"
#include "baron/gcbaron_resfile.h"
#include "baron/gcbaron_resultkit.h"
#include "baron/gcbaron_rowlevels.h"
#include "baron/optbaron.h"
#include "frame/q5utils.h"
#include "frame/statlib.h"
#include "frame/strutilx.h"
#include "frame/strutilx_numbers.h"
#include "funclib/mathnew.h"
#include "instance/ctvproc.h"
#include "instance/gcdata.h"
#include "instance/zlmspecs.h"

namespace gcbaron {

namespace {

using gcdata::gclogstat;
using gcdata::headitem3;
using gcdata::headitem6;
using gcdata::headobjective;
using gcdata::headtime;
using gcdata::tailbound;
using gcdata::tailiterations;
using zlmspecs::modelstatus;
using zlmspecs::solvestatus;

// Integers become decimal text with width 0. The enum overload below formats BARON's and Zolm's
// status codes by their underlying integer value.
q5rt::sstr num(std::int64_t v) { return strutilx::inttostrw(v, 0); }
template <typename code>
requires std::is_enum_v<code> q5rt::sstr num(code c) { return num(static_cast<std::int64_t>(c)); }
// True when c equals a member of the list; an empty list gives false.
template <typename code>
bool oneof(code c, std::initializer_list<code> set) {
  return std::find(set.begin(), set.end(), c) != set.end();
}
// A real as the reports write it; the not-available value as "NA".
q5rt::sstr real(double v) {
  // The test is exact equality with valna, so only that one sentinel prints as NA.
  return v == zlmspecs::valna ? q5rt::sstr::cut("NA") : strutilx::dbltostr(v);
}

// The level of a column until BARON's answer gives one.
constexpr double levelpreset = 88888;
// The evaluation error lines of one run that the log shows.
constexpr std::int32_t evalerrorlines = 5;

// The values of the tim line.
struct timvalues {
  // Both bounds start as not available, so a tim line that lacks them leaves NA in the gap report.
  double zlbest = zlmspecs::valna;
  double zub = zlmspecs::valna;
  baronsolverstatus barstatus{};
  baronmodelstatus baronmodel{};
  // Set to -2 when the tim line's field cannot be read; gapreport reports any value below -1 as
  // unexpected and then makes it -1.
  std::int32_t missingbnd = 0;
  std::int32_t itera = 0;
  // -3, -2 and -1 have fixed meanings in readtim; any other value is the node where the solution
  // was found.
  std::int32_t nodeopt = 0;
  std::int32_t nodememmax = 0;
  double time = 0;
  // This text is kept only when nodeopt cannot be read from the tim line.
  q5rt::sstr nodemessage = q5rt::sstr::cut("bad nodeopt code");
};

// One pass over a run's result files into the global model record. It collects the tim values, the
// solver status, the candidate model status and the out-of-range counts between steps; construct
// it for one run and call run once.
class postrun {
 public:
  // The result files are held by reference and must outlive this object; the summary path is
  // copied.
  explicit postrun(const resultfiles& files)
      : files_(files), m_(gcdata::mymodel), sumpath_(files.sum) {}

  // steps may stop at any point, but run always zeroes the row levels if no evaluation wrote them,
  // then turns out-of-range column levels into +INF. The return value is that of steps.
  bool run() {
    const bool done = steps();
    if (!rowsevaluated_) std::fill(m_.rowlevel.begin(), m_.rowlevel.end(), 0.0);
    ordinaryanswer();
    return done;
  }

 private:
  // start must come first, because it resets the statuses and arrays that every later step
  // overwrites. readtim comes before copysum because copysum's messages depend on barstatus and
  // parsingtimeout.
  bool steps() {
    start();
    if (!readtim()) return false;
    bool mapping = true;
    // copysum always runs; the parsing timeout is checked only when the summary could not be
    // opened. That case is a time limit with an unknown model status.
    if (!copysum() && parsingtimeout()) {
      gclogstat("*** Time limit exceeded in parsing phase.");
      gcdata::gcsetstatus(solvestatus::resourceinterrupt, modelstatus::nosolutionreturned);
      t_.baronmodel = baronmodelstatus::nosolution;
      mapping = false;
    }
    if (mapping) {
      mapsolverstatus();
      mapmodelstatus();
    }
    // readres adds its count of out-of-range values to the tim line's count, while its row count
    // replaces the earlier one.
    const resresult res = readres(files_, {t_.baronmodel, candidate_, t_.nodeopt, t_.zub});
    outofrange_ += res.outofrange;
    rowsoutofrange_ = res.rowsoutofrange;
    rowsevaluated_ = res.rowsevaluated;
    // Returning false here leaves the option set and maps in place in postbaron. The row levels
    // stay as readres wrote them, or are zeroed by run if it wrote none.
    if (res.outcome == resoutcome::stop) return false;
    if (res.outcome == resoutcome::nosolution) {
      gclogstat("*** No solution found - further Baron post processing aborted");
      return false;
    }
    t_.zub = res.zub;
    gapreport(res.solutions);
    // For a CNS model any found solution becomes solved with objective 0, replacing the status
    // that gapreport just set.
    if (m_.modeltype == ctvproc::proc_cns && solved()) {
      setmodelstatus(modelstatus::solved);
      m_.headinfo[headobjective] = 0;
    }
    // The row levels are recomputed at the final column levels, with the dictionary loaded only if
    // a row fails. This count replaces the one from readres.
    rowsoutofrange_ = evaleqs(nullptr);
    rowsevaluated_ = true;
    // Phase one must follow the row levels, since it compares each row's level with its right-hand
    // side.
    if (state.optphaseone != 0) phaseone();
    return true;
  }

  // The model status keeps the solver status as set.
  void setmodelstatus(modelstatus ms) { gcdata::gcsetstatus(m_.solvestat, ms); }

  // A CNS model whose solution BARON found.
  bool solved() const {
    return oneof(m_.modelstat, {modelstatus::optimal, modelstatus::locallyoptimal,
                                modelstatus::feasiblesolution, modelstatus::integersolution});
  }

  // The column levels as Zolm reads them, last, since the row levels are computed from
  // BARON's own levels (the other values are stored so as they are read), and the one line
  // that counts the values at or above 1e300.
  void ordinaryanswer() {
    // A local sum, so ordinary can add each column it turns into +INF without changing the
    // members.
    std::int32_t outofrange = outofrange_ + rowsoutofrange_;
    for (double& level : m_.collevel) level = ordinary(level, outofrange);
    // Nothing is logged when the count is 0; a count of 1 prints "1 value" and a count of 3 prints
    // "3 values".
    if (outofrange == 0) return;
    gclogstat(q5rt::concat("*** ", num(outofrange), outofrange == 1 ? " value" : " values",
                           " of BARON's answer at or above 1E300 set to +INF"));
  }

  // BARON's time ran out before it had a model status.
  bool parsingtimeout() const {
    return t_.barstatus == baronsolverstatus::timelimit &&
           t_.baronmodel == baronmodelstatus::unknown;
  }

  // Decides whether a found solution is reported as an integer solution rather than a feasible
  // one.
  bool discrete() const {
    return (m_.modeltype == ctvproc::proc_mip || m_.modeltype == ctvproc::proc_minlp ||
            m_.modeltype == ctvproc::proc_miqcp) &&
           m_.relaxed == 0;
  }

  // Resets the evaluation-error count and its limit of 5 lines, and installs logmatherror as the
  // library's error callback. It presets every column level to 88888 and the marginals to 0, and
  // sets systemfailure/errornosolution as the status that stays if no later step sets one.
  void start() {
    state.evalerrors = 0;
    state.evalerrormax = evalerrorlines;
    mathnew::linklogerror(state.mnrec, &logmatherror);
    gcdata::gcallocsolution(gcdata::basissuperbasic);
    m_.collevel.assign(static_cast<std::size_t>(m_.cols), levelpreset);
    m_.colmarginal.assign(static_cast<std::size_t>(m_.cols), 0);
    m_.rowmarginal.assign(static_cast<std::size_t>(m_.rows), 0);
    // The objective, the time and head item 3 read NA until a step supplies them.
    for (const std::size_t k : {headitem3, headtime, headobjective})
      m_.headinfo[k] = zlmspecs::valna;
    gcdata::gcsetstatus(solvestatus::systemfailure, modelstatus::errornosolution);
  }

  static void echo(std::string_view label, std::string_view value) {
    statlib::gcstat(q5rt::concat(label, value));
  }

  // The tim line; false when the file cannot be read (the run's answer is then 10/12).
  bool readtim() {
    // With an empty file, first stays empty and every field fails to parse. Both reals become NA
    // and barstatus becomes insufficientmemorytoinitialize with a solver-failure status.
    const q5rt::sstr path = files_.tim;
    linereader f;
    const opened rc = f.open(path, files_.timlimit);
    if (!rc.ok()) {
      gcdata::gcsetstatus(solvestatus::solverfailure, modelstatus::errorunknown);
      couldnotopen(path, rc);
      return false;
    }
    std::string_view first;
    if (!f.next(first) && f.broken()) {
      gcdata::gcsetstatus(solvestatus::solverfailure, modelstatus::errorunknown);
      couldnotread(path, f);
      return false;
    }
    // The line into the notes labelled with the summary's path, the label that readers of
    // the status file look for; its numbers are named below.
    statlib::gcstat(q5rt::concat(sumpath_, " ", "    = ", first));
    q5rt::sstr line = q5rt::sstr::cut(q5rt::trim(first));
    q5rt::sstr token;
    cuttoken(token, line);
    // The four leading fields are only echoed into the status file and are not used.
    for (int k = 0; k < 4; ++k) {
      std::int32_t skip = 0;
      (void)nexti(skip, token, line);
      echo(" skip       = ", num(skip));
    }
    double first_real = 0, second_real = 0;
    bool firstok = nextr(first_real, token, line) == 0;
    bool secondok = nextr(second_real, token, line) == 0;
    if (!firstok) first_real = zlmspecs::valna;
    if (!secondok) second_real = zlmspecs::valna;
    // When maximizing outside phase one the two reals swap roles. For example, fields 10 and 12
    // give zlbest 12 and zub 10. The ok flags swap with the values, so each still follows its own
    // number.
    if (m_.maximize != 0 && state.optphaseone == 0) {
      std::swap(first_real, second_real);
      std::swap(firstok, secondok);
    }
    t_.zlbest = first_real;
    t_.zub = second_real;
    echo(" zlbest     = ", real(t_.zlbest));
    echo(" zub        = ", real(t_.zub));
    // The bound goes into the tail info only when its own token parsed.
    m_.tailinfo[tailbound] = firstok ? ordinary(t_.zlbest, outofrange_) : zlmspecs::valna;

    std::int32_t code = 0;
    const bool barok = nexti(code, token, line) == 0;
    // The code is stored even when parsing failed; the failure branch below then replaces it.
    t_.barstatus = baronsolverstatus{code};
    echo(" barstatus  = ", num(t_.barstatus));
    if (!barok) {
      gclogstat("*** could not extract Baron Status code");
      gcdata::gcsetstatus(solvestatus::solverfailure, modelstatus::errorunknown);
      t_.barstatus = baronsolverstatus::insufficientmemorytoinitialize;  // a solver failure
    }
    // code may still hold the solver status from above if this parse fails, which is why the
    // failure branch sets unknown.
    const bool modelok = nexti(code, token, line) == 0;
    t_.baronmodel = baronmodelstatus{code};
    echo(" modelstatus= ", num(t_.baronmodel));
    if (!modelok) {
      gclogstat("*** could not extract Model Status code");
      gcdata::gcsetstatus(solvestatus::solverfailure, modelstatus::errorunknown);
      t_.baronmodel = baronmodelstatus::unknown;
    }
    if (nexti(t_.missingbnd, token, line) != 0) t_.missingbnd = -2;
    echo(" missingbnd = ", num(t_.missingbnd));
    const bool iteraok = nexti(t_.itera, token, line) == 0;
    echo(" itera      = ", num(t_.itera));
    // A negative iteration count is recorded as 0.
    if (iteraok) m_.tailinfo[tailiterations] = t_.itera >= 0 ? t_.itera : 0;
    const bool nodeok = nexti(t_.nodeopt, token, line) == 0;
    echo(" nodeopt    = ", num(t_.nodeopt));
    if (!nodeok) {
      statlib::gclog("*** nodeopt decodong error");
    } else if (t_.nodeopt == -3) {
      t_.nodemessage = q5rt::sstr::cut("no solution found");
    } else if (t_.nodeopt == -2) {
      t_.nodemessage = q5rt::sstr::cut("initial point is best found");
    } else if (t_.nodeopt == -1) {
      t_.nodemessage = q5rt::sstr::cut("best solution found during preprocessing");
    } else {
      t_.nodemessage = q5rt::concat("found at node ", num(t_.nodeopt));
    }
    (void)nexti(t_.nodememmax, token, line);
    echo(" nodememmax = ", num(t_.nodememmax));
    // For example, with fields 3.2 and 5.0: when reportcputime is false the second parse gives
    // headtime 5.0; when it is true, only 3.2 is read.
    std::optional<double> time;  // the wall clock's time unless BARON measured processor time
    if (nextr(t_.time, token, line) == 0) time = t_.time;
    if (!state.reportcputime && nextr(t_.time, token, line) == 0) time = t_.time;
    if (time) m_.headinfo[headtime] = ordinary(*time, outofrange_);
    // The echo shows t_.time even when no time parsed, in which case it prints the preset 0.
    echo(" totaltime  = ", strutilx::dbltostr(t_.time));
    return true;
  }

  // BARON's summary into the status file, its closing part (from the total time of older
  // output or the wall clock time of today's, up to the closing line) copied into the
  // listing; false when it cannot be opened. The summary serves that copy alone: one that
  // cannot be read to its end loses the rest of its copy, never the answer, and the copy
  // stops at its own bound. A summary sent to a device (SumName /dev/null) was written, only
  // not kept: one line says so, and its absence tells nothing of BARON's run.
  bool copysum() {
    linereader f;
    const opened rc = f.open(sumpath_, files_.sumlimit);
    // The device test comes before ok(), so a summary sent to a device counts as copied and
    // returns true.
    if (rc.error == 0 && q5utils::isdevice(rc.kind)) {
      gclogstat(
          q5rt::concat("--- No summary to copy: ", sumpath_, " is ", q5utils::kindwords(rc.kind)));
      return true;
    }
    if (!rc.ok()) {
      // Missing where the run could not make it: the cause that kept BARON from writing it.
      opened shown = rc;
      // A missing file is reported with the cause the run recorded for it, when there is one.
      if (rc.error == ENOENT && files_.sumcause != 0) shown.error = files_.sumcause;
      // No open error is logged after a syntax error or a parsing timeout.
      if (t_.barstatus != baronsolverstatus::syntaxerror && !parsingtimeout())
        couldnotopen(sumpath_, shown);
      return false;
    }
    statlib::gcstatedit('_');
    std::int64_t copied = 0;
    std::string_view line;
    while (f.next(line)) {
      // The added 1 counts each line's line end. The copy stops at the first line that would push
      // the total past maxsumcopy, and that line is not written.
      copied += static_cast<std::int64_t>(line.size()) + 1;
      if (copied > maxsumcopy) {
        statlib::gcstat(q5rt::concat("--- Summary cut after ", num(maxsumcopy),
                                     " bytes: the rest of ", sumpath_, " is not copied"));
        statlib::gcstatcoff();
        break;
      }
      // substr(0, 20) returns the whole line when it is shorter, so short lines simply fail both
      // comparisons. The start and end markers are still written themselves.
      const std::string_view head = line.substr(0, 20);
      if (head == "  Total time elapsed" || line.starts_with(" Wall clock time:"))
        statlib::gcstatcon();
      if (head == "====================" || head == " All done with probl") statlib::gcstatcoff();
      statlib::gcstat(line);
    }
    statlib::gcstatedit('=');
    // A read error after some lines is logged, but the function still returns true.
    if (f.broken()) couldnotread(sumpath_, f);
    return true;
  }

  // This sets only solvestat_ and sometimes candidate_. mapmodelstatus and gapreport pass them to
  // gcsetstatus.
  void mapsolverstatus() {
    switch (t_.barstatus) {
      case baronsolverstatus::normalcompletion:
      case baronsolverstatus::userheuristictermination:
        solvestat_ = solvestatus::normalcompletion;
        break;
      case baronsolverstatus::insufficientmemoryfornodes:
        solvestat_ = solvestatus::terminatedbysolver;
        break;
      case baronsolverstatus::iterationlimit:
        solvestat_ = solvestatus::iterationinterrupt;
        break;
      case baronsolverstatus::timelimit:
        solvestat_ = solvestatus::resourceinterrupt;
        break;
      case baronsolverstatus::numericalsensitivity:
        solvestat_ = solvestatus::normalcompletion;
        gclogstat("--- Numerical difficulties in final local search");
        // The run counts as normal completion, but the candidate status handed to readres is
        // lowered from optimal.
        candidate_ = discrete() ? modelstatus::integersolution : modelstatus::feasiblesolution;
        break;
      case baronsolverstatus::userinterruption:
        solvestat_ = solvestatus::userinterrupt;
        break;
      case baronsolverstatus::insufficientmemorytoinitialize:
        solvestat_ = solvestatus::solverfailure;
        break;
      case baronsolverstatus::unknown:
        solvestat_ = solvestatus::solverfailure;
        gclogstat("*** BARON development exit barstatus=8");
        gclogstat(q5rt::concat("*** report to ", gcdata::supportaddress));
        break;
      case baronsolverstatus::terminatedbybaron:
        solvestat_ = solvestatus::terminatedbysolver;
        gclogstat("*** terminated by BARON barstatus=9");
        gclogstat("*** inspect listing file carefully");
        break;
      case baronsolverstatus::syntaxerror:
        solvestat_ = solvestatus::solverfailure;
        gclogstat("*** BARON syntax errors barstatus=10");
        gclogstat(q5rt::concat("*** report to ", gcdata::supportaddress));
        break;
      default:
        solvestat_ = solvestatus::solverfailure;
        gclogstat(q5rt::concat("*** unknown barstatus code= ", num(t_.barstatus), " on ", sumpath_,
                               " file"));
        // An unknown code is treated as a BARON termination by the steps that follow.
        t_.barstatus = baronsolverstatus::terminatedbybaron;
        break;
    }
  }

  void mapmodelstatus() {
    baronmodelstatus& ms = t_.baronmodel;
    // After these conclusive statuses, a missing-bounds count would only add warnings, so it is
    // cleared.
    if (oneof(ms, {baronmodelstatus::optimal, baronmodelstatus::infeasible,
                   baronmodelstatus::unbounded, baronmodelstatus::intermediatefeasible})) {
      statlib::gcstat(" reset missingbounds to 0");
      t_.missingbnd = 0;
    }
    bool mayhavesolution = oneof(ms, {baronmodelstatus::optimal, baronmodelstatus::unbounded,
                                      baronmodelstatus::intermediatefeasible});
    switch (ms) {
      case baronmodelstatus::optimal:
        break;
      case baronmodelstatus::infeasible:
        gcdata::gcsetstatus(solvestat_, modelstatus::infeasiblenosolution);
        break;
      case baronmodelstatus::unbounded:
        candidate_ = modelstatus::unbounded;
        break;
      case baronmodelstatus::intermediatefeasible:
        candidate_ = discrete() ? modelstatus::integersolution : modelstatus::feasiblesolution;
        // Rewritten to optimal so readres and gapreport treat it as a solution; candidate_ keeps
        // the weaker status.
        ms = baronmodelstatus::optimal;
        break;
      case baronmodelstatus::unknown:
        if (t_.barstatus == baronsolverstatus::normalcompletion) {
          if (t_.missingbnd != 0) gclogstat("*** Bounds too wide - model status uncertain");
          gcdata::gcsetstatus(solvestat_, modelstatus::nosolutionreturned);
        } else if (t_.barstatus == baronsolverstatus::timelimit) {
          gclogstat("*** Time or user interrupt, gap calculations");
          gclogstat("*** are invalid because of an incomplete solution.");
          solvestat_ = solvestatus::userinterrupt;
          candidate_ = modelstatus::feasiblesolution;
          ms = baronmodelstatus::optimal;
          mayhavesolution = true;
        } else if (t_.barstatus == baronsolverstatus::syntaxerror) {
          gclogstat("*** no solution found barstatus=10");
          gcdata::gcsetstatus(solvestat_, modelstatus::nosolutionreturned);
        } else {
          gclogstat("*** no solution found");
          gcdata::gcsetstatus(solvestat_, modelstatus::errorunknown);
        }
        break;
      case baronmodelstatus::nosolution:
        // The candidate stays errornosolution unless the numerical-sensitivity case lowered it.
        gcdata::gcsetstatus(solvestat_, candidate_);
        break;
      default:
        gclogstat(
            q5rt::concat("*** unknown modelstatus code= ", num(ms), " on ", sumpath_, " file"));
        ms = baronmodelstatus::unknown;
        gcdata::gcsetstatus(solvestat_, modelstatus::errorunknown);
        break;
    }
    // nodeopt -3 means no solution was found, which overrides a status that claimed one.
    if (mayhavesolution && t_.nodeopt < -2)
      gcdata::gcsetstatus(solvestatus::resourceinterrupt, modelstatus::nosolutionreturned);
  }

  void gapreport(std::int32_t solutions) {
    // objvar is a 1-based column number; outside 1..cols the objective keeps NA.
    if (m_.objvar >= 1 && m_.objvar <= m_.cols)
      m_.headinfo[headobjective] = ordinary(gcdata::element(m_.collevel, m_.objvar));
    if (t_.missingbnd == -1) {
      gclogstat("*** Bounds were not checked - solution may not be global");
    } else if (t_.missingbnd > 0) {
      gclogstat("*** Bounds too wide - solution may not be global");
    } else if (t_.missingbnd < -1) {
      gclogstat("*** Unexpected missingbounds code - solution may not be global");
      t_.missingbnd = -1;
    }
    m_.headinfo[headitem3] = 0;
    m_.headinfo[headitem6] = 0;
    double absgap = absolutegap(t_.zub, t_.zlbest);
    // An optimal LP or RMIP has no gap, so the best bound is made equal to the solution.
    if ((m_.modeltype == ctvproc::proc_lp || m_.modeltype == ctvproc::proc_rmip) &&
        t_.baronmodel == baronmodelstatus::optimal) {
      absgap = 0;
      t_.zlbest = t_.zub;
    }
    // With more than one solution the node text no longer applies to the one reported.
    if (solutions > 1) t_.nodemessage.clear();
    gclogstat("");
    // Unbounded returns before any gap lines are written.
    if (candidate_ == modelstatus::unbounded) {
      gclogstat("Problem found to be unbounded.");
      gclogstat("");
      gcdata::gcsetstatus(solvestat_, modelstatus::unbounded);
      return;
    }
    const double relgap = relativegap(t_.zub, t_.zlbest);
    gclogstat(q5rt::concat("Solution      = ", real(t_.zub), "  ", t_.nodemessage));
    gclogstat(q5rt::concat("Best possible = ", real(t_.zlbest)));
    gclogstat(q5rt::concat("Absolute gap  = ", real(absgap),
                           "  optca = ", sysutils::q5_floattostr(files_.optca)));
    gclogstat(q5rt::concat("Relative gap  = ", real(relgap),
                           "  optcr = ", strutilx::dbltostr(files_.optcr)));
    gclogstat("");
    // An NA gap never closes. For example, a relative gap of 1e-10 closes, and so does an absolute
    // gap of 1e-9.
    const bool gapclosed = (relgap != zlmspecs::valna && relgap <= 2e-9) ||
                           (absgap != zlmspecs::valna && absgap <= 1.1e-9);
    // Optimal also requires no bounds option and missingbnd 0. A MIP with a closed gap but
    // missingbnd 3 falls through to integersolution.
    if (gapclosed && state.optbounds == 0 && t_.missingbnd == 0) {
      gcdata::gcsetstatus(solvestat_, modelstatus::optimal);
      return;
    }
    if (gapclosed && state.optbounds > 0) {
      gclogstat("***");
      gclogstat("*** Option bounds - solution may not be global");
      gclogstat("***");
    }
    // Discrete models get integersolution; others get locallyoptimal when duals exist, otherwise
    // feasiblesolution.
    gcdata::gcsetstatus(solvestat_, discrete()        ? modelstatus::integersolution
                                    : state.haveduals ? modelstatus::locallyoptimal
                                                      : modelstatus::feasiblesolution);
  }

  void phaseone() {
    // The objective row's level is set to its right-hand side.
    if (m_.objrow >= 1 && m_.objrow <= m_.rows)
      gcdata::element(m_.rowlevel, m_.objrow) = gcdata::element(m_.rowrhs, m_.objrow);
    m_.headinfo[headobjective] = t_.zub == zlmspecs::valna ? t_.zub : ordinary(t_.zub, outofrange_);
    statlib::gcstatc("***************************************");
    statlib::gcstatc("**** This is the PhaseOne solution ****");
    statlib::gcstatc("***************************************");
    // A phase-one objective above 1e-10 means some row is violated, so the model is reported
    // infeasible.
    setmodelstatus(t_.zub > 1e-10 ? modelstatus::infeasible : modelstatus::feasiblesolution);
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_.rows); ++i) {
      const double d = m_.rowlevel[i] - m_.rowrhs[i];
      const std::int32_t type = m_.rowtype[i];
      // Rows are checked with a tolerance of 1e-6. For example, a >= row at 4.9999995 with
      // right-hand side 5 has d = -5e-7 and is not marked. Rows that are not E, G or L are never
      // marked, and no status is cleared here.
      const bool violated = (type == zlmspecs::rowe && std::fabs(d) >= 1e-6) ||
                            (type == zlmspecs::rowg && d <= -1e-6) ||
                            (type == zlmspecs::rowl && d >= 1e-6);
      if (violated) m_.rowstatus[i] = gcdata::statusinfeasible;
    }
  }

  const resultfiles& files_;
  gcdata::tmodel& m_;
  const q5rt::sstr sumpath_;
  timvalues t_;
  solvestatus solvestat_ = solvestatus::solverfailure;
  modelstatus candidate_ = modelstatus::errornosolution;
  std::int32_t outofrange_ = 0;      // values of the tim line, marginals
  std::int32_t rowsoutofrange_ = 0;  // row levels of the last computation
  // The rows' levels are written: when no answer was evaluated, they are written 0 last.
  bool rowsevaluated_ = false;
};

}  // namespace

// Each call runs a fresh postrun over the given files.
bool readresults(const resultfiles& files) { return postrun(files).run(); }

void postbaron() {
  if (!optbaron::bo) return;
  // When the results stop early, the equation classes, the maps and the option set are kept.
  if (!readresults(resultfilesof(*optbaron::bo))) return;
  state.baronequclass.clear();
  state.baronequtozolm.clear();
  state.baronvartozolm.clear();
  optbaron::bofini();
}

}  // namespace gcbaron
