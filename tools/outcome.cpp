// outcome: what one run of baronlink reported, read from the files its control file names.
// First the summary (the status pair with its texts, BARON's own codes beside it, objective,
// best bound and gap, iterations, time, how many rows and columns), then the status file of
// this run as the modelling system's listing shows it (the link's notes apart), then every
// row and column by its dictionary name, and where the log is. Every scratch layout is read:
// 0 text, 1 to 4 binary, 5 through the data-exchange library. Names come from the dictionary
// library; without it (LD_LIBRARY_PATH) or without a dictionary, rows and columns are
// numbered.
//
//   outcome [--all] <control file | run folder>
//
// A run folder holds exactly one control file ("*.ctl"). Names in the control file that are
// not absolute are taken from the control file's folder (where the link ran on it). Long
// parts are cut to their first `shown` lines or records, each cut with a line that says so;
// --all prints them whole. Every file is checked whole before anything is printed, and the
// solution file's records are read against the control file's counts, so that no number is
// shown under a name not its own. Exit code 0 for a readable run; 1 with one line
// "*** outcome: ..." that says which file and why; 2 for the usage line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "baron/gcbaron_dict.h"
#include "baron/gcbaron_resultkit.h"
#include "frame/q5rt.h"
#include "frame/statlibobj.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "instance/gdutils_scratch.h"
#include "instance/gdutils_solution.h"
#include "instance/gdutils_vrk.h"
#include "instance/scrvrk.h"
#include "instance/zlmconf.h"
#include "instance/zlmspecs.h"
#include "tools/statustext.h"

namespace {

namespace fs = std::filesystem;
namespace item = gdutils::solitem;

// Lines of each part of the status file and records of rows and of columns printed without
// --all.
constexpr std::int64_t shown = 1000;

// BARON's own codes as its output names them; the listing copies them.
constexpr std::string_view baronstatuslabel = "Barstatus:";
constexpr std::string_view baronmodellabel = "Model status:";

// Stops the program with "*** outcome: <what>" and exit code 1.
struct failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string str(std::string_view s) { return std::string(s); }

// ---- files ----

// The control file: the argument itself, or the one "*.ctl" file of a folder.
std::string controlfileof(const std::string& arg) {
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return arg;
  std::vector<std::string> found;
  for (const fs::directory_entry& e : fs::directory_iterator(arg, ec)) {
    if (e.path().extension() == ".ctl" && e.is_regular_file(ec)) found.push_back(e.path());
  }
  if (found.size() == 1) return found.front();
  throw failure(found.empty() ? "no control file (*.ctl) in " + arg
                              : "more than one control file (*.ctl) in " + arg + ": name one");
}

// The size of a file that the control file names, checked without waiting (a pipe would
// hold a plain open for ever): only a regular file that holds bytes is read.
std::int64_t readablesize(const char* what, const std::string& path) {
  const std::string head = std::string(what) + " " + path + ": ";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    throw failure(head + (e == ENOENT ? "missing" : "cannot be opened") + " (" + std::strerror(e) +
                  ")");
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!known) throw failure(head + "cannot be examined (" + std::strerror(errno) + ")");
  if (S_ISDIR(st.st_mode)) throw failure(head + "a folder, not a file");
  if (!S_ISREG(st.st_mode)) throw failure(head + "a pipe, device or socket, not a file");
  if (st.st_size == 0) throw failure(head + "empty");
  return st.st_size;
}

// ---- numbers ----

bool special(double v) { return zlmspecs::mapval(v) != 0; }

// A number as the solution file means it: the special values by name.
std::string numbertext(double v) {
  if (v == zlmspecs::valund) return "undefined";
  if (v == zlmspecs::valna) return "NA (not available)";
  if (v == zlmspecs::valpin) return "+Inf";
  if (v == zlmspecs::valmin) return "-Inf";
  if (v == zlmspecs::valeps) return "Eps";
  return str(strutilx::dbltostr(v));
}

// ---- the solution file ----

struct headtail {
  std::int32_t index;
  double value;
};

// What the first pass over the solution file found: the items, and whether records follow.
struct solution {
  std::string path;
  std::int32_t filetype = 0;
  std::vector<headtail> head, tail;  // at most 10 and 11 items: ascending indexes
  bool records = false;
  std::int64_t rows = 0, cols = 0;

  [[nodiscard]] std::optional<double> find(bool inhead, std::int32_t index) const {
    for (const headtail& i : inhead ? head : tail) {
      if (i.index == index) return i.value;
    }
    return std::nullopt;
  }
};

