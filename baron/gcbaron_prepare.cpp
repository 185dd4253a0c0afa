// The preparation of one BARON run: the quadratic check (its own files proved and freed just
// before it), BARON's option set, scratch names, the external NLP solver check, the checks of
// the run's files (runfiles: each option names a file of its own, and every name the run
// writes is proved; only then are the run's own scratch names freed), the objective
// reformulation switch, dot options and bound adjustments, the input file, the hessian files,
// the map file, the removal of old result files and the command line.
#include <filesystem>
#include <system_error>

#include "baron/gcbaron.h"
#include "baron/gcutil.h"
#include "baron/gcutil_qmaker.h"
#include "baron/optbaron.h"
#include "baron/runfiles.h"
#include "frame/q5platform.h"
#include "frame/q5process.h"
#include "frame/statlib.h"
#include "frame/strutilx.h"
#include "frame/strutilx_numbers.h"
#include "instance/ctvproc.h"
#include "instance/gcdata.h"
#include "instance/gdutils.h"
#include "instance/zlmconf.h"

namespace gcbaron {

namespace {

void log(std::string_view text) { gcdata::gclogstat(text); }

// The NLP solver option back to its default, with the warning that says so.
void resetnlpsolver(optbaron::toptconvert& bo, std::string_view warning) {
  const gcdata::tmodel& m = gcdata::mymodel;
  bo.setdefined(optbaron::ixnlpsol, false);
  const double v = bo.getnumber(optbaron::ixnlpsol);
  q5rt::sstr text;
  if (v == m.valpin) {
    text = q5rt::sstr::cut("+Inf");
  } else if (v == m.valmin) {
    text = q5rt::sstr::cut("-Inf");
  } else if (v == m.valeps) {
    text = q5rt::sstr::cut("Eps");
  } else {
    text = strutilx::dbltostr(v);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == 'E') {
        text[i] = 'e';
        break;
      }
    }
  }
  log(q5rt::concat("*** Warning: ExtNLPsolver ", warning, " Reset NLPSOL to ", text));
}

// The external NLP solver: a solver of the control file's table that can solve NLPs,
// optionally followed by a dot and digits. False when the control file cannot be read.
bool checkexternalnlp(optbaron::toptconvert& bo) {
  if (!bo.getdefined(optbaron::ixextnlpsolver)) return true;
  const q5rt::sstr s = bo.getactual(optbaron::ixextnlpsolver);
  std::string_view name = s;
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    const std::string_view rest = name.substr(dot + 1);
    name = name.substr(0, dot);
    if (rest.find_first_not_of("0123456789") != std::string_view::npos)
      resetnlpsolver(bo, "syntax wrong.");
  }
  if (strutilx::uppercase(name) == "BARON") {
    resetnlpsolver(bo, "cannot be BARON itself.");
    return true;
  }
  q5rt::sstr msg;
  zlmconf::tzlmconf table(msg);
  gdutils::tcontrolrec rec;
  rec.strs[0] = gcdata::mymodel.ctrlfile;
  if (!gdutils::screadcontrol(rec, msg, table)) {
    log(q5rt::concat("*** Cannot read control file. Please contact ", gcdata::supportaddress));
    log(q5rt::concat("*** Msg=", msg));
    return false;
  }
  const std::int32_t number = table.scalgnumber(name);
  if (number == 0) {
    resetnlpsolver(bo, "chosen unknown.");
  } else if (!table.sccapability(number, ctvproc::proc_nlp)) {
    resetnlpsolver(bo, "chosen not capable of solving NLPs.");
  }
  return true;
}

// True when the objective variable stands in its row alone, linearly: only then can the
// row be solved for it and the variable leave the model.
bool objvaronlyinobjrow() {
  const gcdata::tmodel& m = gcdata::mymodel;
  const zlmspecs::tjacrec* e = gcdata::element(m.colfirst, m.objvar);
  return e != nullptr && e->colnext == nullptr && e->row == m.objrow && !e->nonlin &&
         e->jacval != 0;
}

// On only for a plain objective row (control values) and at least two columns; the
// option can lower it.
std::int32_t objreformswitch(const optbaron::toptconvert& bo) {
  const gcdata::tmodel& m = gcdata::mymodel;
  std::int32_t on =
      m.ctlint24 == 0 && m.ctlint20 == 1 && m.ctlint22 == 0 && m.ctlint23 == 0 ? 1 : 0;
  on = std::min(on, optset::roundint(bo.getnumber(optbaron::ixobjreform)));
  if (m.cols <= 1 || m.objvar < 1 || m.objvar > m.cols || m.objrow < 1 || m.objrow > m.rows)
    return 0;
  if (static_cast<std::size_t>(m.objvar) > m.colfirst.size() || !objvaronlyinobjrow()) return 0;
  return on;
}

// The first steps up to the switches: false stops the run (the reason is logged).
bool optionset(optbaron::toptconvert& bo) {
  if (bo.optdefine() != 0) return log("*** option initialization failed"), false;
  if (bo.optgetzolm() != 0) return log("*** zolm option initialization failed"), false;
  runfiles::setscratchnames(bo);
  if (bo.optreporterrors() != 0) return log("*** interface initialization failed"), false;
  (void)bo.optreadoptions();
  bo.setactual(optbaron::ixctrlfile, gcdata::mymodel.ctrlfile);
  for (const std::uint8_t gap : {optbaron::ixepsa, optbaron::ixepsr}) {
    if (bo.getnumber(gap) < 1e-9) bo.setnumber(gap, 1e-9);
  }
  if (bo.getnumber(optbaron::ixhessian) == 0) bo.setdefined(optbaron::ixhessinst, false);
  if (bo.optreporterrors() != 0) return log("*** interface update failed"), false;
  state.objvarname =
      bo.getdefined(optbaron::ixobjvarname) ? bo.getactual(optbaron::ixobjvarname) : q5rt::sstr{};
  state.dotbaronly = false;
  state.skipstarting = bo.getdefined(optbaron::ixskipstart);
  state.optphaseone = optset::roundint(bo.getnumber(optbaron::ixphaseone));
  return true;
}

