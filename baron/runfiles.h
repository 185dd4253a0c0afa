// Project helper of the BARON translation, not a unit of the system.
//
// The files of one BARON run, in one table: how messages name each, who names it (the
// program's argument, the control file, an option, the link itself), which of the run's file
// rules apply to it, what may stand under its name and what a failure there is (refused before
// BARON, or left to the file's own path). The run preparation's file checks, the map file and
// the quadratic check take their names and rules from here alone: a file added to the table
// is checked by every rule its row names.
//
// Usage:
//   if (runfiles::quadraticmodel() && !runfiles::provedforcheck()) stop();  // before its check
//   runfiles::setscratchnames(bo);                  // the options' scratch names
//   if (!runfiles::optionnameswhole(bo) || !runfiles::distinct(bo)) stop();
//   if (!runfiles::proved(bo)) stop();              // before anything of BARON's changes
//   if (!runfiles::freeown(runfiles::freed, &bo)) stop();
//   const std::string map = runfiles::path(runfiles::map);
//
// Every check logs one "***" line naming the file and why when it refuses the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "baron/optbaron.h"
#include "frame/q5rt.h"
#include "frame/q5utils.h"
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
  solutions,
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
  hessian,    // the hessian switch is on
  logfile,    // the log is written: to its file, to standard output, or both (log option)
  quadratic,  // the model is quadratic: the quadratic check runs
  solutions,  // the per-solution files are asked for (their option is defined)
};

// The rules (bits), each a use of the file. Each asks the one view of a name
// (q5utils::q5viewname): what it resolves to through every link, or where writing under it
// creates the file.
enum rule : std::uint16_t {
  same = 1,           // compared for sameness: no file-name option may name the file of another
                      // option, nor a file of the run that no option names (writing there would
                      // destroy it); a character device is shared harmlessly where one of the
                      // two may stand on it (column mayhold)
  length = 2,         // an option's name: not empty, and whole (shorter than 255 characters)
  freed = 4,          // the link's own file: its name is freed before the input file is
                      // written (a regular file or a link to no device goes), then it is
                      // created anew
  freedforcheck = 8,  // the same, before the quadratic check of a quadratic model
  removed = 16,       // BARON's result: an old one goes before BARON starts
  quoted = 32,        // given to BARON between double quotes (whenever its option is defined)
  written = 64,       // the link or BARON writes the file (and may read it back)
  numbered = 128,     // a prefix: the run writes the files <name><k>.vrk (k = 1, 2, ...)
};
// The rules under which the old file goes before the new one is made in its place.
inline constexpr std::uint16_t goesfirst = freed | freedforcheck | removed;

// What may stand under a row's name (bits by kind): proved before anything of the run
// changes. A file that is only read may be anything there.
using kind = q5utils::namekind;
[[nodiscard]] constexpr std::uint16_t kinds(std::initializer_list<kind> list) {
  std::uint16_t bits = 0;
  for (const kind k : list) bits |= static_cast<std::uint16_t>(1u << unsigned(k));
  return bits;
}
[[nodiscard]] constexpr bool holds(std::uint16_t mayhold, kind k) {
  return (mayhold & kinds({k})) != 0;
}
inline constexpr std::uint16_t anything = (1u << q5utils::namekinds) - 1;
inline constexpr std::uint16_t plainfile =
    kinds({kind::none, kind::file});  // nothing yet, or a file
// The null device or a terminal: it holds nothing that a write destroys.
inline constexpr std::uint16_t fileordevice = kinds({kind::none, kind::file, kind::chardevice});
// A folder: where a row's own path goes on when it cannot open its file (failure::goeson).
inline constexpr std::uint16_t afolder = kinds({kind::folder});
// The prefix of files: a folder's name and "/" puts them inside it.
inline constexpr std::uint16_t prefixplace = kinds({kind::none, kind::file, kind::folder});
// The kinds that a writer's own rule lets stand under its file's name.
[[nodiscard]] constexpr std::uint16_t kindswhere(bool (*may)(kind)) {
  std::uint16_t bits = 0;
  for (std::size_t k = 0; k < q5utils::namekinds; ++k) {
    if (may(static_cast<kind>(k))) bits |= static_cast<std::uint16_t>(1u << k);
  }
  return bits;
}
// The solution file: its writer's rule, asked before BARON and at the run's end alike.
inline constexpr std::uint16_t solutionplace = kindswhere(gcdata::solutionmaystand);