// One pass over the solution file. Every item and record is checked against what the
// writer writes and the control file declares; a read that fails names where.
class solreader {
 public:
  explicit solreader(const solution& s) : s_(s) {
    std::int32_t rc = 0;
    h_ = gdutils::crsol(rc, s.filetype, s.path);
    if (h_ == nullptr || rc != 0) {
      stop("cannot be read (" + (h_ != nullptr ? str(h_->errmsg) : "rc " + std::to_string(rc)) +
           ")");
    }
  }

  // The items of the head (tail) up to its ending item, in ascending index order: the head's
  // 1 to 10, the tail's those of the model's tail slots.
  std::vector<headtail> items(bool head) {
    const char* part = head ? "the head" : "the tail";
    std::vector<headtail> got;
    while (true) {
      atend(part);
      headtail i{};
      if (!gdutils::rdsolheadtail(*h_, i.index, i.value)) {
        if (head && got.empty()) stop("not a solution file (" + str(h_->errmsg) + ")");
        failed(part);
      }
      if (i.index == item::end) {
        inhead_ = false;
        return got;
      }
      const bool known = head ? i.index >= 1 && i.index <= 10 : istailitem(i.index);
      if (!known || (!got.empty() && i.index <= got.back().index)) {
        stop(std::string(part) + " holds item " + std::to_string(i.index) + " where " +
             (got.empty() ? "none" : "none after item " + std::to_string(got.back().index)) +
             " is written" + (head ? ": not a solution file" : disagree()));
      }
      got.push_back(i);
    }
  }

  // Record k (0-based over the rows, then the columns).
  gdutils::solrec record(std::int64_t k) {
    const std::string where = "record " + std::to_string(k + 1) + " of " +
                              std::to_string(s_.rows + s_.cols) + " (" + recordname(k) + ")";
    atend(where);
    gdutils::solrec r;
    if (!gdutils::rdsolrecex(*h_, r)) failed(where);
    if (!r.aswritten) stop(where + " is no record as the link writes them" + disagree());
    // The data-exchange object says itself where its rows end.
    if (h_->layout == gdutils::vrklayout && k + 1 == s_.rows && !h_->rowsdone)
      stop("more rows follow " + where + disagree());
    return r;
  }

  // The file holds nothing behind the tail.
  void finish() {
    if (h_->layout != gdutils::vrklayout) {
      if (!gdutils::rdnothingleft(*h_)) stop("more follows the tail's ending item" + disagree());
      return;
    }
    gdutils::solrec extra;
    if (s_.records && gdutils::rdsolrecex(*h_, extra))
      stop("more follows the tail's ending item" + disagree());
    // The read past the last record fails, as it should: its message is no fault, and the
    // data-exchange object would print it when it is closed.
    (void)gdutils::getscrvrkptr(*h_)->getlasterrmsg();
  }

 private:
  static bool istailitem(std::int32_t index) {
    for (const std::int32_t t : item::tail) {
      if (t == index) return true;
    }
    return false;
  }

  std::string recordname(std::int64_t k) const {
    return k < s_.rows ? "row " + std::to_string(k + 1)
                       : "column " + std::to_string(k - s_.rows + 1);
  }

  std::string disagree() const {
    return s_.records ? ": the file disagrees with the control file's " + std::to_string(s_.rows) +
                            " rows and " + std::to_string(s_.cols) + " columns"
                      : "";
  }

  // The text layout reads past its end as zeros: the end is looked for first.
  void atend(const std::string& where) {
    if (h_->istext() && gdutils::rdtxeof(*h_)) stop("cut at " + where + " (the file ends there)");
  }

  [[noreturn]] void failed(const std::string& where) {
    stop("cut or damaged at " + where + " (" + str(h_->errmsg) + ")" + (inhead_ ? "" : disagree()));
  }

  [[noreturn]] void stop(const std::string& why) const {
    throw failure("solution file " + s_.path + ": " + why);
  }

  const solution& s_;
  gdutils::modfileptr h_;
  bool inhead_ = true;
};

