// The status-file stream: the writers of the control-line protocol, the opening rules and
// the reading side (process and dump modes, the errors collected by row and column).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "frame/statlibobj.h"
#include "frame/strutilx.h"
#include "frame/strutilx_numbers.h"

namespace statlibobj {

using detail::maxpchar;
using detail::num;
using detail::stdoutline;
using detail::withterm;

namespace {

// statusdummy writes this text after "**** ", so it starts at the sixth character of the
// placeholder's third line.
constexpr std::string_view placeholdermark = "SOLVER DID NOT";
constexpr std::string_view unassigned = "Status filename has not been assigned";
// The first character is written as the control code and the rest as the payload; the reading side
// matches the whole word after the edit symbol.
constexpr std::string_view terminationword = "TerminationRequestfromSolver";

// From 1-based column first to the end; empty past the end.
std::string_view from(std::string_view s, std::size_t first) {
  // For example, from("abc", 3) is "c", and from("abc", 4) is empty.
  return first > s.size() ? std::string_view{} : s.substr(first - 1);
}

// Characters 6 to 19 of the placeholder's third line.
bool isplaceholder(std::string_view line) {
  // The length 19 is 5 leading characters plus the 14 of the mark.
  return line.size() >= 19 && line.substr(5, placeholdermark.size()) == placeholdermark;
}

// The name exists and is not a regular file (a directory, a device, a pipe).
bool existsnotregular(std::string_view name) {
  std::error_code ec;
  const auto st = std::filesystem::status(std::filesystem::path(name), ec);
  // A missing name or a status error gives false, so the caller goes on to try reading the file.
  return !ec && !std::filesystem::is_regular_file(st);
}

}  // namespace

tzlmstatusstream::tzlmstatusstream(q5rt::sstr& msg) {
  msg = q5rt::sstr::cut("TZLMStatusStream Create failed");
  filename_ = q5rt::sstr::cut("unknown file name");
  // The cursor starts at the end, so an error query made before statuserrorfirst returns false.
  errorcursor_ = errors_.end();
  msg.clear();
}

void tzlmstatusstream::registerwritecallback(writecallback callback, void* userdata) {
  callback_ = callback;
  userdata_ = userdata;
}

// ---- file ----

void tzlmstatusstream::statussetfilename(std::string_view name) {
  // Setting a name closes the file and drops the collected errors. An empty name counts as
  // assigned, but later opens of it fail with ENOENT.
  statusclose();
  solvererrorinit();
  filename_ = q5rt::sstr::cut(name);
  nameunassigned_ = false;
}

bool tzlmstatusstream::openforwriting(q5rt::sstr& msg) {
  // rewrite creates or truncates the file.
  statusfile_.rewrite();
  if (const int rc = statusfile_.ioresult(); rc != 0) {
    msg = q5rt::concat("status open failed: ", q5rt::syserrortext(rc));
    return false;
  }
  open_ = true;
  return true;
}

bool tzlmstatusstream::appendorwrite(bool append, q5rt::sstr& msg) {
  // A failed append falls back to rewriting.
  if (append) {
    statusfile_.append();
    if (statusfile_.ioresult() == 0) {
      open_ = true;
      return true;
    }
  }
  return openforwriting(msg);
}

// Mode 2 appends, except when the existing file is the statusdummy placeholder, which is truncated
// instead so real output replaces it. A missing or unreadable file is always rewritten.
bool tzlmstatusstream::statusfileopen(std::uint8_t mode, q5rt::sstr& msg) {
  try {
    if (statusfile_.is_open()) {
      statusclose();
      msg.clear();
    }
    open_ = false;
    if (nameunassigned_) {
      msg = q5rt::sstr::cut(unassigned);
      return false;
    }
    msg.clear();
    if (filename_.empty()) {  // never standard input or output
      msg = q5rt::concat("status open failed: ", q5rt::syserrortext(ENOENT));
      return false;
    }
    statusfile_.assign(filename_);
    (void)statusfile_.ioresult();
    // Only a regular file has a start to look at: a device or a pipe is never read (from
    // /dev/zero the read would not end, from a pipe it would wait for a writer).
    if (existsnotregular(filename_)) return appendorwrite(mode == 2, msg);
    statusfile_.reset();
    if (statusfile_.ioresult() != 0) return openforwriting(msg);  // missing or unreadable
    // The first two lines are skipped, because the placeholder's mark is on the third.
    statusfile_.readln();
    statusfile_.readln();
    const q5rt::sstr third = statusfile_.readln_string();
    statusfile_.close();
    (void)statusfile_.ioresult();
    return appendorwrite(mode == 2 && !isplaceholder(third), msg);
  } catch (...) {
    stdoutline(q5rt::concat("*** StatLib.StatusFileOpen ", filename_));
    return false;
  }
}

void tzlmstatusstream::statusclose() {
  if (statusfile_.is_open()) statusfile_.close();
  (void)statusfile_.ioresult();
  open_ = false;
}

bool tzlmstatusstream::checkfile(q5rt::sstr& msg) {
  statusclose();
  if (nameunassigned_) {
    msg = q5rt::sstr::cut(unassigned);
    return false;
  }
  return true;
}

// Writes a five-line placeholder whose third line isplaceholder recognizes.
bool tzlmstatusstream::statusdummy(q5rt::sstr& msg) {
  if (!checkfile(msg)) return false;
  if (!opentextmsg(statusfile_, filename_, 1, msg)) return false;
  try {
    for (std::string_view line :
         {"=1", "", "**** SOLVER DID NOT WRITE A STATUS FILE ****", "", "=3"})
      put(withterm(line));
    statusfile_.close();
    statusfile_.check();  // a failed final flush is a failed placeholder
  } catch (const q5rt::exception& e) {
    statusclose();
    msg = e.message();
    return false;
  }
  msg.clear();
  return true;
}

// Copies the source's lines into the open status file, skipping lines that start with "=0" and
// ending with a line holding one space. Finding the placeholder stops the copy with false, and the
// lines before it stay copied.
bool tzlmstatusstream::statusappend(std::string_view source, q5rt::sstr& msg) {
  if (!open_) {
    msg = q5rt::sstr::cut("statusAppend: target file is not open");
    return false;
  }
  q5rt::textfile src;
  if (!opentextmsg(src, source, 0, msg)) {
    msg = q5rt::concat("statusAppend: ", msg);
    return false;
  }
  while (!src.eof()) {
    const q5rt::sstr line = src.readln_string();
    if (isplaceholder(line)) {
      msg = q5rt::concat("statusAppen: nothing as written to ", source);
      return false;
    }
    if (line.view().starts_with("=0")) continue;  // the other run's audit line
    statuswriteln(line);
  }
  statuswriteln(" ");
  msg.clear();
  return true;
}

// ---- writing ----

void tzlmstatusstream::put(std::string_view text) {
  if (callback_) {
    // The status stream passes code 1 to the callback, where the log uses 2.
    callback_(q5rt::sstr::cut(text), 1, userdata_);
    return;
  }
  statusfile_.write(text);
  statusfile_.flush();  // each writer's lines reach the file before it returns
  // check reports a failed write by throwing, which the guarded writers catch.
  statusfile_.check();
}

void tzlmstatusstream::putline(std::string_view text) { put(withterm(text)); }

// For example, statusequationerror with row 5 and text "bad" gives edit symbol, code, then " 5
// bad". The reader takes its tokens from column 3 on.
void tzlmstatusstream::control(char code, std::string_view payload) {
  q5rt::sstr line;
  line.append_cut(editsymbol_);
  line.append_cut(code);
  line.append_cut(payload);
  putline(line);
}

template <typename Fn>
void tzlmstatusstream::guarded(std::string_view what, Fn&& fn) {
  // Any exception is swallowed and reported as a single line on standard output.
  try {
    fn();
  } catch (...) {
    stdoutline(q5rt::concat("*** StatLib.", what));
  }
}

void tzlmstatusstream::statuswriteln(std::string_view text) {
  guarded(q5rt::concat("StatusWriteLn ", text), [&] { putline(text); });
}

// Writes in 255-character chunks without a line end and without catching exceptions.
void tzlmstatusstream::statuswrite(const char* text) {
  if (!text) return;
  const std::string_view all(text, strnlen(text, maxpchar));
  for (std::size_t at = 0; at < all.size(); at += 255) put(all.substr(at, 255));
}

// Bypasses the callback and lets a write error propagate.
void tzlmstatusstream::statuswriteplain(std::string_view text) {
  statusfile_.write(text);
  statusfile_.flush();
  statusfile_.check();
}

void tzlmstatusstream::writeln_gf(std::string_view text) { putline(text); }
void tzlmstatusstream::write_gf(std::string_view text) { put(text); }

void tzlmstatusstream::statusauditline(std::string_view text) {
  try {
    control(statcode::audit, text);
  } catch (const q5rt::exception& e) {
    stdoutline(q5rt::concat("*** StatLib.StatusAuditLine ", text));
    stdoutline(q5rt::concat("*** StatLib.StatusAuditLine ", e.message()));
  }
}

void tzlmstatusstream::statuscopyon() {
  guarded("StatusCopyOn", [&] { control(statcode::copyon, ""); });
}
void tzlmstatusstream::statuscopyoff() {
  guarded("StatusCopyOff", [&] { control(statcode::copyoff, ""); });
}
void tzlmstatusstream::statusendoffile() {
  guarded("StatusEndOfFile", [&] { control(statcode::endoffile, ""); });
}
void tzlmstatusstream::statussysout() {
  guarded("StatusSysOut", [&] { control(statcode::sysout, ""); });
}
void tzlmstatusstream::statuspageeject() {
  guarded("StatusPageEject", [&] { control(statcode::pageeject, ""); });
}

void tzlmstatusstream::statusequationerror(std::int32_t row, std::string_view text) {
  guarded(q5rt::concat("StatusEquationError ", text),
          [&] { control(statcode::equationerror, q5rt::concat(" ", num(row), " ", text)); });
}

void tzlmstatusstream::statusvariableerror(std::int32_t col, std::string_view text) {
  guarded(q5rt::concat("StatusVariableError ", text),
          [&] { control(statcode::variableerror, q5rt::concat(" ", num(col), " ", text)); });
}

void tzlmstatusstream::statusjacobianerror(std::int32_t row, std::int32_t col,
                                           std::string_view text) {
  try {
    control(statcode::jacobianerror, q5rt::concat(" ", num(row), " ", num(col), " ", text));
  } catch (const q5rt::exception& e) {
    stdoutline(q5rt::concat("*** StatLib.StatusJacobianError ", e.message()));
  }
}

void tzlmstatusstream::statusseteditsymbol(char symbol) {
  guarded("StatusSetEditSymbol", [&] {
    control(statcode::seteditsymbol, std::string_view(&symbol, 1));
    // The set line itself still carries the old symbol, and the reader switches only after reading
    // it. If the write throws, the symbol is unchanged.
    editsymbol_ = symbol;  // only once the line is written
  });
}

void tzlmstatusstream::statuscopyfile(std::string_view filename) {
  guarded(q5rt::concat("StatusCopyFile ", filename),
          [&] { control(statcode::copyfile, filename); });
}

void tzlmstatusstream::statuscopyfileonsysout(std::string_view filename) {
  guarded(q5rt::concat("StatusCopyFileOnSysOut ", filename),
          [&] { control(statcode::copyfileonsysout, filename); });
}

void tzlmstatusstream::statuscopyline(std::string_view text) {
  guarded(q5rt::concat("StatusCopyLine ", text), [&] { control(statcode::copyline, text); });
}

void tzlmstatusstream::statusequationname(std::string_view name, std::int32_t index,
                                          std::string_view text) {
  guarded(q5rt::concat("StatusEquationName ", name), [&] {
    control(statcode::equationname,
            q5rt::concat(" \"", name, "\" ", num(index), " \"", text, "\""));
  });
}

void tzlmstatusstream::statusvariablename(std::string_view name, std::int32_t index,
                                          std::string_view text) {
  guarded(q5rt::concat("StatusVariableName ", name), [&] {
    control(statcode::variablename,
            q5rt::concat(" \"", name, "\" ", num(index), " \"", text, "\""));
  });
}

void tzlmstatusstream::statuslstanchor(std::string_view text) {
  guarded(q5rt::concat("StatusLSTAnchor ", text), [&] { control(statcode::lstanchor, text); });
}

void tzlmstatusstream::statusterminationrequestfromsolver() {
  guarded("StatusTerminationRequestfromSolver",
          [&] { control(terminationword.front(), terminationword.substr(1)); });
}

// ---- reading ----

void tzlmstatusstream::pushpending(std::string_view text) {
  // Pushes beyond the capacity of pending_ are dropped. poppending returns the last push first, so
  // callers push lines in reverse order of display.
  if (pendingcount_ < static_cast<int>(pending_.size()))
    pending_[static_cast<std::size_t>(pendingcount_++)] = q5rt::sstr::cut(text);
}

bool tzlmstatusstream::poppending(q5rt::sstr& text) {
  if (pendingcount_ == 0) return false;
  text = pending_[static_cast<std::size_t>(--pendingcount_)];
  return true;
}

void tzlmstatusstream::closesecondary() {
  if (secondary_.is_open()) secondary_.close();
  (void)secondary_.ioresult();
  readingsecondary_ = false;
}

// On failure the reason is queued, so the first next call returns it as text.
bool tzlmstatusstream::openforreading() {
  statusclose();
  closesecondary();
  pendingcount_ = 0;
  if (nameunassigned_) {
    pushpending(unassigned);
    return false;
  }
  q5rt::sstr msg;
  if (!opentextmsg(statusfile_, filename_, 0, msg)) {
    pushpending(q5rt::concat("filename=\"", filename_, "\""));  // returned second
    pushpending(msg);
    return false;
  }
  return true;
}

int tzlmstatusstream::statusprocessfirst() {
  // The edit symbol is reset because an earlier read may have changed it. The return is 0 when
  // open, 1 when no name is assigned and 2 when the open failed.
  editsymbol_ = statcode::editsymbol;
  linesprocessed_ = 0;
  copymode_ = false;
  if (!openforreading()) return nameunassigned_ ? 1 : 2;
  return 0;
}

int tzlmstatusstream::statusdumpfirst() {
  editsymbol_ = statcode::editsymbol;
  linesdumped_ = 0;
  if (!openforreading()) return nameunassigned_ ? 1 : 2;
  return 0;
}

// Called only for lines of at least two characters that start with the edit symbol. nullopt means
// the line was consumed and reading goes on; a value is what statusprocessnext returns.
std::optional<bool> tzlmstatusstream::processcontrol(const q5rt::sstr& line, std::uint8_t& kind,
                                                     q5rt::sstr& text, q5rt::sstr& text2,
                                                     std::int32_t& number) {
  const std::string_view l = line.view();
  const std::string_view payload = from(l, 3);
  auto outofrange = [&](std::string_view what) {
    kind = kind_text;
    text = q5rt::concat(what, l);
    return std::optional<bool>(true);
  };
  auto yield = [&](std::uint8_t k, std::string_view t, bool r) {
    kind = k;
    text = q5rt::sstr::cut(t);
    return std::optional<bool>(r);
  };
  // pos starts after the two-character prefix; each extracttoken call moves it past the token it
  // returns.
  int pos = 3;
  switch (l[1]) {
    case statcode::audit:  // the run's audit line
      return yield(kind_audit, q5rt::trim(payload), true);
    case statcode::copyon:
    case statcode::copyoff:
      copymode_ = l[1] == statcode::copyon;
      return std::nullopt;
    case statcode::endoffile:
      // End-of-file closes the file and returns false, as reaching the real end does.
      statusclose();
      return yield(kind_end, "End-of-File request", false);
    case statcode::sysout:
      return yield(kind_sysout, "Sysout request", true);
    case statcode::equationerror:
    case statcode::variableerror: {
      const std::int32_t n = strutilx::strasint(strutilx::extracttoken(l, pos));
      const bool isrow = l[1] == statcode::equationerror;
      if (n < 1 || n > (isrow ? rowlimit_ : collimit_))
        return outofrange(isrow ? "Equ out of range:" : "Var out of range:");
      // Equation errors are stored with column 0 and variable errors with row 0, which is how the
      // next-equation and next-variable queries tell them apart.
      solvererroradd(isrow ? n : 0, isrow ? 0 : n,
                     q5rt::trim(from(l, static_cast<std::size_t>(pos))));
      return std::nullopt;
    }
    case statcode::jacobianerror: {
      const std::int32_t row = strutilx::strasint(strutilx::extracttoken(l, pos));
      const std::int32_t col = strutilx::strasint(strutilx::extracttoken(l, pos));
      if (row < 1 || row > rowlimit_ || col < 1 || col > collimit_)
        return outofrange("Equ/Var out of range:");
      solvererroradd(row, col, q5rt::trim(from(l, static_cast<std::size_t>(pos))));
      return std::nullopt;
    }
    case statcode::pageeject:
      return yield(kind_eject, "eject request", true);
    case statcode::seteditsymbol:
      if (l.size() >= 3) editsymbol_ = l[2];
      return std::nullopt;
    // If the open fails, the control line is returned, then "could not be opened", then the
    // message. If the file is empty, "above file is empty" follows the line. Otherwise its first
    // line is returned and later calls read the rest.
    case statcode::copyfile: {  // copy the named file's lines into the listing
      kind = kind_text;
      text = line;
      if (!opentextmsg(secondary_, q5rt::trim(payload), 0, text2)) {
        pushpending(q5rt::concat("*** Msg=", text2));
        pushpending("*** Above File could not be opened");
      } else if (secondary_.eof()) {
        closesecondary();
        pushpending("*** above file is empty");
      } else {
        text = secondary_.readln_string();
        readingsecondary_ = true;
      }
      return true;
    }
    case statcode::copyfileonsysout:
      return std::nullopt;
    case statcode::copyline:
      return yield(kind_text, payload, true);
    case statcode::equationname:
    case statcode::variablename: {
      const bool isequ = l[1] == statcode::equationname;
      const q5rt::sstr name = strutilx::extracttoken(l, pos);
      number = strutilx::strasint(strutilx::extracttoken(l, pos));
      text2 = strutilx::extracttoken(l, pos);
      // An out-of-range index clears number and text2 and returns the line as text.
      if (number < 1 || number > (isequ ? rowlimit_ : collimit_)) {
        number = 0;
        text2.clear();
        return outofrange(isequ ? "Equ out of range:" : "Var out of range:");
      }
      return yield(isequ ? kind_equation : kind_variable, name, true);
    }
    case statcode::lstanchor:
      return yield(kind_anchor, payload, true);
    // Only the termination word counts; any other line with this code is returned as text.
    case 'T': {
      const std::string_view t = q5rt::trim(from(l, 2));
      return yield(t == terminationword ? kind_termination : kind_text, t, true);
    }
    default:
      return outofrange("unknown status file edit character: ");
  }
}

bool tzlmstatusstream::statusprocessnext(std::uint8_t& kind, q5rt::sstr& text, q5rt::sstr& text2,
                                         std::int32_t& number) {
  text.clear();
  text2.clear();
  number = 0;
  kind = kind_text;
  if (poppending(text)) {
    // Queued lines count as processed lines.
    ++linesprocessed_;
    return true;
  }
  if (!statusfile_.is_open()) {
    text = q5rt::sstr::cut("Must be a bad call");
    return false;
  }
  if (readingsecondary_) {
    if (!secondary_.eof()) {
      text = secondary_.readln_string();
      return true;
    }
    closesecondary();
  }
  while (!statusfile_.eof()) {
    const q5rt::sstr line = statusfile_.readln_string();
    ++linesprocessed_;
    text.clear();
    text2.clear();
    number = 0;
    // A line not starting with the edit symbol is skipped unless copy mode is on.
    if (line.size() >= 2 && line[0] == editsymbol_) {
      if (const auto result = processcontrol(line, kind, text, text2, number)) return *result;
    } else if (copymode_) {
      kind = kind_text;
      text = line;
      return true;
    }
  }
  // After the end the file is closed, so a further call returns false with "Must be a bad call".
  statusclose();
  kind = kind_end;
  text = q5rt::sstr::cut("End-of-File reached");
  return false;
}

// Returns every line unchanged, control lines included. It acts only on a new edit symbol and on a
// copy to sysout, which yields the control line, then a begin marker, the copied lines and an end
// marker.
bool tzlmstatusstream::statusdumpnext(q5rt::sstr& line) {
  if (poppending(line)) return true;
  line.clear();
  if (!statusfile_.is_open()) return false;
  if (readingsecondary_) {
    if (!secondary_.eof()) {
      line = secondary_.readln_string();
    } else {
      closesecondary();
      line = q5rt::sstr::cut("*** End of SysOut copy");
    }
    return true;
  }
  if (statusfile_.eof()) {
    statusclose();
    return false;
  }
  line = statusfile_.readln_string();
  const std::string_view l = line.view();
  // Here a control line needs more than two characters, unlike in processing mode.
  if (l.size() > 2 && l[0] == editsymbol_) {
    if (l[1] == statcode::seteditsymbol) {
      editsymbol_ = l[2];
    } else if (l[1] == statcode::copyfileonsysout) {
      q5rt::sstr msg;
      if (opentextmsg(secondary_, q5rt::trim(from(l, 3)), 0, msg)) {
        pushpending("*** Begin of SysOut copy");
        readingsecondary_ = true;
      } else {
        pushpending(q5rt::concat("Msg=", msg));
        pushpending("Could not process above statement");
      }
    }
  }
  ++linesdumped_;
  return true;
}

// ---- errors ----

void tzlmstatusstream::statussetrowcol(std::int32_t rows, std::int32_t cols) {
  rowlimit_ = rows;
  collimit_ = cols;
}

std::size_t tzlmstatusstream::solvererrormessage(std::string_view text) {
  std::string_view t = q5rt::trim(text);
  // The text is trimmed, cut to the message capacity and trimmed again. Equal texts, compared with
  // struequal, share one stored message, and its index is returned.
  t = q5rt::trim(t.substr(0, std::min<std::size_t>(t.size(), message::capacity)));
  if (t.empty()) t = "No message";
  for (std::size_t i = 0; i < messages_.size(); ++i)
    if (strutilx::struequal(messages_[i].view(), t)) return i;
  messages_.push_back(message::cut(t));
  return messages_.size() - 1;
}

void tzlmstatusstream::solvererroradd(std::int32_t row, std::int32_t col, std::string_view text) {
  const std::size_t msg = solvererrormessage(text);
  // Each row and column key keeps one entry per distinct message. For example, "x" twice and "y"
  // once at row 3 give [{2,x},{1,y}].
  auto& refs = errors_[{row, col}];
  const auto same =
      std::find_if(refs.begin(), refs.end(), [msg](const msgref& r) { return r.msg == msg; });
  if (same != refs.end())
    ++same->count;
  else
    refs.push_back({1, msg});
}

// Must be called before the next queries; it also clears any detail left from a previous walk.
void tzlmstatusstream::statuserrorfirst() {
  errorcursor_ = errors_.begin();
  detailrefs_ = nullptr;
  detailleft_ = 0;
}

template <typename Pred>
bool tzlmstatusstream::nexterror(std::int32_t& row, std::int32_t& col, Pred wanted) {
  while (errorcursor_ != errors_.end() && !wanted(errorcursor_->first)) ++errorcursor_;
  if (errorcursor_ == errors_.end()) {
    row = 0;
    col = 0;
    return false;
  }
  row = errorcursor_->first.first;
  col = errorcursor_->first.second;
  detailrefs_ = &errorcursor_->second;
  detailleft_ = detailrefs_->size();
  ++errorcursor_;
  return true;
}

bool tzlmstatusstream::statuserrornext(std::int32_t& row, std::int32_t& col) {
  return nexterror(row, col, [](const errorkey&) { return true; });
}

bool tzlmstatusstream::statuserrornextequ(std::int32_t& row) {
  std::int32_t col = 0;
  return nexterror(row, col, [](const errorkey& k) { return k.first != 0 && k.second == 0; });
}

bool tzlmstatusstream::statuserrornextvar(std::int32_t& col) {
  std::int32_t row = 0;
  return nexterror(row, col, [](const errorkey& k) { return k.first == 0 && k.second != 0; });
}

bool tzlmstatusstream::statuserrornextjac(std::int32_t& row, std::int32_t& col) {
  return nexterror(row, col, [](const errorkey& k) { return k.first != 0 && k.second != 0; });
}

// With [{2,x},{1,y}], the first call gives y with count 1, the second x with count 2, and the
// third false.
bool tzlmstatusstream::statuserrordetail(std::int32_t& count, q5rt::sstr& text) {
  if (!detailrefs_ || detailleft_ == 0) {
    count = 0;
    text.clear();
    return false;
  }
  const msgref& r = (*detailrefs_)[--detailleft_];  // newest first
  count = r.count;
  text = q5rt::sstr::cut(messages_[r.msg]);
  return true;
}

void tzlmstatusstream::statuserrorfree() { solvererrorinit(); }

void tzlmstatusstream::solvererrorinit() {
  errors_.clear();
  messages_.clear();
  // The cursor and detail pointer are reset because they referred to the cleared entries.
  errorcursor_ = errors_.end();
  detailrefs_ = nullptr;
  detailleft_ = 0;
}

}  // namespace statlibobj
