// Project helper of the BARON translation, not a unit of the system.
//
// The files of one BARON run, in one table: how messages name each, who names it (the
// program's argument, the control file, an option, the link itself) and which of the run's
// file rules apply to it. The run preparation's file checks, the map file and the quadratic
// check take their names and rules from here alone: a file added to the table is checked by
// every rule its row names.
//
// Usage:
//   runfiles::setscratchnames(bo);                  // the options' scratch names
//   if (!runfiles::optionnameswhole(bo) || !runfiles::distinct(bo)) stop();
//   if (!runfiles::usable(runfiles::beforeinput, &bo)) stop();   // before anything goes
//   if (!runfiles::freeown(runfiles::freed, &bo)) stop();
//   const std::string map = runfiles::path(runfiles::map);
//
// Every check logs one "***" line naming the file and why when it refuses the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "baron/optbaron.h"
#include "frame/q5rt.h"
#include "instance/bridgenames.h"
#include "instance/gcdata.h"

namespace runfiles {

enum id : std::uint8_t {
  control,
  matrix,
  instructions,
  dictionary,
  optionfile,
  definitions,
  logfile,
  status,
  solution,
  input,
  map,
  tim,
  res,
  sum,
  opt,
  hessinst,
  hessctrl,
  qlisting,
  qdata,
  libraries,
  idcount
};

// Who names a file.
enum class namer : std::uint8_t {
  argument,     // the program's argument
  controlfile,  // a line of the control file
  option,       // a file-name option of BARON's option set (the user may set it)
  optionset,    // the option set: the system directory and its definition file's name
  link,         // the link itself: a scratch name of its own
};

// When the run has the file; no rule but quoting (which follows its option) applies otherwise.
enum class when : std::uint8_t {
  always,
  hessian,  // the hessian switch is on
  logfile,  // the log is written: to its file, to standard output, or both (log option)
};

// The rules (bits). Each asks the one view of a name (q5utils::q5viewname): what it resolves to
// through every link, or the file that writing under it creates.
enum rule : std::uint8_t {
  same = 1,           // compared for sameness: no file-name option may name the file of another
                      // option, nor a file of the run that no option names (writing there would
                      // destroy it); a character device is shared harmlessly unless both files
                      // refuse a device
  length = 2,         // an option's name: not empty, and whole (shorter than 255 characters)
  freed = 4,          // the link's own file: its name is freed before the input file is
                      // written (a regular file or a link to no device goes), then it is
                      // created anew
  freedforcheck = 8,  // the same, before the quadratic check of a quadratic model
  removed = 16,       // BARON's result: an old one goes before BARON starts
  nopipe = 32,        // a named pipe there would hang the run: refused
  quoted = 64,        // given to BARON between double quotes (whenever its option is defined)
  nodevice = 128,     // the link creates the file or reads it back whole: a device there
                      // (also behind links) is refused before BARON
};

struct runfile {
  id file;
  std::string_view noun;    // how "***" lines name it
  std::string_view phrase;  // "the <noun><phrase>" when an option names it
  namer namedby;
  q5rt::sstr gcdata::tmodel::*field;  // the model record's name of it (argument, control file)
  std::uint8_t option;                // the option that carries its name; nooption: none
  std::string_view base;              // its scratch base name (an option's default)
  when in;
  std::uint8_t rules;
};

inline constexpr std::uint8_t nooption = 255;

// clang-format off
inline constexpr std::array<runfile, idcount> files = {{
  // The files the run reads.
  {control,      "control file",           ", which the run reads",
   namer::argument,    &gcdata::tmodel::ctrlfile,  optbaron::ixctrlfile, "",         when::always,  same | quoted},
  {matrix,       "matrix file",            ", which the run reads",
   namer::controlfile, &gcdata::tmodel::matfile,   nooption,             "",         when::always,  same},
  {instructions, "instruction file",       ", which the run reads",
   namer::controlfile, &gcdata::tmodel::instrfile, nooption,             "",         when::always,  same},
  {dictionary,   "dictionary",             ", which the run reads",
   namer::controlfile, &gcdata::tmodel::dictfile,  nooption,             "",         when::always,  same},
  {optionfile,   "option file",            ", which the run reads",
   namer::controlfile, &gcdata::tmodel::optfile,   nooption,             "",         when::always,  same},
  {definitions,  "option definition file", ", which the run reads",
   namer::optionset,   nullptr,            nooption,             "",         when::always,  same},
  // The files the run writes under the names the control file gives.
  {logfile,      "log file",               " of the run",
   namer::controlfile, &gcdata::tmodel::logfile,   nooption,             "",         when::logfile, same},
  {status,       "status file",            " of the run",
   namer::controlfile, &gcdata::tmodel::statfile,  nooption,             "",         when::always,  same},
  {solution,     "solution file",          " of the run",
   namer::controlfile, &gcdata::tmodel::solfile,   nooption,             "",         when::always,  same},
  // The files that pass between the link, BARON and the bridge.
  {input,        "BARON input file",       "",
   namer::option,      nullptr,            optbaron::ixbarname,  "mybaron",  when::always,  same | length | freed | nodevice},
  {map,          "map file",               " of the run",
   namer::link,        nullptr,            nooption,             bridgenames::mapbase, when::always,  same | freed | nodevice},
  {tim,          "result file",            "",
   namer::option,      nullptr,            optbaron::ixtim,      "tim",      when::always,  same | length | removed | nopipe | quoted | nodevice},
  {res,          "result file",            "",
   namer::option,      nullptr,            optbaron::ixres,      "res",      when::always,  same | length | removed | nopipe | quoted | nodevice},
  {sum,          "result file",            "",
   namer::option,      nullptr,            optbaron::ixsum,      "sum",      when::always,  same | length | removed | nopipe | quoted},
  {opt,          "option scratch file",    "",
   namer::option,      nullptr,            optbaron::ixopt,      "opt",      when::always,  same | length | quoted},
  {hessinst,     "hessian file",           "",
   namer::option,      nullptr,            optbaron::ixhessinst, "hessinst", when::hessian, same | length | freed | quoted | nodevice},
  {hessctrl,     "hessian control file",   "",
   namer::option,      nullptr,            optbaron::ixhessctrl, "",         when::hessian, same | length | nopipe | quoted | nodevice},
  // The quadratic check's files (the data file through the data-exchange library).
  {qlisting,     "quadratic check's listing",   "",
   namer::link,        nullptr,            nooption,             "zolmqzlm", when::always,  same | freedforcheck},
  {qdata,        "quadratic check's data file", "",
   namer::link,        nullptr,            nooption,             "zolmqvrk", when::always,  same | freedforcheck},
  // The folder of the libraries that BARON loads (the bridge, CPLEX's and Xpress's).
  {libraries,    "libraries",              "",
   namer::controlfile, &gcdata::tmodel::sysdir,    nooption,             "",         when::always,  quoted},
}};
// clang-format on

// One row per id, in the order of the ids; the rules that read an option's value only on rows
// that an option names, and the link's own files under a scratch name.
static_assert([] {
  for (std::size_t k = 0; k < files.size(); ++k) {
    const runfile& f = files[k];
    if (f.file != k) return false;
    if ((f.rules & (length | removed | nopipe)) != 0 && f.namedby != namer::option) return false;
    if ((f.rules & (freed | freedforcheck)) != 0 && f.base.empty()) return false;
  }
  return true;
}());

// Each row's name comes from where its namer says, so that path() finds it there: the
// argument's and the control file's from the model record's field (the only rows with
// one), an option's from its option (one row per option, each a valid index), the link's
// own from its scratch base name.
constexpr bool namesfit(const std::array<runfile, idcount>& rows) {
  std::array<bool, optbaron::optioncount> taken{};
  for (const runfile& f : rows) {
    const bool fromrecord = f.namedby == namer::argument || f.namedby == namer::controlfile;
    if (fromrecord != (f.field != nullptr)) return false;
    if (f.namedby == namer::option && f.option == nooption) return false;
    if (f.namedby == namer::link && f.base.empty()) return false;
    if (f.option == nooption) continue;
    if (f.option >= taken.size() || taken[f.option]) return false;
    taken[f.option] = true;
  }
  return true;
}
static_assert(namesfit(files));

// The name the quadratic check is given in the run (its files are qlisting and qdata).
inline constexpr std::string_view quadraticcheck = "zolmq";

// A file's path in this run. Files named by an option or the option set need bo (an empty
// path without it).
[[nodiscard]] std::string path(id file, const optbaron::toptconvert* bo = nullptr);

// True when writing under name a could destroy the file that b names, by the one view of both
// names: they resolve to one file (the same path, or the same file behind other names: a hard
// or a symbolic link, a linked folder) or will be created as one. A character device (the
// null device, a terminal) holds nothing to destroy: shared, it clashes only when neither
// name's file may be a device (devicekept false). A block device counts as a file.
[[nodiscard]] bool clash(std::string_view a, std::string_view b, bool devicekept = true);

// ---- the rules, each over the rows that name it ----

// The scratch names into the options that carry them.
void setscratchnames(optbaron::toptconvert& bo);
// Every scratch name fits a short string with the scratch folder; false (logged, naming the
// longest) when the folder leaves no room.
[[nodiscard]] bool scratchnamesfit();
// length: each file-name option names a file, whole.
[[nodiscard]] bool optionnameswhole(const optbaron::toptconvert& bo);
// same.
[[nodiscard]] bool distinct(const optbaron::toptconvert& bo);
// quoted: BARON's quoted text can carry each path.
[[nodiscard]] bool quotable(const optbaron::toptconvert& bo);
// What stands under the names of the rows with any of the rules lets the run go on: a name that
// cannot be examined where the rule removes, a named pipe (nopipe), a device (nodevice), and
// whatever the freeing leaves (freed, freedforcheck) are refused, logged. Checked before
// anything is freed or removed, so that a refused run removes nothing.
[[nodiscard]] bool usable(std::uint8_t rules, const optbaron::toptconvert* bo);
// The rules that usable checks before the input file is written.
inline constexpr std::uint8_t beforeinput = freed | removed | nopipe | nodevice;
// freed or freedforcheck (moment): the names freed, each by freefile.
[[nodiscard]] bool freeown(rule moment, const optbaron::toptconvert* bo);
// One file's name freed (gcutil::freescratch): false, logged, when what stands there stays.
[[nodiscard]] bool freefile(id file, const optbaron::toptconvert* bo);
// removed: by the run's one removal rule (q5utils::q5removeplainfile), so that a device (also
// behind a link) or a folder named there stays.
[[nodiscard]] bool removeresults(const optbaron::toptconvert& bo);

}  // namespace runfiles