// What it is when a written file cannot be made under its name (its folder missing, a file
// where a folder should be, a folder closed to the run, a read-only file system, or a folder
// where the row may hold one).
enum class failure : std::uint8_t {
  refused,  // refused before BARON: BARON's answer would be lost after it, or the run would
            // wait or write where it must not
  goeson,   // left to the row's own path: its open fails with its own lines, naming the cause
            // that stops it (cannotmake), and the run goes on (or stops with its own status
            // pair). Refused before BARON all the same: what the row may not hold (a pipe, a
            // device, a socket, a process's open file), a name that cannot be resolved, two
            // names of one file, and an old result that cannot be removed (removed: it would
            // be read as this run's)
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
  std::uint16_t rules;
  std::uint16_t mayhold;  // what may stand under its name
  failure onfail;         // what a failure under its name is
};

inline constexpr std::uint8_t nooption = 255;

// clang-format off
inline constexpr std::array<runfile, idcount> files = {{
  // The files the run reads.
  {control,      "control file",           ", which the run reads",
   namer::argument,    &gcdata::tmodel::ctrlfile,  optbaron::ixctrlfile, "",         when::always,    same | quoted, anything, failure::refused},
  {matrix,       "matrix file",            ", which the run reads",
   namer::controlfile, &gcdata::tmodel::matfile,   nooption,             "",         when::always,    same, anything, failure::refused},
  {instructions, "instruction file",       ", which the run reads",
   namer::controlfile, &gcdata::tmodel::instrfile, nooption,             "",         when::always,    same, anything, failure::refused},
  {dictionary,   "dictionary",             ", which the run reads",
   namer::controlfile, &gcdata::tmodel::dictfile,  nooption,             "",         when::always,    same, anything, failure::refused},
  {optionfile,   "option file",            ", which the run reads",
   namer::controlfile, &gcdata::tmodel::optfile,   nooption,             "",         when::always,    same, anything, failure::refused},
  {definitions,  "option definition file", ", which the run reads",
   namer::optionset,   nullptr,            nooption,             "",         when::always,    same, anything, failure::refused},
  // The files the run writes under the names the control file gives: the log and the status
  // file open before these rules, the solution file written at the run's end.
  {logfile,      "log file",               " of the run",
   namer::controlfile, &gcdata::tmodel::logfile,   nooption,             "",         when::logfile,   same, anything, failure::refused},
  {status,       "status file",            " of the run",
   namer::controlfile, &gcdata::tmodel::statfile,  nooption,             "",         when::always,    same, anything, failure::refused},
  {solution,     "solution file",          " of the run",
   namer::controlfile, &gcdata::tmodel::solfile,   nooption,             "",         when::always,    same | written, solutionplace, failure::refused},
  // The files that pass between the link, BARON and the bridge.
  {input,        "BARON input file",       "",
   namer::option,      nullptr,            optbaron::ixbarname,  "mybaron",  when::always,    same | length | freed | written, plainfile | afolder, failure::goeson},
  {map,          "map file",               " of the run",
   namer::link,        nullptr,            nooption,             bridgenames::mapbase, when::always, same | freed | written, plainfile, failure::refused},
  {tim,          "result file",            "",
   namer::option,      nullptr,            optbaron::ixtim,      "tim",      when::always,    same | length | removed | quoted | written, plainfile, failure::refused},
  {res,          "result file",            "",
   namer::option,      nullptr,            optbaron::ixres,      "res",      when::always,    same | length | removed | quoted | written, plainfile, failure::refused},
  {sum,          "result file",            "",
   namer::option,      nullptr,            optbaron::ixsum,      "sum",      when::always,    same | length | removed | quoted | written, fileordevice | afolder, failure::goeson},
  {opt,          "option scratch file",    "",
   namer::option,      nullptr,            optbaron::ixopt,      "opt",      when::always,    same | length | quoted | written, fileordevice, failure::refused},
  {hessinst,     "hessian file",           "",
   namer::option,      nullptr,            optbaron::ixhessinst, "hessinst", when::hessian,   same | length | freed | quoted | written, plainfile | afolder, failure::goeson},
  {hessctrl,     "hessian control file",   "",
   namer::option,      nullptr,            optbaron::ixhessctrl, "",         when::hessian,   same | length | quoted | written, plainfile | afolder, failure::goeson},
  // The quadratic check's files (the data file through the data-exchange library).
  {qlisting,     "quadratic check's listing",   "",
   namer::link,        nullptr,            nooption,             "zolmqzlm", when::quadratic, same | freedforcheck | written, plainfile, failure::refused},
  {qdata,        "quadratic check's data file", "",
   namer::link,        nullptr,            nooption,             "zolmqvrk", when::quadratic, same | freedforcheck | written, plainfile, failure::refused},
  // The folder of the libraries that BARON loads (the bridge, CPLEX's and Xpress's).
  {libraries,    "libraries",              "",
   namer::controlfile, &gcdata::tmodel::sysdir,    nooption,             "",         when::always,    quoted, anything, failure::refused},
  // The per-solution data files that the result reader writes after BARON.
  {solutions,    "per-solution files' prefix", "",
   namer::option,      nullptr,            optbaron::ixsolprefix, "",        when::solutions, numbered, prefixplace, failure::goeson},
}};
// clang-format on

