// The result units' shared toolkit: the line reader of BARON's result files, the token
// readers, BARON's numbers, the "could not" lines and the files' names and bounds.
#include "baron/gcbaron_resultkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "baron/optbaron.h"
#include "baron/runfiles.h"
#include "frame/q5rtnum.h"
#include "frame/q5utils.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"

namespace gcbaron {

linereader::~linereader() { close(); }

void linereader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// A result file is opened without waiting (a pipe that nobody writes would hold the open
// for ever) and read only when it is a regular file: anything else cannot be BARON's
// answer, and the result says what it is.
opened linereader::open(std::string_view path, std::int64_t limit) {
  settext({}, limit);
  const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {errno};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int rc = errno;
    ::close(fd);
    return {rc};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return {0, q5utils::kindofmode(st.st_mode)};
  }
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) {
    const int rc = errno;
    ::close(fd);
    return {rc};
  }
  buf_.resize(buffersize);
  (void)fill();
  return {readerror_ != 0 ? EIO : 0};
}

std::string opened::text() const {
  if (error != 0) return std::string(q5rt::syserrortext(error).view());
  return q5utils::noregularfile(kind);
}

void linereader::settext(std::string text, std::int64_t limit) {
  close();
  buf_ = std::move(text);
  pos_ = 0;
  end_ = buf_.size();
  used_ = 0;
  limit_ = limit;
  failed_ = toolarge_ = false;
  ended_ = true;
  readerror_ = 0;
}

// Moves the unread bytes to the front of the buffer and reads more behind them; false when
// nothing came (the end of the file, or a read error, which closes it).
bool linereader::fill() {
  if (file_ == nullptr) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  const std::size_t want = buf_.size() - end_;
  errno = 0;
  const std::size_t n = std::fread(buf_.data() + end_, 1, want, file_);
  end_ += n;
  if (n < want) {
    if (std::ferror(file_) != 0) readerror_ = errno != 0 ? errno : EIO;
    close();
  }
  return n > 0;
}

bool linereader::stop(bool toolarge) {
  failed_ = true;
  toolarge_ = toolarge_ || toolarge;
  close();
  return false;
}

bool linereader::next(std::string_view& line) {
  if (failed_ || readerror_ != 0) return stop(false);
  std::size_t scanned = pos_;  // no line end before here
  const char* nl = nullptr;
  bool longline = false;
  while (true) {
    nl = static_cast<const char*>(std::memchr(buf_.data() + scanned, '\n', end_ - scanned));
    if (nl != nullptr || file_ == nullptr) break;
    if (end_ - pos_ >= buf_.size()) {
      longline = true;
      break;
    }
    const std::size_t seen = end_ - pos_;
    if (!fill()) break;
    scanned = pos_ + seen;
  }
  std::int64_t length = 0;  // of the line, its line end included
  if (longline) {
    // Keeps the start that a line can use and drops the rest up to the line end.
    long_.assign(buf_.data() + pos_, maxline + 1);
    while (nl == nullptr) {
      length += static_cast<std::int64_t>(end_ - pos_);
      pos_ = end_;
      if (used_ + length > limit_) return stop(true);
      if (!fill()) break;
      nl = static_cast<const char*>(std::memchr(buf_.data() + pos_, '\n', end_ - pos_));
    }
  }
  if (readerror_ != 0) return stop(false);
  if (!longline && nl == nullptr && pos_ >= end_) return stop(false);  // the end of the text
  const std::size_t lineend = nl != nullptr ? static_cast<std::size_t>(nl - buf_.data()) : end_;
  length += static_cast<std::int64_t>(lineend - pos_) + (nl != nullptr ? 1 : 0);
  if (used_ + length > limit_) return stop(true);
  used_ += length;
  ended_ = nl != nullptr;
  line = longline ? std::string_view(long_) : std::string_view(buf_.data() + pos_, lineend - pos_);
  pos_ = nl != nullptr ? lineend + 1 : end_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > maxline) line = line.substr(0, maxline);
  return true;
}

bool linereader::skip(std::int64_t n) {
  std::string_view line;
  for (std::int64_t k = 0; k < n; ++k) {
    if (!next(line)) return false;
  }
  return true;
}

void cuttoken(q5rt::sstr& token, q5rt::sstr& line) {
  const std::string_view text = line;
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    token = line;
    line.clear();
    return;
  }
  token.assign_cut(text.substr(0, blank));
  const q5rt::sstr rest = q5rt::sstr::cut(q5rt::trim(text.substr(blank)));
  line = rest;
}

