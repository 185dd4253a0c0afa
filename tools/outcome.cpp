// outcome: what one run of baronlink reported, read from the files its control file names.
// First the summary (the status pair with its texts, BARON's own codes beside it, objective,
// best bound and gap, iterations, time, how many rows and columns), then the status file of
// this run as the modelling system's listing shows it (the link's notes apart), then every
// row and column by its dictionary name, and where the log is. Every scratch layout is read:
// 0 text, 1 to 4 binary, 5 through the data-exchange library. Names come from the dictionary
// library; without it (LD_LIBRARY_PATH), without a dictionary that can be read, or with one
// that names other counts of rows and columns, rows and columns are numbered and a line says
// why (the link too runs on without its dictionary).
//
//   outcome [--all] <control file | run folder>
//
// A run folder's control file is its one "*.ctl" file, or among several the one whose status
// file and solution file the folder holds. Names in the control file that are not absolute
// are taken from the control file's folder (where the link ran on it). Long parts are cut to
// their first `shown` lines or records, each cut with a line that says so; --all prints them
// whole. Every file is checked whole before anything is printed, and the solution file's
// records are read against the control file's counts, so that no number is shown under a
// name not its own. Bytes that a terminal takes as control are printed as \xHH. Exit code 0
// for a readable run; 1 with one line "*** outcome: ..." that says which file and why; 2 for
// the usage line (also for an argument that starts with "-" in place of the name).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

#include "baron/gcbaron.h"
#include "baron/gcbaron_dict.h"
#include "baron/gcbaron_resultkit.h"
#include "frame/q5rt.h"
#include "frame/q5utils.h"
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

// ---- output ----

// A byte that a terminal takes as control (below 0x20, and 0x7f).
bool control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7f;
}

// The text with every control byte as \xHH: names and lines from the files reach the
// terminal as text only (a copy as it is when it holds none).
std::string escaped(std::string_view text) {
  constexpr std::string_view hex = "0123456789abcdef";
  if (std::none_of(text.begin(), text.end(), control)) return str(text);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (!control(c)) {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out.append("\\x").append(1, hex[b >> 4]).append(1, hex[b & 15]);
    }
  }
  return out;
}