// The model status as a number of the status table, if it is one.
std::optional<std::int32_t> statusnumber(std::optional<double> v) {
  if (!v || !(*v >= 0 && *v <= 1000) || *v != std::floor(*v)) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

// The first pass: the whole file read and checked, nothing kept but the items.
solution readsolution(const gcdata::tmodel& m) {
  solution s;
  s.path = str(m.solfile);
  s.filetype = m.filetype;
  s.rows = m.rows;
  s.cols = m.cols;
  const std::int64_t bytes = readablesize("solution file", s.path);
  solreader r(s);
  s.head = r.items(true);
  const std::optional<std::int32_t> modelstat = statusnumber(s.find(true, item::modelstat));
  if (!s.find(true, item::solvestat) || !modelstat) {
    throw failure("solution file " + s.path +
                  ": no solver status and model status in its head: not a solution file");
  }
  s.records = gdutils::recordswritten(*modelstat);
  // Every record takes a byte at least: larger counts cannot be this file's.
  if (s.records && s.rows + s.cols > bytes) {
    throw failure("control file declares " + std::to_string(s.rows) + " rows and " +
                  std::to_string(s.cols) + " columns: more records than the solution file " +
                  s.path + " (" + std::to_string(bytes) + " bytes) can hold");
  }
  for (std::int64_t k = 0; s.records && k < s.rows + s.cols; ++k) (void)r.record(k);
  s.tail = r.items(false);
  r.finish();
  return s;
}

// ---- the status file ----

enum class statusline { audit, listing, note };

// Every line of the status file from line `from` (0-based) on, as the modelling system's
// listing reads it: a control line is the edit symbol (the default, until a code 9 line sets
// another), a code and its text; codes 1 and 2 copy the following plain lines into the
// listing or not; plain lines not copied are the link's notes.
template <typename Show>
void walkstatus(const std::string& path, std::int64_t from, Show&& show) {
  gcbaron::linereader f;
  if (const int rc = f.open(path); rc != 0)
    throw failure("status file " + path + ": cannot be read (" + std::strerror(rc) + ")");
  char symbol = statlibobj::statcode::editsymbol;
  bool copy = false;
  std::string_view line;
  for (std::int64_t n = 0; n < from && f.next(line); ++n) {
  }
  while (f.next(line)) {
    if (line.size() >= 2 && line[0] == symbol) {
      const std::string_view text = line.substr(2);
      switch (line[1]) {
        case statlibobj::statcode::audit:
          show(statusline::audit, text);
          continue;
        case statlibobj::statcode::copyline:
          show(statusline::listing, text);
          continue;
        case statlibobj::statcode::copyon:
        case statlibobj::statcode::copyoff:
          copy = line[1] == statlibobj::statcode::copyon;
          continue;
        case statlibobj::statcode::seteditsymbol:
          if (!text.empty()) symbol = text[0];
          continue;
        default:
          break;
      }
    }
    show(copy ? statusline::listing : statusline::note, line);
  }
  if (f.broken()) {
    throw failure("status file " + path + ": reading stopped (" + std::strerror(f.readerror()) +
                  ")");
  }
}

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// BARON's own code in a listing line under its label, or empty.
std::string_view baroncode(std::string_view line, std::string_view label) {
  const std::string_view t = trimmed(line);
  return t.substr(0, label.size()) == label ? trimmed(t.substr(label.size())) : std::string_view();
}

// What the first pass over the status file found: where this run starts (the status file is
// appended to by every run: its last audit line) and BARON's own codes in this run's part.
struct statusrun {
  std::string path;
  std::int64_t start = 0;
  std::string barstatus, baronmodel;
};

statusrun readstatus(const std::string& path) {
  (void)readablesize("status file", path);
  statusrun r{path, 0, {}, {}};
  std::int64_t n = 0;
  gcbaron::linereader f;
  if (const int rc = f.open(path); rc != 0)
    throw failure("status file " + path + ": cannot be read (" + std::strerror(rc) + ")");
  for (std::string_view line; f.next(line); ++n) {
    if (line.size() >= 2 && line[0] == statlibobj::statcode::editsymbol &&
        line[1] == statlibobj::statcode::audit) {
      r = statusrun{path, n, {}, {}};
    } else if (const std::string_view code = baroncode(line, baronstatuslabel); !code.empty()) {
      r.barstatus = code;
    } else if (const std::string_view code = baroncode(line, baronmodellabel); !code.empty()) {
      r.baronmodel = code;
    }
  }
  return r;
}

// ---- the dictionary ----

// The dictionary of the run when the control file names one and its library is there;
// nothing (with the reason in why) otherwise.
std::unique_ptr<dctmdodef::tdctreader> loaddictionary(const std::string& path, std::string& why) {
  if (path.empty()) {
    why = "the control file names no dictionary";
    return nullptr;
  }
  (void)readablesize("dictionary", path);
  q5rt::sstr msg;
  auto dict = std::make_unique<dctmdodef::tdctreader>(msg);
  if (!msg.empty()) {
    why = str(msg);
    return nullptr;
  }
  if (dict->dctloadex(q5rt::sstr::cut(path), msg) != 0)
    throw failure("dictionary " + path + ": cannot be read (" + str(msg) + ")");
  return dict;
}

// ---- printing ----

class printer {
 public:
  printer(std::int64_t limit, const solution& sol, const statusrun& st)
      : limit_(limit), sol_(sol), st_(st) {}

  void summary() const {
    std::printf("== summary (solution file %s, scratch layout %d)\n", sol_.path.c_str(),
                zlmconf::fttype(sol_.filetype));
    statusitem("solver status", item::solvestat, zlmspecs::solvestatustxt);
    statusitem("model status", item::modelstat, zlmspecs::modelstatustxt);
    if (!st_.barstatus.empty() || !st_.baronmodel.empty()) {
      line("BARON's own codes",
           "Barstatus " + orunknown(st_.barstatus) + ", Model status " + orunknown(st_.baronmodel) +
               " (BARON's numbering, in the listing below; the pair above is the solution file's)");
    }
    const std::optional<double> objective = sol_.find(true, item::objective);
    const std::optional<double> bound = sol_.find(false, item::bound);
    valueitem("objective value", objective);
    valueitem("best possible objective (bound)", bound);
    line("gap", gaptext(objective, bound));
    valueitem("iterations", sol_.find(false, item::iterations));
    valueitem("solve time, seconds", sol_.find(true, item::solvetime));
    line("rows and columns",
         std::to_string(sol_.rows) + " rows, " + std::to_string(sol_.cols) + " columns");
    for (const headtail& i : sol_.head) {
      if (i.index > item::modelstat && i.index != item::solvetime && i.index != item::objective &&
          i.index != item::objmarginals)
        line("head item " + std::to_string(i.index), numbertext(i.value));
    }
    for (const headtail& i : sol_.tail) {
      if (i.index != item::iterations && i.index != item::bound)
        line("tail item " + std::to_string(i.index), numbertext(i.value));
    }
  }

  void statusfile() const {
    std::printf("== status file of this run (%s, from line %lld), as the listing shows it\n",
                st_.path.c_str(), static_cast<long long>(st_.start + 1));
    std::int64_t listing = 0, notes = 0;
    walkstatus(st_.path, st_.start, [&](statusline kind, std::string_view text) {
      if (kind == statusline::note) return (void)++notes;
      if (++listing > limit_) return;
      if (kind == statusline::audit) return textline("[audit line] ", text, "");
      const bool baron =
          !baroncode(text, baronstatuslabel).empty() || !baroncode(text, baronmodellabel).empty();
      textline("", text, baron ? "   <- BARON's own code, not the solution file's" : "");
    });
    more(listing, "lines of the listing");
    if (notes == 0) return;
    std::printf("-- the link's notes in the status file (not copied into the listing)\n");
    std::int64_t n = 0;
    walkstatus(st_.path, st_.start, [&](statusline kind, std::string_view text) {
      if (kind == statusline::note && ++n <= limit_) textline("", text, "");
    });
    more(notes, "notes");
  }

  void records(dctmdodef::tdctreader* dict, const std::string& why) const {
    std::printf("== rows and columns (solution file)\n");
    if (!sol_.records) {
      std::printf("  no row or column records: the model status reports no solution\n");
      return;
    }
    if (dict == nullptr) std::printf("  (rows and columns are numbered: %s)\n", why.c_str());
    const std::optional<double> flag = sol_.find(true, item::objmarginals);
    std::printf("  objective rows carry marginals     %s (head item %d)\n",
                flag == 1.0 ? "yes" : "no", item::objmarginals);
    std::printf(
        "  basis: 0 at lower bound, 1 at upper bound, 2 basic, 3 between bounds, not basic\n");
    std::printf("  status: 0 normal, 1 not optimal, 2 infeasible, 3 unbounded\n");
    solreader r(sol_);
    (void)r.items(true);
    for (std::int64_t k = 0; k < sol_.rows + sol_.cols; ++k) {
      const gdutils::solrec rec = r.record(k);
      const bool isrow = k < sol_.rows;
      const std::int64_t index = isrow ? k : k - sol_.rows;
      if (index < limit_) print(isrow, index, dict, rec);
      if (k + 1 == sol_.rows) more(sol_.rows, "rows");
    }
    more(sol_.cols, "columns");
  }

 private:
  static std::string orunknown(const std::string& s) { return s.empty() ? "?" : s; }

  static void line(const std::string& what, const std::string& value) {
    std::printf("  %-34s %s\n", what.c_str(), value.c_str());
  }

  static void textline(const char* head, std::string_view text, const char* tail) {
    std::printf("  %s%.*s%s\n", head, static_cast<int>(text.size()), text.data(), tail);
  }

  template <typename Table>
  void statusitem(const char* what, std::int32_t index, const Table& texts) const {
    const double v = *sol_.find(true, index);
    const std::string_view t = tools::statustext(texts, v);
    line(what, numbertext(v) + (t.empty() ? "" : "   (" + str(t) + ")"));
  }

  static void valueitem(const char* what, std::optional<double> v) {
    line(what, v ? numbertext(*v) : "not written");
  }

  // The gap as the link's gap report computes it: absolute when both numbers are ordinary,
  // relative when they are equal or of one sign.
  static std::string gaptext(std::optional<double> objective, std::optional<double> bound) {
    if (!objective || !bound || special(*objective) || special(*bound)) return "not known";
    const double absolute = std::fabs(*objective - *bound);
    std::string relative = "not known (objective and bound of different signs)";
    if (absolute == 0) {
      relative = "0";
    } else if (*objective * *bound >= 0) {
      relative =
          str(strutilx::dbltostr(absolute / std::max(std::fabs(*objective), std::fabs(*bound))));
    }
    return "absolute " + str(strutilx::dbltostr(absolute)) + ", relative " + relative;
  }

  void more(std::int64_t count, const char* what) const {
    if (count <= limit_) return;
    std::printf("  ... %lld more %s not shown (the first %lld are): outcome --all prints all\n",
                static_cast<long long>(count - limit_), what, static_cast<long long>(limit_));
  }

  static void print(bool isrow, std::int64_t index, dctmdodef::tdctreader* dict,
                    const gdutils::solrec& r) {
    const char* kind = isrow ? "row" : "column";
    std::string name;
    if (dict != nullptr)
      name = str(gcbaron::dictname(*dict, isrow, static_cast<std::int32_t>(index + 1)));
    if (name.empty()) name = std::string(kind) + " " + std::to_string(index + 1);
    std::printf("  %-6s %-4s level %-18s marginal %-18s basis %d  status %d\n", kind, name.c_str(),
                numbertext(r.level).c_str(), numbertext(r.marginal).c_str(), r.basis, r.status);
  }

  std::int64_t limit_;
  const solution& sol_;
  const statusrun& st_;
};

int run(int argc, char** argv) {
  const bool all = argc == 3 && std::string_view(argv[1]) == "--all";
  if (argc != 2 && !all) {
    std::printf("usage: outcome [--all] <control file | run folder>\n");
    return 2;
  }
  const fs::path absolute = fs::absolute(controlfileof(argv[argc - 1]));
  q5rt::sstr msg;
  if (!gcload::loadcontrol(absolute.string(), msg))
    throw failure("control file " + absolute.string() + ": " + str(msg));
  gcdata::tmodel& m = gcdata::mymodel;
  for (const auto& [count, what] : {std::pair{m.rows, "rows"}, std::pair{m.cols, "columns"}}) {
    if (count < 0) {
      throw failure("control file " + absolute.string() + " declares " + std::to_string(count) +
                    " " + what + ": a count below 0");
    }
  }
  // Relative names in the control file are the run's: taken from the control file's folder.
  for (q5rt::sstr* name : {&m.statfile, &m.solfile, &m.logfile, &m.dictfile}) {
    if (!name->empty() && fs::path(name->view()).is_relative())
      name->assign_cut((absolute.parent_path() / name->view()).string());
  }
  // Everything is read and checked before the first line is printed.
  const solution sol = readsolution(m);
  const statusrun st = readstatus(str(m.statfile));
  std::string why;
  const std::unique_ptr<dctmdodef::tdctreader> dict = loaddictionary(str(m.dictfile), why);

  std::printf("== outcome of the run of %s\n", absolute.c_str());
  const printer p(all ? INT64_MAX : shown, sol, st);
  p.summary();
  p.statusfile();
  p.records(dict.get(), why);
  if (m.logfile.empty()) {
    std::printf("== log: none named in the control file\n");
  } else {
    std::printf("== log: %s (the link's lines, BARON's own output between them)\n",
                str(m.logfile).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    q5rt::run_startups();
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::printf("*** outcome: %s\n", e.what());
    return 1;
  }
}