void couldnotopen(std::string_view path, const opened& rc) {
  gcdata::gclogstat(q5rt::concat("*** could not open file ", path));
  if (rc.error == 0) {
    gcdata::gclogstat(q5rt::concat("*** It is ", rc.text()));
    return;
  }
  gcdata::gclogstat(q5rt::concat("*** RC=", strutilx::inttostrw(rc.error, 0), " ", rc.text()));
}

void couldnotread(std::string_view path, const linereader& f) {
  if (f.toolarge()) {
    gcdata::gclogstat(q5rt::concat("*** could not read file ", path, ": larger than ",
                                   strutilx::inttostrw(f.limit(), 0), " bytes"));
    return;
  }
  gcdata::gclogstat(q5rt::concat("*** could not read file ", path));
  gcdata::gclogstat(q5rt::concat("*** RC=", strutilx::inttostrw(f.readerror(), 0), " ",
                                 q5rt::syserrortext(f.readerror())));
}

double absolutegap(double zub, double zlbest) {
  return zub != zlmspecs::valna && zlbest != zlmspecs::valna ? std::fabs(zub - zlbest)
                                                             : zlmspecs::valna;
}

double relativegap(double zub, double zlbest) {
  if (zub == zlbest) return 0;
  if (zub == zlmspecs::valna || zlbest == zlmspecs::valna || !(zub * zlbest >= 0))
    return zlmspecs::valna;
  return std::fabs(zub - zlbest) / std::max(std::fabs(zub), std::fabs(zlbest));
}

bool baronreal(std::string_view text, double& value) {
  q5rt::sstr t = q5rt::sstr::cut(text);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == 'D' || t[i] == 'd') t[i] = 'E';
  }
  std::int32_t code = 0;
  q5rt::Q5_Val_dd(t, value, code);
  if (std::isfinite(value)) return code == 0;
  value = 0;  // beyond the double range: no number either
  return false;
}

std::int32_t nexti(std::int32_t& value, q5rt::sstr& token, q5rt::sstr& line) {
  cuttoken(token, line);
  std::int32_t code = 0;
  value = q5rt::Q5_Val_SPD(token, code);
  return code == 0 ? 0 : notanumber;
}

std::int32_t nextr(double& value, q5rt::sstr& token, q5rt::sstr& line) {
  cuttoken(token, line);
  return baronreal(token, value) ? 0 : notanumber;
}

namespace {

// The bound that the environment sets for every result file: a whole number of bytes above
// 0 in decimal digits; 0 when it sets none. Any other value, empty included, is named in a
// warning and the built-in bounds stay.
std::int64_t environmentlimit() {
  if (!q5utils::q5issetenv(maxresultvar)) return 0;
  char text[256];
  const std::uint32_t n = q5utils::q5getenvpc(maxresultvar, text, sizeof text);
  const bool fits = n < sizeof text;
  const std::string_view value(text, fits ? n : 0);
  std::int64_t limit = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), limit);
  const bool alldigits = fits && end == value.data() + value.size();
  if (alldigits && ec == std::errc{} && limit > 0) return limit;
  // Digits only, but beyond the largest bound: say so, not that it is no number.
  const std::string_view fault = alldigits && ec == std::errc::result_out_of_range
                                     ? "\" is too large (at most 9223372036854775807 bytes)"
                                     : "\" is not a number of bytes above 0";
  gcdata::gclogstat(q5rt::concat("*** Warning: ", maxresultvar, "=\"",
                                 fits ? value : std::string_view("(over 255 characters)"), fault,
                                 ": the built-in bounds apply"));
  return 0;
}

}  // namespace

resultfiles resultfilesof(const optbaron::toptconvert& bo) {
  resultfiles f;
  if (const std::int64_t limit = environmentlimit(); limit > 0)
    f.timlimit = f.reslimit = f.sumlimit = limit;
  f.tim = bo.getactual(optbaron::ixtim);
  f.res = bo.getactual(optbaron::ixres);
  f.sum = bo.getactual(optbaron::ixsum);
  f.sumcause = runfiles::cannotmake(runfiles::sum, &bo);
  f.solutionfiles = bo.getdefined(optbaron::ixsolprefix);
  f.prefix = bo.getactual(optbaron::ixsolprefix);
  f.optca = bo.getnumber(optbaron::ixepsa);
  f.optcr = bo.getnumber(optbaron::ixepsr);
  return f;
}

}  // namespace gcbaron
