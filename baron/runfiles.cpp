// The table of the run's files and the rules that read it.
#include "baron/runfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "baron/gcutil.h"
#include "baron/optbaron.h"
#include "frame/q5utils.h"
#include "frame/statlibobj.h"
#include "frame/strutilx_numbers.h"
#include "instance/ctvproc.h"

namespace runfiles {

namespace {

namespace fs = std::filesystem;
using optbaron::toptconvert;

void log(std::string_view text) { gcdata::gclogstat(text); }

// True when the run has the file.
bool inrun(const runfile& f, const toptconvert* bo) {
  switch (f.in) {
    case when::always:
      return true;
    case when::hessian:
      return bo != nullptr && bo->getnumber(optbaron::ixhessian) != 0;
    case when::logfile:
      return gcdata::mymodel.logoption >= 1;  // 0 and below: no log
    case when::quadratic:
      return quadraticmodel();
    case when::solutions:
      return bo != nullptr && bo->getdefined(optbaron::ixsolprefix);
  }
  return true;
}

// The views of what a row names in this run: its name's, and for the log the files it is
// written to (its file when the log option writes one, standard output when the log goes there
// and that is a file). A name that cannot be examined gives none: proved refuses it where the
// run writes it.
std::vector<q5utils::nameview> viewsof(const runfile& f, const toptconvert* bo) {
  std::vector<q5utils::nameview> views;
  if (!inrun(f, bo)) return views;
  q5utils::nameview view;
  if (f.in == when::logfile) {  // options 1 and 3 write standard output, 4 the file and it
    const std::int32_t option = gcdata::mymodel.logoption;
    const bool tofile = statlibobj::logoptionwritesfile(option);
    if ((!tofile || option >= 4) && q5utils::q5viewhandle(1, view) == 0 &&
        view.kind == q5utils::namekind::file)
      views.push_back(view);
    if (!tofile) return views;
  }
  const std::string name = path(f.file, bo);
  if (!name.empty() && q5utils::q5viewname(name, view) == 0) views.push_back(view);
  return views;
}

// One file behind both views, not a character device that one of the two may share.
bool clashes(const q5utils::nameview& a, const q5utils::nameview& b, bool devicekept) {
  return q5utils::samefile(a, b) && (a.kind != kind::chardevice || !devicekept);
}

// A character device may stand under either name.
bool devicekept(const runfile& f, const runfile& g) {
  return holds(f.mayhold, kind::chardevice) || holds(g.mayhold, kind::chardevice);
}

// The rows that name a rule, in the table's order (references into the table).
std::vector<std::reference_wrapper<const runfile>> withrule(std::uint16_t r) {
  std::vector<std::reference_wrapper<const runfile>> rows;
  for (const runfile& f : files) {
    if ((f.rules & r) != 0) rows.emplace_back(f);
  }
  return rows;
}

std::string optionline(const toptconvert& bo, const runfile& f) {
  std::string text = "*** Option ";
  return text.append(bo.getoptname(f.option));
}

// Why BARON's quoted text cannot carry a path: it ends at a double quote and reads a
// backslash as an escape; control characters break its lines. Empty when it can.
std::string_view unquotable(std::string_view path) {
  for (const char c : path) {
    if (c == '"') return "a double quote";
    if (c == '\\') return "a backslash";
    if (static_cast<unsigned char>(c) < ' ' || c == 127) return "a control character";
  }
  return {};
}

bool quotablepath(std::string_view what, std::string_view path) {
  const std::string_view why = unquotable(path);
  if (why.empty()) return true;
  std::string text = "*** Cannot give BARON the path ";
  text.append(what).append(" \"").append(path).append("\": it holds ").append(why);
  log(text);
  return false;
}

}  // namespace

std::string path(id file, const toptconvert* bo) {
  const runfile& f = files[file];
  switch (f.namedby) {
    case namer::argument:
    case namer::controlfile:
      return std::string((gcdata::mymodel.*f.field).view());
    case namer::option:
      return bo == nullptr ? std::string() : std::string(bo->getactual(f.option).view());
    case namer::optionset:
      return bo == nullptr ? std::string() : bo->definitionfile();
    case namer::link:
      return std::string(gcutil::scratchname(f.base).view());
  }
  return {};
}

std::string solutionfile(std::string_view prefix, std::int32_t k) {
  return std::string(prefix).append(strutilx::inttostrw(k, 0)).append(".vrk");
}

bool clash(std::string_view a, std::string_view b, bool devicekept) {
  q5utils::nameview va, vb;
  if (q5utils::q5viewname(a, va) != 0 || q5utils::q5viewname(b, vb) != 0) return false;
  return clashes(va, vb, devicekept);
}

void setscratchnames(toptconvert& bo) {
  for (const runfile& f : files) {
    if (f.namedby == namer::option && !f.base.empty())
      bo.setactual(f.option, gcutil::scratchname(f.base));
  }
}

bool scratchnamesfit() {
  const gcdata::tmodel& m = gcdata::mymodel;
  std::size_t longest = quadraticcheck.size();
  for (const runfile& f : files) longest = std::max(longest, f.base.size());
  const std::size_t n = m.scrdir.size() + longest + 1 + m.scrext.size();
  if (n <= q5rt::sstr::capacity) return true;
  std::string text = "*** Scratch folder too long for the scratch file names (";
  text.append(strutilx::inttostrw(static_cast<std::int64_t>(n), 0))
      .append(" characters, at most 255): \"")
      .append(m.scrdir)
      .append("\"");
  log(text);
  return false;
}

namespace {

// The option of row f names a file whose name is longer than an option value holds, so that
// it may have been cut.
void lognotwhole(const toptconvert& bo, const runfile& f, std::string_view name) {
  constexpr std::size_t most = q5rt::sstr::capacity - 1;
  const auto count = [](std::size_t n) {
    return strutilx::inttostrw(static_cast<std::int64_t>(n), 0);
  };
  std::string text = optionline(bo, f);
  text.append(" names a file of ")
      .append(count(most + 1))
      .append(" characters or more, more than an option value holds (at most ")
      .append(count(most))
      .append("): \"")
      .append(name)
      .append("\"");
  log(text);
}

}  // namespace

// An empty name would send the link's writing to its standard output and give BARON no file;
// an option value holds at most 255 characters, so a name of 255 may have been cut.
bool optionnameswhole(const toptconvert& bo) {
  for (const runfile& f : withrule(length)) {
    if (!inrun(f, &bo)) continue;
    const q5rt::sstr name = bo.getactual(f.option);
    if (name.empty()) {
      log(optionline(bo, f).append(" names no file: the file name is empty"));
      return false;
    }
    if (name.size() >= q5rt::sstr::capacity) {
      lognotwhole(bo, f, name);
      return false;
    }
  }
  return true;
}

namespace {

// The option of row f names the file of row g, which no option names.
void lognamesrowfile(const toptconvert& bo, const runfile& f, const runfile& g,
                     std::string_view name) {
  std::string text = optionline(bo, f);
  text.append(" names the ").append(g.noun).append(g.phrase);
  log(text.append(": \"").append(name).append("\""));
}

// The options of rows first and second name one file.
void logsameoptionfile(const toptconvert& bo, const runfile& first, const runfile& second,
                       std::string_view name) {
  std::string both = "*** Options ";
  both.append(bo.getoptname(first.option))
      .append(" and ")
      .append(bo.getoptname(second.option))
      .append(" name the same file: \"")
      .append(name)
      .append("\"");
  log(both);
}

// The last name of a path ("p1.vrk" of "sols/p1.vrk").
std::string lastname(std::string_view name) {
  return fs::path(std::string(name)).filename().string();
}

// The k of the prefix's file k whose last name in the prefix's folder is last (stem: the part
// of it that the prefix spells), read back by the one spelling of the name; 0 when last names
// no file of the prefix's: not so spelled, or never made (its whole name not carried).
std::int32_t numberedname(std::string_view last, std::string_view stem, std::string_view prefix) {
  if (!last.starts_with(stem)) return 0;
  const std::string_view digits = last.substr(stem.size());
  std::int32_t k = 0;
  const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  if (read.ec != std::errc{} || k < 1) return 0;
  const std::string name = solutionfile(prefix, k);
  return carriedwhole(name) && lastname(name) == last ? k : 0;
}

// One name of a prefix's files clashes with a file of another row: logged as the option's
// clash with that row.
bool prefixclash(const toptconvert& bo, const runfile& f, const runfile& g, std::string_view name) {
  if (g.namedby == namer::option) {
    logsameoptionfile(bo, g, f, name);
  } else {
    lognamesrowfile(bo, f, g, name);
  }
  return false;
}

// Every file <prefix><k>.vrk against the run's other files: those that stand in the prefix's
// folder under such a name (through links too), and the names of nothing that another row gives
// there.
bool prefixfilesdistinct(const toptconvert& bo) {
  const runfile& f = files[solutions];
  const std::string prefix = path(f.file, &bo);
  if (!inrun(f, &bo) || prefix.empty()) return true;
  const std::string first = solutionfile(prefix, 1);
  const fs::path firstpath = first;
  const fs::path folder = firstpath.has_parent_path() ? firstpath.parent_path() : fs::path(".");
  const std::string filename = firstpath.filename().string();
  // What the prefix spells of a file's last name: all but what the file's number adds.
  const std::string stem = filename.substr(0, filename.size() - (first.size() - prefix.size()));
  struct stat where {};
  if (::stat(folder.c_str(), &where) != 0 || !S_ISDIR(where.st_mode)) return true;
  std::vector<std::pair<std::string, q5utils::nameview>> standing;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::int32_t k = numberedname(it->path().filename().string(), stem, prefix);
    q5utils::nameview view;
    if (k != 0 && q5utils::q5viewname(solutionfile(prefix, k), view) == 0)
      standing.emplace_back(solutionfile(prefix, k), view);
  }
  for (const runfile& g : withrule(same)) {
    for (const q5utils::nameview& other : viewsof(g, &bo)) {
      const bool placedhere = other.kind == kind::none && other.placed &&
                              other.device == where.st_dev && other.inode == where.st_ino;
      if (const std::int32_t k = placedhere ? numberedname(other.last, stem, prefix) : 0; k != 0)
        return prefixclash(bo, f, g, solutionfile(prefix, k));
      for (const auto& [name, view] : standing) {
        if (clashes(view, other, devicekept(f, g))) return prefixclash(bo, f, g, name);
      }
    }
  }
  return true;
}

}  // namespace