// One line of output; escaped only when it holds a control byte.
void say(std::string_view line) {
  if (std::any_of(line.begin(), line.end(), control)) {
    const std::string out = escaped(line);
    std::fwrite(out.data(), 1, out.size(), stdout);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fputc('\n', stdout);
}

// The text with blanks behind it up to width.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// ---- files ----

// Why a file that the control file names cannot be read, checked without waiting (a pipe
// would hold a plain open for ever): only a regular file that holds bytes is read. Empty
// when it can, with its size.
std::string unreadable(const char* what, const std::string& path, std::int64_t& size) {
  const std::string head = std::string(what) + " " + path + ": ";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    return head + (e == ENOENT ? "missing" : "cannot be opened") + " (" + std::strerror(e) + ")";
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  const int e = errno;
  ::close(fd);
  if (!known) return head + "cannot be examined (" + std::strerror(e) + ")";
  if (!S_ISREG(st.st_mode)) return head + q5utils::noregularfile(q5utils::kindofmode(st.st_mode));
  if (st.st_size == 0) return head + "empty";
  size = st.st_size;
  return {};
}

// The size of a file that the run cannot do without; refused when it cannot be read.
std::int64_t readablesize(const char* what, const std::string& path) {
  std::int64_t size = 0;
  if (std::string why = unreadable(what, path, size); !why.empty()) throw failure(why);
  return size;
}

// A name of the control file as the run took it: relative to the control file's folder.
std::string runfile(const fs::path& control, std::string_view name) {
  if (name.empty() || fs::path(name).is_absolute()) return str(name);
  return (control.parent_path() / name).string();
}

// True when the control file reads as one and names a status file and a solution file that
// the folder holds.
bool holdsitsfiles(const fs::path& folder, const fs::path& control) {
  q5rt::sstr msg;
  if (!gcload::loadcontrol(control.string(), msg)) return false;
  const gcdata::tmodel& m = gcdata::mymodel;
  for (const q5rt::sstr* name : {&m.statfile, &m.solfile}) {
    std::error_code ec;
    const fs::path file = runfile(control, name->view());
    if (name->empty() || !fs::is_regular_file(file, ec) ||
        !fs::equivalent(file.parent_path(), folder, ec))
      return false;
  }
  return true;
}

// The control file: the argument itself, or the run's "*.ctl" file of a folder: the only
// one, or the only one whose files the folder holds (a hessian control file is none).
std::string controlfileof(const std::string& arg) {
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return arg;
  std::vector<fs::path> found;
  for (const fs::directory_entry& e : fs::directory_iterator(arg, ec)) {
    if (e.path().extension() == ".ctl" && e.is_regular_file(ec)) found.push_back(e.path());
  }
  if (found.empty()) throw failure("no control file (*.ctl) in " + arg);
  if (found.size() == 1) return found.front();
  std::sort(found.begin(), found.end());
  std::vector<fs::path> runs;
  std::string names;
  for (const fs::path& p : found) {
    if (holdsitsfiles(fs::absolute(arg), p)) runs.push_back(p);
    names += (names.empty() ? "" : ", ") + p.filename().string();
  }
  if (runs.size() == 1) return runs.front();
  throw failure("more than one control file (*.ctl) in " + arg + ": " + names +
                "; not one alone names a status file and a solution file that the folder "
                "holds: name one");
}

// The link's reader waits a moment for a control file that is not there yet (the modelling
// system may still be writing it); a finished run's control file is there or not: a name
// that leads to no file is answered at once, in the words the reader would give.
void reachable(const fs::path& control) {
  struct stat st {};
  if (::stat(control.c_str(), &st) != 0)
    throw failure("control file " + control.string() + ": " + std::strerror(errno));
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

// Where a read stands: the head, the tail or a record (0-based over the rows, then the
// columns). Its words are made only for a message.
struct place {
  const char* part = nullptr;  // "the head" or "the tail"; nullptr for a record
  std::int64_t record = 0;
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
    if (binary() && h_->in.size > 0 && h_->in.size % gdutils::recordsize != 0) readcut();
  }

  // The items of the head (tail) up to its ending item, in ascending index order: those
  // that the writer writes.
  std::vector<headtail> items(bool head) {
    const place at{head ? "the head" : "the tail"};
    std::vector<headtail> got;
    while (true) {
      atend(at);
      headtail i{};
      const bool read = gdutils::rdsolheadtail(*h_, i.index, i.value);
      beforecut(at);
      if (!read) {
        if (head && got.empty() && !binaryended())
          stop("not a solution file (" + str(h_->errmsg) + ")");
        failed(at);
      }
      if (i.index == item::end) {
        inhead_ = false;
        return got;
      }
      const bool known = head ? written(item::head, i.index) : written(item::tail, i.index);
      if (!known) {
        stop(words(at) + " holds item " + std::to_string(i.index) +
             ", an item the link never writes there" +
             (head ? ": not a solution file" : disagree()));
      }
      if (!got.empty() && i.index <= got.back().index) {
        stop(words(at) + " holds item " + std::to_string(i.index) + " where none after item " +
             std::to_string(got.back().index) + " is written" +
             (head ? ": not a solution file" : disagree()));
      }
      got.push_back(i);
    }
  }

  // Record k (0-based over the rows, then the columns).
  gdutils::solrec record(std::int64_t k) {
    const place at{nullptr, k};
    atend(at);
    gdutils::solrec r;
    const bool read = gdutils::rdsolrecex(*h_, r);
    beforecut(at);
    if (!read) failed(at);
    if (!r.aswritten) stop(words(at) + " is no record as the link writes them" + disagree());
    // The data-exchange object says itself where its rows end.
    if (h_->layout == gdutils::vrklayout && k + 1 == s_.rows && !h_->rowsdone)
      stop("more rows follow " + words(at) + disagree());
    return r;
  }

  // The file holds nothing behind the tail.
  void finish() {
    if (h_->layout != gdutils::vrklayout) {
      if (!gdutils::rdnothingleft(*h_)) stop("more follows the tail's ending item" + disagree());
      if (cut_ >= 0) stop("cut behind the tail's ending item, inside the zero fill of its record");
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
  template <std::size_t N>
  static bool written(const std::array<std::int32_t, N>& items, std::int32_t index) {
    return std::find(items.begin(), items.end(), index) != items.end();
  }

  std::string words(const place& at) const {
    if (at.part != nullptr) return at.part;
    const std::int64_t k = at.record;
    return "record " + std::to_string(k + 1) + " of " + std::to_string(s_.rows + s_.cols) + " (" +
           (k < s_.rows ? "row " + std::to_string(k + 1)
                        : "column " + std::to_string(k - s_.rows + 1)) +
           ")";
  }

  std::string disagree() const {
    return s_.records ? ": the file disagrees with the control file's " + std::to_string(s_.rows) +
                            " rows and " + std::to_string(s_.cols) + " columns"
                      : "";
  }

  bool binary() const { return !h_->istext() && h_->layout != gdutils::vrklayout; }

  [[noreturn]] void cutat(const place& at) const {
    stop("cut at " + words(at) + " (the file ends there)");
  }

  // The text layout reads past its end as zeros: the end is looked for first.
  void atend(const place& at) const {
    if (h_->istext() && gdutils::rdtxeof(*h_)) cutat(at);
  }

  // A binary file that ends inside a record (readcut): the first item or record that reaches
  // behind its end is where it is cut.
  void beforecut(const place& at) const {
    if (cut_ >= 0 && payloadread() > cut_) cutat(at);
  }

  // The payload bytes of a binary layout read so far.
  std::int64_t payloadread() const {
    const gdutils::tmodfile::binaryrecord& r = h_->record;
    return h_->in.records == 0 ? 0 : (h_->in.records - 1) * r.payload + (r.pos - r.first);
  }

  // A binary file that ends inside a record: that record is read with zeros behind its
  // bytes, and cut_ is the payload bytes that the file holds.
  void readcut() {
    const std::int64_t size = h_->in.size;
    const gdutils::tmodfile::binaryrecord& r = h_->record;
    cut_ = size / gdutils::recordsize * r.payload +
           std::clamp<std::int64_t>(size % gdutils::recordsize - r.first, 0, r.payload);
    h_->in.zerofill = true;
  }

  // A binary layout read every byte of the file and failed: the file ends inside the record
  // at hand (the text layout looks for its end first).
  bool binaryended() const { return binary() && h_->in.end && h_->in.pos >= h_->in.bytes.size(); }

  [[noreturn]] void failed(const place& at) const {
    if (binaryended()) cutat(at);
    stop("cut or damaged at " + words(at) + " (" + str(h_->errmsg) + ")" +
         (inhead_ ? "" : disagree()));
  }

  [[noreturn]] void stop(const std::string& why) const {
    throw failure("solution file " + s_.path + ": " + why);
  }

  const solution& s_;
  gdutils::modfileptr h_;
  std::int64_t cut_ = -1;  // a cut binary file's payload bytes; -1 for a whole one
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

// Lines `from` to `to` (0-based, `to` not included) of the status file, as the modelling
// system's listing reads them: a control line is the edit symbol (the default, until a code
// 9 line sets another), a code and its text; codes 1 and 2 copy the following plain lines
// into the listing or not; plain lines not copied are the link's notes.
template <typename Show>
void walkstatus(const std::string& path, std::int64_t from, std::int64_t to, Show&& show) {
  gcbaron::linereader f;
  if (const gcbaron::opened rc = f.open(path); !rc.ok())
    throw failure("status file " + path + ": cannot be read (" + rc.text() + ")");
  char symbol = statlibobj::statcode::editsymbol;
  bool copy = false;
  std::string_view line;
  if (!f.skip(from)) return;
  for (std::int64_t n = from; n < to && f.next(line); ++n) {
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

// What the first pass over the status file found: the part that this run wrote and BARON's
// own codes in it. The status file is appended to by every program that writes one; each
// program's run starts with its audit line, the link's with its own name. This run's part
// runs from the link's last audit line (the first line without one) up to the next audit
// line (another program's run, such as the conversion program that a writer starts) or to
// the end of the file.
struct statusrun {
  std::string path;
  std::int64_t start = 0, end = 0;  // lines, 0-based, end not included
  std::int64_t lines = 0;           // of the whole file
  std::string barstatus, baronmodel;
};

// The payload of an audit line, or nothing.
std::optional<std::string_view> auditline(std::string_view line) {
  if (line.size() < 2 || line[0] != statlibobj::statcode::editsymbol ||
      line[1] != statlibobj::statcode::audit)
    return std::nullopt;
  return line.substr(2);
}

statusrun readstatus(const std::string& path) {
  (void)readablesize("status file", path);
  statusrun r{path, 0, INT64_MAX, 0, {}, {}};
  std::int64_t n = 0;
  gcbaron::linereader f;
  if (const gcbaron::opened rc = f.open(path); !rc.ok())
    throw failure("status file " + path + ": cannot be read (" + rc.text() + ")");
  for (std::string_view line; f.next(line); ++n) {
    if (const std::optional<std::string_view> audit = auditline(line)) {
      if (audit->starts_with(gcbaron::systemname)) {
        r = statusrun{path, n, INT64_MAX, 0, {}, {}};
      } else {
        r.end = std::min(r.end, n);
      }
    } else if (n >= r.end) {
      continue;
    } else if (const std::string_view code = baroncode(line, baronstatuslabel); !code.empty()) {
      r.barstatus = code;
    } else if (const std::string_view code = baroncode(line, baronmodellabel); !code.empty()) {
      r.baronmodel = code;
    }
  }
  r.lines = n;
  r.end = std::min(r.end, n);
  return r;
}

// ---- the dictionary ----

// The dictionary of the run when the control file names one that can be read, its library
// is there and it names as many rows and columns as the records are; nothing (with the
// reason in why) otherwise. As the link, the run is read without it.
std::unique_ptr<dctmdodef::tdctreader> loaddictionary(const std::string& path, const solution& sol,
                                                      std::string& why) {
  if (path.empty()) {
    why = "the control file names no dictionary";
    return nullptr;
  }
  std::int64_t size = 0;
  if (why = unreadable("dictionary", path, size); !why.empty()) return nullptr;
  q5rt::sstr msg;
  auto dict = std::make_unique<dctmdodef::tdctreader>(msg);
  if (!msg.empty()) {
    why = str(msg);
    return nullptr;
  }
  if (dict->dctloadex(q5rt::sstr::cut(path), msg) != 0) {
    why = "dictionary " + path + ": cannot be read (" + str(msg) + ")";
    return nullptr;
  }
  const std::int64_t rows = dict->ddctnrows(), cols = dict->ddctncols();
  if (rows != sol.rows || cols != sol.cols) {
    why = "dictionary " + path + " names " + std::to_string(rows) + " rows and " +
          std::to_string(cols) + " columns where the records are " + std::to_string(sol.rows) +
          " rows and " + std::to_string(sol.cols) + " columns";
    return nullptr;
  }
  return dict;
}

// ---- printing ----

class printer {
 public:
  printer(std::int64_t limit, const solution& sol, const statusrun& st)
      : limit_(limit), sol_(sol), st_(st) {}

  void summary() const {
    say("== summary (solution file " + sol_.path + ", scratch layout " +
        std::to_string(zlmconf::fttype(sol_.filetype)) + ")");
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
    unnamed();
  }

  void statusfile() const {
    const std::string part =
        st_.end == st_.lines && st_.start < st_.end
            ? "from line " + std::to_string(st_.start + 1)
            : "lines " + std::to_string(st_.start + 1) + " to " + std::to_string(st_.end);
    say("== status file of this run (" + st_.path + ", " + part + "), as the listing shows it");
    std::int64_t listing = 0, notes = 0;
    walkstatus(st_.path, st_.start, st_.end, [&](statusline kind, std::string_view text) {
      if (kind == statusline::note) return (void)++notes;
      if (++listing > limit_) return;
      if (kind == statusline::audit) return textline("[audit line] ", text, "");
      const bool baron =
          !baroncode(text, baronstatuslabel).empty() || !baroncode(text, baronmodellabel).empty();
      textline("", text, baron ? "   <- BARON's own code, not the solution file's" : "");
    });
    more(listing, "lines of the listing");
    if (notes > 0) {
      say("-- the link's notes in the status file (not copied into the listing)");
      std::int64_t n = 0;
      walkstatus(st_.path, st_.start, st_.end, [&](statusline kind, std::string_view text) {
        if (kind == statusline::note && ++n <= limit_) textline("", text, "");
      });
      more(notes, "notes");
    }
    if (st_.end < st_.lines) {
      say("-- lines " + std::to_string(st_.end + 1) + " to " + std::to_string(st_.lines) +
          " of the status file are another program's run (from its audit line): not shown");
    }
  }

  void records(dctmdodef::tdctreader* dict, const std::string& why) const {
    say("== rows and columns (solution file)");
    if (!sol_.records) {
      say("  no row or column records: the model status reports no solution");
      return;
    }
    if (dict == nullptr) say("  (rows and columns are numbered: " + why + ")");
    const std::optional<double> flag = sol_.find(true, item::objmarginals);
    line("objective rows carry marginals", std::string(flag == 1.0 ? "yes" : "no") +
                                               " (head item " + std::to_string(item::objmarginals) +
                                               ")");
    say("  basis: " + legend(gdutils::basistexts));
    say("  status: " + legend(gdutils::statustexts));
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
    say("  " + padded(what, 34) + " " + value);
  }

  static void textline(std::string_view head, std::string_view text, std::string_view tail) {
    say(str("  ").append(head).append(text).append(tail));
  }

  // "0 at lower bound, 1 at upper bound, ...": each code with its words.
  template <std::size_t N>
  static std::string legend(const std::array<std::string_view, N>& texts) {
    std::string out;
    for (std::size_t k = 0; k < N; ++k)
      out.append(k == 0 ? "" : ", ").append(std::to_string(k)).append(" ").append(texts[k]);
    return out;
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

  // The items that the file's description gives no name: one line, each by its number.
  void unnamed() const {
    std::string items;
    const auto add = [&items](const char* part, const headtail& i) {
      items.append(items.empty() ? "" : ", ")
          .append(part)
          .append(std::to_string(i.index))
          .append(" = ")
          .append(numbertext(i.value));
    };
    for (const headtail& i : sol_.head) {
      if (i.index != item::solvestat && i.index != item::modelstat && i.index != item::solvetime &&
          i.index != item::objective && i.index != item::objmarginals)
        add("head item ", i);
    }
    for (const headtail& i : sol_.tail) {
      if (i.index != item::iterations && i.index != item::bound) add("tail item ", i);
    }
    if (!items.empty()) line("items without a name", items);
  }

  // The gap as the link's gap report computes it, when both numbers are ordinary.
  static std::string gaptext(std::optional<double> objective, std::optional<double> bound) {
    if (!objective || !bound || special(*objective) || special(*bound)) return "not known";
    const double relative = gcbaron::relativegap(*objective, *bound);
    return "absolute " + str(strutilx::dbltostr(gcbaron::absolutegap(*objective, *bound))) +
           ", relative " +
           (relative == zlmspecs::valna ? "not known (objective and bound of different signs)"
                                        : str(strutilx::dbltostr(relative)));
  }

  void more(std::int64_t count, const char* what) const {
    if (count <= limit_) return;
    say("  ... " + std::to_string(count - limit_) + " more " + what + " not shown (the first " +
        std::to_string(limit_) + " are): outcome --all prints all");
  }

  static void print(bool isrow, std::int64_t index, dctmdodef::tdctreader* dict,
                    const gdutils::solrec& r) {
    const char* kind = isrow ? "row" : "column";
    std::string name;
    if (dict != nullptr)
      name = escaped(gcbaron::dictname(*dict, isrow, static_cast<std::int32_t>(index + 1)).view());
    if (name.empty()) name = std::string(kind) + " " + std::to_string(index + 1);
    say("  " + padded(kind, 6) + " " + padded(name, 4) + " level " +
        padded(numbertext(r.level), 18) + " marginal " + padded(numbertext(r.marginal), 18) +
        " basis " + std::to_string(r.basis) + "  status " + std::to_string(r.status));
  }

  std::int64_t limit_;
  const solution& sol_;
  const statusrun& st_;
};

constexpr std::string_view usage = "usage: outcome [--all] <control file | run folder>";

int run(int argc, char** argv) {
  const bool all = argc == 3 && std::string_view(argv[1]) == "--all";
  const char* name = argc == 2 ? argv[1] : all ? argv[2] : nullptr;
  // An option in place of the name (-h, --help, a lone --all) asks for the usage.
  if (name == nullptr || name[0] == '-') {
    say(usage);
    return 2;
  }
  const fs::path absolute = fs::absolute(controlfileof(name));
  reachable(absolute);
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
  for (q5rt::sstr* file : {&m.statfile, &m.solfile, &m.logfile, &m.dictfile})
    file->assign_cut(runfile(absolute, file->view()));
  // Everything is read and checked before the first line is printed.
  const solution sol = readsolution(m);
  const statusrun st = readstatus(str(m.statfile));
  std::string why;
  const std::unique_ptr<dctmdodef::tdctreader> dict = loaddictionary(str(m.dictfile), sol, why);

  say("== outcome of the run of " + absolute.string());
  const printer p(all ? INT64_MAX : shown, sol, st);
  p.summary();
  p.statusfile();
  p.records(dict.get(), why);
  if (m.logfile.empty()) {
    say("== log: none named in the control file");
  } else {
    say("== log: " + str(m.logfile) + " (the link's lines, BARON's own output between them)");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    q5rt::run_startups();
    return run(argc, argv);
  } catch (const std::exception& e) {
    say(std::string("*** outcome: ") + e.what());
    return 1;
  }
}
