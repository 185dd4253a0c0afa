// What the result units share, at the bottom of them: the line reader of BARON's result
// files with their bounds and names, the token readers of the tim line, BARON's numbers and
// the "could not" lines of a result file that cannot be read.
//
// Usage:
//   q5rt::sstr line = q5rt::sstr::cut("1 2.5D0 x"), token;
//   std::int32_t n = 0; double v = 0;
//   if (gcbaron::nexti(n, token, line) == 0 && gcbaron::nextr(v, token, line) == 0) ...
//   gcbaron::linereader f;
//   if (const gcbaron::opened rc = f.open(path, gcbaron::maxresbytes); !rc.ok())
//     gcbaron::couldnotopen(path, rc);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "frame/q5rt.h"
#include "frame/q5utils.h"
#include "instance/zlmspecs.h"

namespace optbaron {
class toptconvert;
}

namespace gcbaron {

// BARON's own codes in its tim file, named as BARON's documentation names them: the solver
// status (barstatus) and the model status. Other numbers can stand there too; the result
// reader reports them as unknown.
enum class baronsolverstatus : std::int32_t {
  normalcompletion = 1,
  insufficientmemoryfornodes = 2,
  iterationlimit = 3,
  timelimit = 4,
  numericalsensitivity = 5,
  userinterruption = 6,
  insufficientmemorytoinitialize = 7,
  unknown = 8,
  terminatedbybaron = 9,
  syntaxerror = 10,
  licensingerror = 11,
  userheuristictermination = 12,
};
enum class baronmodelstatus : std::int32_t {
  optimal = 1,  // within the tolerances
  infeasible = 2,
  unbounded = 3,
  intermediatefeasible = 4,
  unknown = 5,
  nosolution = 6,  // an error: no solution
};

inline constexpr std::int32_t notanumber = 9999;
inline constexpr std::size_t maxline = 255;  // longer lines of the result files are cut

// The token before the first blank of line (all of the line when it holds none); line keeps
// the trimmed rest.
void cuttoken(q5rt::sstr& token, q5rt::sstr& line);

// The token before the first blank of line (the whole line when it holds none) as a number;
// line keeps the trimmed rest. 0, or 9999 when the token is not a number. nextr takes "D"
// and "d" as exponent letters and refuses a number beyond the double range.
std::int32_t nexti(std::int32_t& value, q5rt::sstr& token, q5rt::sstr& line);
std::int32_t nextr(double& value, q5rt::sstr& token, q5rt::sstr& line);

// A number of BARON's files: "D" or "d" read as "E"; false when the text is not a number,
// or one beyond the double range (it would be an infinity).
bool baronreal(std::string_view text, double& value);

// Zolm reads every number at or above 1e300 as a special value (undefined, not available,
// minus infinity, ...). A number of BARON's answer there, or one the link computes from
// BARON's numbers, is stored as plus infinity and counted for the run's one line about
// them. Negative numbers are ordinary.
[[nodiscard]] constexpr double ordinary(double v) {
  return v >= zlmspecs::valund ? zlmspecs::valpin : v;
}
inline double ordinary(double v, std::int32_t& outofrange) {
  if (v >= zlmspecs::valund) ++outofrange;
  return ordinary(v);
}

// The gap report's gaps between the objective (zub) and the best possible objective
// (zlbest). Absolute: |zub - zlbest|. Relative: 0 when both are equal, else the absolute gap
// over the larger of the two magnitudes when both are of one sign. Either is the
// not-available value when a number is not available, the relative gap also for numbers of
// different signs.
[[nodiscard]] double absolutegap(double zub, double zlbest);
[[nodiscard]] double relativegap(double zub, double zlbest);

// The bounds of the result files: the res file and the summary are read up to 1 GiB, the
// tim file's first line (all that is used of it) up to 64 KiB. A tim or res file that would
// need more ends the reading with the failed-read status; a summary only loses its copy.
// BARONLINK_MAXRESULT=<bytes> in the environment (decimal digits, above 0) sets one bound for
// all three, so that tests need not write a gigabyte; another value gets a warning in log and
// status file and is not used. The summary's copy into the status file stops at a bound of
// its own.
inline constexpr std::int64_t maxresbytes = std::int64_t{1} << 30;
inline constexpr std::int64_t maxsumbytes = std::int64_t{1} << 30;
inline constexpr std::int64_t maxtimbytes = std::int64_t{1} << 16;
inline constexpr std::int64_t maxsumcopy = std::int64_t{1} << 20;
inline constexpr std::string_view maxresultvar = "BARONLINK_MAXRESULT";

// What linereader::open found: a regular file, opened; the system's error number when the name
// cannot be opened; or what stands there in place of a regular file (error 0).
struct opened {
  int error = 0;
  q5utils::namekind kind = q5utils::namekind::file;
  [[nodiscard]] bool ok() const { return error == 0 && kind == q5utils::namekind::file; }
  // Why it is not open: the system's text, or what stands there ("a folder, no regular file").
  [[nodiscard]] std::string text() const;
};

// A result file read line by line through a buffer of its own, each line cut at 255
// characters, at most limit bytes of it: a line that ends beyond the limit is not read, and
// the reader says the file is too large. The memory used does not grow with the file, so a
// file that grows without end ends at the limit. Only a regular file is read. Once a read
// has failed every later read fails too.
class linereader {
 public:
  static constexpr std::int64_t nolimit = INT64_MAX;
  static constexpr std::size_t buffersize = 65536;