bool distinct(const toptconvert& bo) {
  struct compared {
    const runfile* f;
    q5utils::nameview view;
  };
  std::vector<compared> before;  // the options compared so far
  for (const runfile& f : withrule(same)) {
    if (f.namedby != namer::option) continue;
    const std::vector<q5utils::nameview> own = viewsof(f, &bo);
    if (own.empty()) continue;
    const q5utils::nameview& view = own.front();
    const std::string name = path(f.file, &bo);
    for (const runfile& g : withrule(same)) {
      if (g.namedby == namer::option) continue;
      for (const q5utils::nameview& other : viewsof(g, &bo)) {
        if (!clashes(view, other, devicekept(f, g))) continue;
        lognamesrowfile(bo, f, g, name);
        return false;
      }
    }
    for (const compared& e : before) {
      if (!clashes(view, e.view, devicekept(f, *e.f))) continue;
      logsameoptionfile(bo, *e.f, f, name);
      return false;
    }
    before.push_back({&f, view});
  }
  return prefixfilesdistinct(bo);
}

bool quotable(const toptconvert& bo) {
  for (const runfile& f : withrule(quoted)) {
    if (f.option == nooption) {
      if (!quotablepath(q5rt::concat("of the ", f.noun), path(f.file, &bo))) return false;
    } else if (bo.getdefined(f.option) &&
               !quotablepath(bo.getoptname(f.option), bo.getactual(f.option))) {
      return false;
    }
  }
  return true;
}