// The option that carries each file's name in BARON's option set (nooption: no option names
// it). The table's rows are checked against it, so that no row names another row's option.
[[nodiscard]] constexpr std::uint8_t carrier(id file) {
  switch (file) {
    case control:
      return optbaron::ixctrlfile;
    case input:
      return optbaron::ixbarname;
    case tim:
      return optbaron::ixtim;
    case res:
      return optbaron::ixres;
    case sum:
      return optbaron::ixsum;
    case opt:
      return optbaron::ixopt;
    case hessinst:
      return optbaron::ixhessinst;
    case hessctrl:
      return optbaron::ixhessctrl;
    case solutions:
      return optbaron::ixsolprefix;
    default:
      return nooption;
  }
}

// One row's rules fit its name and its use: the rules that read an option's value only on
// rows that an option names; the link's own files under a scratch name; a file that is freed
// or removed is written; what may stand under a written file's name is nothing or a file
// (with a character device at most: never a socket, a block device or a process's open file;
// a folder only where the row's own path goes on), or for the solution file what its writer's
// rule lets stand there (a named pipe opened only while a reader waits); only a file that an
// option names and that the run writes goes its own path on a failure; a file that is only
// read is not judged by what stands there; a prefix's files go beside a file or into a folder,
// never onto a pipe, a device or a socket.
constexpr bool rowfits(const runfile& f) {
  constexpr std::uint16_t neverwritten =
      kinds({kind::pipe, kind::blockdevice, kind::socket, kind::processfile});
  const bool byoption = f.namedby == namer::option;
  const bool goeson = f.onfail == failure::goeson;
  if ((f.rules & (length | removed | numbered)) != 0 && !byoption) return false;
  if ((f.rules & (freed | freedforcheck)) != 0 && f.base.empty()) return false;
  if ((f.rules & goesfirst) != 0 && (f.rules & written) == 0) return false;
  if (goeson && (!byoption || (f.rules & (written | numbered)) == 0)) return false;
  if (f.file == solution) return f.mayhold == solutionplace && !goeson;
  if ((f.rules & written) != 0)
    return (f.mayhold & neverwritten) == 0 && (f.mayhold & plainfile) == plainfile &&
           (!holds(f.mayhold, kind::folder) || goeson);
  if ((f.rules & numbered) != 0) return (f.mayhold & ~prefixplace) == 0;
  return f.mayhold == anything;
}

// Each row's name comes from where its namer says, so that path() finds it there: the
// argument's and the control file's from the model record's field (the only rows with
// one), an option's from its option (the row's carrier, each option on one row), the link's
// own from its scratch base name.
constexpr bool namesfit(const runfile& f) {
  const bool fromrecord = f.namedby == namer::argument || f.namedby == namer::controlfile;
  if (fromrecord != (f.field != nullptr)) return false;
  if (f.option != carrier(f.file)) return false;
  if (f.namedby == namer::option && f.option == nooption) return false;
  return f.namedby != namer::link || !f.base.empty();
}

// The one check of a file table: one row per id in the order of the ids, each fitting.
constexpr bool tablefits(const std::array<runfile, idcount>& rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].file != k || !namesfit(rows[k]) || !rowfits(rows[k])) return false;
  }
  return true;
}
// The compiler asks it of a table here and nowhere else: of the run's table below, and of
// the copies with planted faults that the tests compile.
template <const std::array<runfile, idcount>& rows>
consteval bool checkedtable() {
  static_assert(tablefits(rows), "the run's file table breaks its rules");
  return true;
}
inline constexpr bool filesfit = checkedtable<files>();