  linereader() = default;
  ~linereader();
  linereader(const linereader&) = delete;
  linereader& operator=(const linereader&) = delete;

  // Opened, or the system's error number (EIO when its first bytes cannot be read), or
  // without waiting what stands there when it is no regular file.
  opened open(std::string_view path, std::int64_t limit = nolimit);
  // The text in place of a file.
  void settext(std::string text, std::int64_t limit = nolimit);
  // The next line without its line end, valid up to the next read; false at the end of the
  // text, beyond the limit or after a read error.
  bool next(std::string_view& line);
  // Skips n lines; false when the text ended first.
  bool skip(std::int64_t n);
  // The line last read ended with its line end: false only for a last line that the text
  // ends without one (a file cut inside its last line looks like that).
  [[nodiscard]] bool ended() const { return ended_; }
  [[nodiscard]] bool failed() const { return failed_; }
  // Why the reading stopped before the end of the file: the limit, or the system's error
  // number of a failed read (0: none).
  [[nodiscard]] bool toolarge() const { return toolarge_; }
  [[nodiscard]] int readerror() const { return readerror_; }
  [[nodiscard]] bool broken() const { return toolarge_ || readerror_ != 0; }
  [[nodiscard]] std::int64_t limit() const { return limit_; }

 private:
  bool fill();
  void close();
  bool stop(bool toolarge);

  std::FILE* file_ = nullptr;
  std::string buf_;
  std::size_t pos_ = 0, end_ = 0;  // the unread bytes are buf_[pos_, end_)
  std::string long_;               // the kept start of a line longer than the buffer
  std::int64_t used_ = 0;          // bytes of the lines read so far, line ends included
  std::int64_t limit_ = nolimit;
  bool failed_ = false, toolarge_ = false;
  bool ended_ = true;
  int readerror_ = 0;
};

// The "*** " lines of a result file that cannot be opened (the system's error number, or in
// words what stands there when it is no regular file) or whose reading stopped before its end
// (the reader says why).
void couldnotopen(std::string_view path, const opened& rc);
void couldnotread(std::string_view path, const linereader& f);

// What the result reader takes from BARON's option set, and the files' bounds.
struct resultfiles {
  q5rt::sstr tim, res, sum;
  // Why the run could not make the summary under its name (runfiles::cannotmake), 0 when it
  // could: the cause a missing summary is reported with.
  int sumcause = 0;
  std::int64_t timlimit = maxtimbytes, reslimit = maxresbytes, sumlimit = maxsumbytes;
  bool solutionfiles = false;  // the solution prefix option is defined
  q5rt::sstr prefix;
  double optca = 0, optcr = 0;
};
// The bounds are the defaults above unless the environment sets one for all.
[[nodiscard]] resultfiles resultfilesof(const optbaron::toptconvert& bo);

}  // namespace gcbaron