namespace {

// A name that the system itself refuses to follow: round a loop, past its bound of links, or
// past its path limit.
bool unresolvable(int rc) { return rc == ELOOP || rc == ENAMETOOLONG; }

// What stands on a name's path where a folder should be (the system said ENOTDIR).
std::string notafolder(std::string_view name) {
  const fs::path whole{std::string(name)};
  fs::path at;
  for (auto part = whole.begin(); part != whole.end() && std::next(part) != whole.end(); ++part) {
    at /= *part;
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
      return std::string(q5utils::kindwords(q5utils::kindofmode(st.st_mode)))
          .append(" stands where its folder should be");
  }
  return "its path leads through something that is no folder";
}

// Why the run cannot write under a name, by the error number that q5mayreplace, q5maywrite or
// the view of the name gave.
void cannotwrite(const runfile& f, std::string_view name, int rc) {
  if (unresolvable(rc)) {
    gcutil::cannotuse(
        f.noun, q5rt::concat("its name cannot be resolved (", q5rt::syserrortext(rc), ")"), name);
  } else if (rc == ENOENT) {
    gcutil::cannotuse(f.noun, "its folder does not exist", name);
  } else if (rc == ENOTDIR) {
    gcutil::cannotuse(f.noun, notafolder(name), name);
  } else {
    gcutil::cannotuse(
        f.noun, q5rt::concat("the run may not write there (", q5rt::syserrortext(rc), ")"), name);
  }
}

// True when the failure is one that the row's own path meets when it opens the file, with its
// own lines: the run goes on to it.
bool leftforitsopen(const runfile& f, int rc) {
  return f.onfail == failure::goeson && !unresolvable(rc);
}

// An old result under the name that the run cannot remove would be read as this run's.
bool oldresultstays(const runfile& f, const q5utils::nameview& view) {
  return (f.rules & removed) != 0 && (view.kind != kind::none || view.link);
}

// What stands under the name when the row's file is made: where the old file goes first, what
// stays after it went.
kind standing(const runfile& f, const q5utils::nameview& view) {
  return (f.rules & goesfirst) != 0 ? q5utils::staying(view) : view.kind;
}

// Whether the run or BARON may make the file under a row's name. A row whose file goes first
// (freed, removed) is made anew where it stood.
int maymake(const runfile& f, std::string_view name) {
  if ((f.rules & goesfirst) != 0) return q5utils::q5mayreplace(name);
  return q5utils::q5maywrite(name);
}

// One name proved against its row: false, logged, when it fails.
bool provedname(const runfile& f, std::string_view name) {
  q5utils::nameview view;
  if (const int rc = q5utils::q5viewname(name, view); rc != 0) {
    if (leftforitsopen(f, rc)) return true;
    cannotwrite(f, name, rc);
    return false;
  }
  const kind stands = standing(f, view);
  if (!holds(f.mayhold, stands)) {
    gcutil::cannotstand(f.noun, stands, name);
    return false;
  }
  // A device is written into, never made; a folder that the row may hold fails its own open;
  // a prefix makes no file under its own name, and each of its files is judged where it is made.
  if (stands == kind::chardevice || stands == kind::folder || (f.rules & numbered) != 0)
    return true;
  if (const int rc = maymake(f, name);
      rc != 0 && (!leftforitsopen(f, rc) || oldresultstays(f, view))) {
    cannotwrite(f, name, rc);
    return false;
  }
  return true;
}

}  // namespace