// The name the quadratic check is given in the run (its files are qlisting and qdata).
inline constexpr std::string_view quadraticcheck = "zolmq";

// A file's path in this run. Files named by an option or the option set need bo (an empty
// path without it).
[[nodiscard]] std::string path(id file, const optbaron::toptconvert* bo = nullptr);

// The name of a prefix's file k: the prefix, k in decimal and ".vrk", never cut. The one
// spelling of it, for the checks before BARON (whole, distinct) and the writer.
[[nodiscard]] std::string solutionfile(std::string_view prefix, std::int32_t k);
// The data-exchange library takes a file's name as a short string: at most this many
// characters carry it whole.
inline constexpr std::size_t solutionfilemost = q5rt::sstr::capacity;
// A file of the prefix's is made only under a name that the library is given whole: a longer
// one is never made, neither whole nor cut.
[[nodiscard]] constexpr bool carriedwhole(std::string_view name) {
  return name.size() <= solutionfilemost;
}

// True when writing under name a could destroy the file that b names, by the one view of both
// names: one existing file (under any names: a hard or a symbolic link, a linked folder, a
// bind mount) or one name of nothing in one existing folder. A character device (the null
// device, a terminal) holds nothing to destroy: shared, it clashes only when neither name's
// file may be one (devicekept false). A block device counts as a file.
[[nodiscard]] bool clash(std::string_view a, std::string_view b, bool devicekept = true);

// True for a quadratic model: the run has the quadratic check's files.
[[nodiscard]] bool quadraticmodel();

// ---- the rules, each over the rows that name it ----

// The scratch names into the options that carry them.
void setscratchnames(optbaron::toptconvert& bo);
// Every scratch name fits a short string with the scratch folder; false (logged, naming the
// longest) when the folder leaves no room.
[[nodiscard]] bool scratchnamesfit();
// length: each file-name option names a file, whole. A prefix's files are judged where each is
// made: one whose name the data-exchange library is not given whole gets that file's line.
[[nodiscard]] bool optionnameswhole(const optbaron::toptconvert& bo);
// same. A prefix's files (<prefix><k>.vrk, every k whose name is carried whole) count as its
// names: each file under such a name (or a name of nothing that another row gives in the
// prefix's folder) is compared.
[[nodiscard]] bool distinct(const optbaron::toptconvert& bo);
// quoted: BARON's quoted text can carry each path.
[[nodiscard]] bool quotable(const optbaron::toptconvert& bo);
// The one proof before anything of the run changes, of every name that the run writes
// (written, numbered): it can be resolved; what stands there is a kind its row may hold (an
// open file of a process judged by what it leads to); and where the run or BARON makes the
// file, its folder exists and the run may create and remove files there (a sticky folder
// included), unless the row's own path goes on without it (failure::goeson). For a prefix the
// proof is of the prefix alone (what it resolves to); each of its files is judged where the
// writer makes it, by one rule for every k. False, logged with one "***" line naming the file
// and why, at the first name that fails.
[[nodiscard]] bool proved(const optbaron::toptconvert& bo);
// The same proof of the quadratic check's files alone (freedforcheck), before the check runs.
[[nodiscard]] bool provedforcheck();
// freed or freedforcheck (moment): the names freed, each by freefile; under a row's name that
// goes its own way, what keeps its file from being made (cannotmake) stays for its open to fail.
[[nodiscard]] bool freeown(rule moment, const optbaron::toptconvert* bo);
// Why the run cannot make a row's file under its name, as the row's own open is to report it:
// 0 when it can (where the old file goes first, after it went); else the system's error
// number: a folder that stays there (EISDIR), a name that cannot be viewed, its folder missing
// (ENOENT) or a file where a folder should be (ENOTDIR), a folder closed to the run (EACCES,
// EPERM), a read-only file system (EROFS).
[[nodiscard]] int cannotmake(id file, const optbaron::toptconvert* bo);
// One file's name freed (gcutil::freescratch): false, logged, when what stands there stays.
[[nodiscard]] bool freefile(id file, const optbaron::toptconvert* bo);
// removed: by the run's one removal rule (q5utils::q5removeplainfile), so that a device (also
// behind a link) or a folder named there stays.
[[nodiscard]] bool removeresults(const optbaron::toptconvert& bo);

}  // namespace runfiles