// Hessian 1 without a hessian control file: the run goes on without the hessian files (the
// input file then names no instruction copy), as after a control file that cannot be opened.
void hessianwithoutcontrol(optbaron::toptconvert& bo) {
  if (bo.getnumber(optbaron::ixhessian) == 0 || !bo.getactual(optbaron::ixhessctrl).empty()) return;
  log("*** Option HessCtrlName names no file: the hessian files are not written");
  bo.setnumber(optbaron::ixhessian, 0);
  bo.setdefined(optbaron::ixhessinst, false);
}

// BARON's input file made anew; false, with the open's two lines naming the cause, when it
// cannot be made under its name.
bool inputopened(q5rt::textfile& input, const optbaron::toptconvert& bo) {
  const q5rt::sstr name = bo.getactual(optbaron::ixbarname);
  if (const int rc = runfiles::cannotmake(runfiles::input, &bo); rc != 0) {
    gcutil::couldnotwrite(name, "", rc);
    return false;
  }
  return gcutil::open4create(input, name) == 0;
}

// False, logged and the cut file removed, when a write or the close of BARON's input file
// failed: BARON must not read a file that is cut or empty. written: the file as it was
// opened (the writer closes it itself).
bool inputwritten(q5rt::textfile& input, const q5utils::nameview& written) {
  const int rc = input.ioresult();
  if (rc == 0) return true;
  input.close();
  (void)input.ioresult();
  writefailed(input.name(), rc, written);
  return false;
}

// "baron" "<input file>" and the redirection of its output to the log.
std::string commandline(const optbaron::toptconvert& bo) {
  std::string line;
  switch (q5platform::osfiletype()) {
    case q5platform::filetype::unix_style:
      line = "baron";
      break;
    case q5platform::filetype::windows_style:
      line = "baron.exe";
      break;
    default:
      line = "Unknown_OS_Module";
      break;
  }
  line += " " + q5process::shellquoted(bo.getactual(optbaron::ixbarname));
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  cwd = strutilx::includetrailingpathdelimiterex(cwd).str();
  std::string redirect;
  statlib::getshortredirlogstr(redirect, cwd);
  constexpr std::string_view append = " >> ";
  if (gcdata::mymodel.logoption == 4 && redirect.starts_with(append)) {
    redirect = " | tee -a " + redirect.substr(append.size());
  }
  return line + redirect;
}

std::int32_t prepare(std::string& execline) {
  gcdata::tmodel& m = gcdata::mymodel;
  if (!runfiles::scratchnamesfit()) return 1;
  // A quadratic model is checked first: its rows decide before any option is read.
  if (runfiles::quadraticmodel()) {
    if (!runfiles::provedforcheck() || !runfiles::freeown(runfiles::freedforcheck, nullptr))
      return 1;
    if (gcutil::gcqmaker(gcutil::scratchname(runfiles::quadraticcheck), true) != 0) return 1;
  }
  optbaron::toptconvert& bo = optbaron::boinit();
  if (!optionset(bo)) return 1;
  if (!checkexternalnlp(bo)) return 1;
  hessianwithoutcontrol(bo);
  // Every check that can refuse the run comes before the first of BARON's files is freed or
  // written.
  if (!runfiles::optionnameswhole(bo) || !runfiles::distinct(bo) || !runfiles::quotable(bo) ||
      !runfiles::proved(bo))
    return 1;
  if (!runfiles::freeown(runfiles::freed, &bo)) return 1;
  if (state.optphaseone != 0) {
    log(q5rt::concat("--- Solving PhaseOne problem of type ",
                     strutilx::inttostrw(state.optphaseone, 0)));
    log("");
  }
  state.objreform = objreformswitch(bo);
  savedbounds saved;
  saved.take();
  state.baronequclass.assign(static_cast<std::size_t>(m.rows), 0);
  state.baronequtozolm.assign(static_cast<std::size_t>(m.rows), 0);
  state.baronvartozolm.assign(static_cast<std::size_t>(m.cols), 0);
  applydotoptions(bo, saved);

  const std::int32_t modeltype = m.modeltype;
  if (m.relaxed != 0) m.modeltype = ctvproc::proc_rminlp;
  q5rt::textfile input;
  if (!inputopened(input, bo)) {
    m.modeltype = modeltype;
    gcdata::gcsetstatus(zlmspecs::solvestatus::capabilityproblems,
                        zlmspecs::modelstatus::nosolutionreturned);
    return 1;
  }
  const q5utils::nameview opened = q5utils::q5viewopen(input.handle());
  const std::int32_t notes = writedotbar(input, &bo);
  const bool written =
      inputwritten(input, opened) && (bo.getnumber(optbaron::ixhessian) == 0 || writehessian(bo));
  m.modeltype = modeltype;
  if (!written || notes > 0) {
    gcdata::gcsetstatus(zlmspecs::solvestatus::capabilityproblems,
                        zlmspecs::modelstatus::nosolutionreturned);
    return written ? notes : 1;
  }
  writemapfile(runfiles::path(runfiles::map));
  saved.restore();
  if (!runfiles::removeresults(bo)) return 1;
  execline = commandline(bo);
  return 0;
}

}  // namespace

std::int32_t prebaron(std::string& execline) {
  execline.clear();
  return prepare(execline);
}

}  // namespace gcbaron