bool quadraticmodel() {
  const std::int32_t type = gcdata::mymodel.modeltype;
  return type == ctvproc::proc_qcp || type == ctvproc::proc_miqcp || type == ctvproc::proc_rmiqcp;
}

namespace {

bool provedrows(std::uint16_t r, const toptconvert* bo) {
  for (const runfile& f : withrule(r)) {
    const std::string name = path(f.file, bo);
    if (inrun(f, bo) && !name.empty() && !provedname(f, name)) return false;
  }
  return true;
}

// Why the row's file cannot be made under the name (cannotmake): a folder that stays, or what
// keeps the view or the making from it.
int cannotmakename(const runfile& f, std::string_view name) {
  q5utils::nameview view;
  if (const int rc = q5utils::q5viewname(name, view); rc != 0) return rc;
  const kind stands = standing(f, view);
  if (stands == kind::folder) return EISDIR;
  return stands == kind::chardevice ? 0 : maymake(f, name);  // a device is written into
}

}  // namespace

bool proved(const toptconvert& bo) { return provedrows(written | numbered, &bo); }

bool provedforcheck() { return provedrows(freedforcheck, nullptr); }

bool freeown(rule moment, const toptconvert* bo) {
  for (const runfile& f : withrule(moment)) {
    // A row that goes its own way meets what keeps its file from being made when it opens
    // the file: nothing is freed there, the open fails with the row's own lines.
    if (!inrun(f, bo) || (f.onfail == failure::goeson && cannotmakename(f, path(f.file, bo)) != 0))
      continue;
    if (!freefile(f.file, bo)) return false;
  }
  return true;
}

int cannotmake(id file, const toptconvert* bo) {
  return cannotmakename(files[file], path(file, bo));
}

bool freefile(id file, const toptconvert* bo) {
  return gcutil::freescratch(files[file].noun, path(file, bo));
}

// A previous run's results must never be read as this run's.
bool removeresults(const toptconvert& bo) {
  for (const runfile& f : withrule(removed)) {
    const std::string name = path(f.file, &bo);
    if (!inrun(f, &bo) || name.empty()) continue;
    if (const int rc = q5utils::q5removeplainfile(name); rc != 0) {
      gcutil::couldnotremove(f.noun, name, rc);
      return false;
    }
  }
  return true;
}

}  // namespace runfiles
