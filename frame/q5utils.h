// Thin platform layer: file-name extensions, the one view of a name that the run's file
// rules take (what it resolves to), environment variables and search paths, a file-handle
// layer over the system's descriptors, counted memory blocks, host and user name, the
// numeric locale, the process's memory use and rounding; decimal digits and exponent texts;
// the standard configuration and data locations.
//
// Nothing here prints or throws (except when memory runs out): results are booleans,
// 0 or the system's error number, or an empty text.
//
// Usage:
//   q5utils::filehandle h;
//   if (int rc = q5utils::q5fileopen(path, 0, h); rc != 0) return rc;
//   std::int64_t got;
//   rc = q5utils::q5fileread(h, buf, sizeof buf, got);     // loops to the count or the end
//   rc = q5utils::q5fileclose(h);                          // h becomes nilhandle
//
//   void* block = nullptr;
//   q5utils::q5getmem64(block, 1000);
//   q5utils::q5freemem64(block, 1000);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "frame/q5rt.h"

namespace q5utils {

// ---- file names ----

// The name with its extension (from the last "." after the last path delimiter, dot
// included) replaced by ext, or ext appended when it has none.
[[nodiscard]] q5rt::sstr replacefileext(std::string_view name, std::string_view ext);
// The name unchanged when it has an extension, else with ext appended.
[[nodiscard]] q5rt::sstr completefileext(std::string_view name, std::string_view ext);
// chmod: 0 or -1.
[[nodiscard]] int q5chmod(std::string_view path, std::uint32_t mode);

// ---- what a name is: the one view that every rule of a run's files takes ----
//
//   q5utils::nameview v;
//   if (q5utils::q5viewname(path, v) == 0 && q5utils::samefile(v, other)) refuse();

// What a name resolves to through every link.
enum class namekind : std::uint8_t {
  none,  // nothing yet: writing under the name creates a file
  file,  // a regular file
  folder,
  pipe,
  chardevice,
  blockdevice,
  socket,
  // A link through the process table (/proc/<pid>/fd/<n>, where /dev/stdout and /dev/fd/<n>
  // lead) to a file or a folder: a process's open file, whichever file that is, never a file
  // of the run's to remove or replace. Through the table to a pipe, a device or a socket the
  // name is what it leads to.
  processfile,
};
inline constexpr std::size_t namekinds = 8;
// The words for what stands under a name ("nothing", "a file", "a folder", "a named pipe", "a
// device", "a socket", "an open file of a process"): said here alone.
[[nodiscard]] std::string_view kindwords(namekind kind);
// What stands under a name that a reader needs a regular file under ("a folder, no regular
// file"): said here alone, for every reader of the run.
[[nodiscard]] std::string noregularfile(namekind kind);
// The kind of a file by its type bits (st_mode).
[[nodiscard]] namekind kindofmode(std::uint32_t mode);
[[nodiscard]] constexpr bool isdevice(namekind kind) {
  return kind == namekind::chardevice || kind == namekind::blockdevice;
}

struct nameview {
  namekind kind = namekind::none;
  bool link = false;  // the name itself is a symbolic link
  // Its identity: an existing file's device and inode; for a name of nothing (a link to
  // nothing included) those of the existing folder that writing under it creates the file in,
  // with its last name there. A name of nothing whose folder does not exist has none (placed
  // false): it is one with no other name.
  std::uint64_t device = 0, inode = 0;
  std::string last;
  bool placed = false;
};
// The view of a name: 0, or the system's error number when the name cannot be examined (a
// loop of links on its way or under the name, more links than the system follows, a path the
// system cannot follow, a folder that may not be searched). A name below something that is no
// folder is a name of nothing, as one in a missing folder: nothing can stand there.
[[nodiscard]] int q5viewname(std::string_view path, nameview& view);
// True when two views are one file: one existing file (under any names, hard links, bind
// mounts), or one name of nothing in one existing folder. Spelling never counts.
[[nodiscard]] bool samefile(const nameview& a, const nameview& b);
// What the run's removal rule leaves under a viewed name: none when the name is free or what
// stands there goes (a regular file; a symbolic link that leads to a regular file, a folder or
// nothing); else what stays: a folder, a named pipe, a device or a socket, also behind a link,
// which then stays too (it may be a system's entry such as /dev/stdout), or an open file of a
// process.
[[nodiscard]] namekind staying(const nameview& view);
// Whether the run may put a file of its own under the name: remove what stands there (by the
// rule below) and create a file in its place. 0; ENOENT or ENOTDIR when the name's folder does
// not exist; EACCES or EROFS when the run may not create files there; EPERM when the folder is
// sticky and the entry under the name is neither the run's nor in a folder of the run's.
[[nodiscard]] int q5mayreplace(std::string_view path);
// Whether the run may write under the name through what stands there: a file writable, or
// where nothing stands the folder that writing creates the file in (through a link to
// nothing, its target's) existing and open to new files. 0, or the error number as above.
[[nodiscard]] int q5maywrite(std::string_view path);

// The run's one rule for removing a file that it replaces or that was cut, by the view above: a
// regular file goes, and so does a symbolic link itself (never its target, which may be the
// user's own file; a link through which a write failed leaves that target as the write left it)
// unless it leads to a device, a pipe or a socket. A device, a pipe, a directory or a missing
// name stays as it is.
// Used for the result files, for names freed before the run writes them, and (through
// q5removewritten) for the files that a failed write cut. 0, or the system's error number when
// the name cannot be examined or the file not removed.
[[nodiscard]] int q5removeplainfile(std::string_view path);
// The file open as the descriptor fd, viewed as q5viewname views a name: its kind and
// identity (kind none when it cannot be examined).
[[nodiscard]] nameview q5viewopen(int fd);
// The removal rule above for a file that a write of the run's failed on, written its view
// (q5viewopen of the descriptor written): done only while the name still leads to that regular
// file, itself or through a link (which then goes). A file or link that has come under the
// name since stays, and so does a pipe or device written. 0, or as q5removeplainfile.
[[nodiscard]] int q5removewritten(std::string_view path, const nameview& written);
// The run's rule for a file that it creates anew for itself: what stands under the name goes
// by the removal rule above; anything else stays. 0 when the name is free then; EEXIST when
// something else stands there, with what saying which (staying's kind; a file when one was put
// there after the removal); or the system's error number when the name cannot be examined or
// the file not removed. Create the file then with no following of links
// (textfile::create), so that nothing planted in between is written through.
[[nodiscard]] int q5freename(std::string_view path, namekind& what);
// A new empty regular file of the run's under the name, for a writer that opens it by name
// afterwards: the name freed by q5freename, then the file created with no following of links
// (never opened where anything else stands); made its view (q5viewopen), for its removal. 0,
// or q5freename's result, or the system's error number of the creation (EEXIST with what a
// file when one was put there in between).
[[nodiscard]] int q5makeplainfile(std::string_view path, namekind& what, nameview& made);

// ---- writing without waiting ----

// Opens the name for writing without ever waiting: a file is created where nothing stands,
// nothing is emptied (what the open found is the caller's to judge), a named pipe opens only
// while a reader waits on it (else ENXIO), a folder fails with EISDIR and a socket with ENXIO.
// The descriptor (closed at exec, no controlling terminal) in fd, else -1; 0, or the system's
// error number.
[[nodiscard]] int q5openwrite(std::string_view path, int& fd);
// Writes through fd wait from now on (for a pipe's reader): 0, or the system's error number.
[[nodiscard]] int q5blocking(int fd);
// A regular file open as fd emptied, any other kind of file left as it is: 0, or the system's
// error number.
[[nodiscard]] int q5emptied(int fd);

// ---- environment ----

// Sets (overwrites) a variable; false for an empty name or when the system refuses.
[[nodiscard]] bool q5setenv(std::string_view name, std::string_view value);
// Removes a variable; an empty name does nothing.
void q5unsetenv(std::string_view name);
// True when the variable exists (also when empty).
[[nodiscard]] bool q5issetenv(std::string_view name);
// As q5setenv; a null value removes the variable and gives true.
[[nodiscard]] bool q5setenvpc(std::string_view name, const char* value);
// 0 when the variable does not exist; the needed size (length + 1) when value and
// terminator do not fit (nothing copied); otherwise copies them and gives the length.
[[nodiscard]] std::uint32_t q5getenvpc(std::string_view name, char* buffer, std::uint32_t size);

// Puts dir in front of PATH (no duplicate check); an empty dir changes nothing.
[[nodiscard]] bool prefixpath(std::string_view dir);
// "LD_LIBRARY_PATH" on Linux, "DYLD_LIBRARY_PATH" on macOS, empty elsewhere.
[[nodiscard]] q5rt::sstr loadpathvarname();
// Puts dir (the executable's directory when empty) in front of the library search path.
[[nodiscard]] bool prefixloadpath(std::string_view dir);
// Puts dir (trimmed) in front of a search-path variable unless it is its first entry.
[[nodiscard]] bool prefixenv(std::string_view dir, std::string_view varname);
// Nothing on this platform.
void q5setconsoletitle(std::string_view title);

// ---- files: a handle holds the system's descriptor ----
// 0 and 1 are standard input and output (from the empty path). A handle that failed to
// open or was closed is nilhandle; operations on it give 9 (bad descriptor).

using filehandle = std::intptr_t;
inline constexpr filehandle nilhandle = -1;

// Mode (two low bits): 0 read, 1 write (create, empty), 2 read and write (create),
// 3 refused with 22. The empty path gives standard input (mode 0) or output (mode 1).
[[nodiscard]] int q5fileopen(std::string_view path, std::uint8_t mode, filehandle& handle);
// Closes (never the standard descriptors 0 to 2); the handle becomes nilhandle.
[[nodiscard]] int q5fileclose(filehandle& handle);
// Reads until count bytes or the end of the file.
[[nodiscard]] int q5fileread(filehandle handle, void* buffer, std::int64_t count,
                             std::int64_t& done);
// Writes all count bytes (a write making no progress gives EIO).
[[nodiscard]] int q5filewrite(filehandle handle, const void* buffer, std::int64_t count,
                              std::int64_t& done);
// Size: -1 first; 9 for a handle that is not positive.
[[nodiscard]] int q5filegetsize(filehandle handle, std::int64_t& size);
// Origin 0 start, 1 current, 2 end (above: 22); 9 for a handle that is not positive.
[[nodiscard]] int q5filesetpointer(filehandle handle, std::int64_t offset, std::int64_t& position,
                                   std::uint32_t origin);
[[nodiscard]] int q5filegetpointer(filehandle handle, std::int64_t& position);
// The view of an open file (standard output: 1) by q5viewname's rules, without a path.
[[nodiscard]] int q5viewhandle(filehandle handle, nameview& view);
// A generic non-zero I/O result: 5.
[[nodiscard]] constexpr int q5someioresult() { return 5; }

// ---- counted memory blocks ----
// Running out of memory raises q5rt::exception. A size of 0 or less gives no block.

void q5getmem64(void*& block, std::int64_t size);
[[nodiscard]] void* q5allocmem64(std::int64_t size);  // zero-filled
// Frees the block (none allowed); the variable is left as it was.
void q5freemem64(void* block, std::int64_t size);
// Resizes keeping the contents; size <= 0 frees the block and sets the variable to none.
void q5reallocmem64(void*& block, std::int64_t size);
void q5fillchar64(void* block, std::int64_t count, std::uint8_t value);
void q5move64(const void* source, void* dest, std::int64_t count);  // areas may overlap
// Bytes currently allocated through these routines.
[[nodiscard]] std::int64_t q5allocmemsize64();

// ---- host, user, locale, process ----

[[nodiscard]] q5rt::sstr q5getcomputername();  // "unknown" when the query fails
[[nodiscard]] q5rt::sstr q5getusername();      // "unknown" when the query fails
// Switches LC_NUMERIC to "C" and gives the previous name ("C": nothing changed).
[[nodiscard]] q5rt::sstr q5pushdeflocale();
// Restores LC_NUMERIC to the name (its first 31 characters); "C" does nothing.
void q5popdeflocale(std::string_view name);
// Resident and virtual size in bytes; false with both 0 when unknown.
[[nodiscard]] bool q5getmemoryinfo(std::int64_t& resident, std::int64_t& virtualsize);
// The same for a process id; -1 is the own process.
[[nodiscard]] bool q5getmemoryinfoex(std::int64_t pid, std::int64_t& resident,
                                     std::int64_t& virtualsize);
[[nodiscard]] int q5senddatamessage(int kind, std::string_view text1, std::string_view text2);

// ---- the running image ----

// Empties name and answers q5library::xgetexecname: 0 done, 1 cut to 255 characters, 4 the
// system gave no path (msg says why).
[[nodiscard]] int q5getexecname(q5rt::sstr& name, q5rt::sstr& msg);
// In the program itself: 2, an empty name and "Not called from a library"; inside a shared
// library: q5library::xgetlibname.
[[nodiscard]] int q5getlibname(q5rt::sstr& name, q5rt::sstr& msg);
// The program's argument zero, its executable's full path; empty when that is longer than
// 255 characters. Without a path from the system: q5library::detail::argzerofrom over the
// command line's first word, the current directory and PATH.
const q5rt::sstr& paramstrzero(q5rt::sstr& result);

// x without its fraction.
[[nodiscard]] double realtrunc(double x);
// Nearest integer, halves away from zero, exactly.
[[nodiscard]] double realround(double x);

namespace detail {

// The new value of a search-path variable: dir, then sep and old when old is not empty.
[[nodiscard]] std::string prefixed(std::string_view dir, char sep, std::string_view old);
// True when value's first entry (up to sep or the end) is dir.
[[nodiscard]] bool firstentryis(std::string_view value, std::string_view dir, char sep);
// Resident and virtual size from the text of /proc/<pid>/statm.
[[nodiscard]] bool parsestatm(std::string_view text, std::int64_t pagesize, std::int64_t& resident,
                              std::int64_t& virtualsize);

}  // namespace detail

}  // namespace q5utils

// ---- decimal digits and exponent text (q5utils_digits.cpp) ----
//
// A digit result is a short string of decimal digits without trailing zeros and the
// decimal-point position: the value is 0.d1d2d3... times ten to the power of the position.
// Modes as in the dtoa conversion: 0 and 1 shortest (the scaled road: 16 digits), 2 and 4
// a count of significant digits (4 may give fewer when they still read back), 3 and 5 a
// count of digits after the point (5 likewise).
//
//   q5rt::sstr d; int pos; bool neg;
//   (void)q5utils::q5getdecdigits(123.456, 0, 0, d, pos, neg);  // "123456", 3
//   q5rt::sstr t; q5utils::q5floattoefmt(t, 1.5, 12, 3);         // " 1.500E+00"
namespace q5utils {

// The digits of n >= 0 without trailing zeros (at least one digit stays).
void getdigits(q5rt::sstr& digits, std::int64_t n);
// Correctly rounded digits (ties to even); false for a mode outside 0..5 and for an
// infinite or NaN x. Zero gives "0", position 1; a value that rounds to nothing in modes 3
// and 5 gives no digits and position -count.
[[nodiscard]] bool q5getdecdigits(double x, int mode, int count, q5rt::sstr& digits, int& position,
                                  bool& negative);
// The same contract by scaling with powers of ten in floating point (halves away from zero).
[[nodiscard]] bool scaledgetdecdigits(double x, int mode, int count, q5rt::sstr& digits,
                                      int& position, bool& negative);
// Exponent text of at most width characters with up to decimals + 1 significant digits;
// "*****" (or "*", "****" for widths 1 and 4) when it does not fit. An infinite x raises
// "Input xAbs is not finite", a NaN "getDecDigits failed".
void q5floattoefmt(q5rt::sstr& text, double x, int width, int decimals);
// " ", then " " or "-", d.ddd with the decimals (at most 14), "E", sign and two or more
// exponent digits. A negative count of decimals counts as 0; infinities and NaN give
// "  Inf", " -Inf" and "  Nan".
void floattoe(q5rt::sstr& text, double x, int decimals);

}  // namespace q5utils

// ---- standard locations (q5utils_locations.cpp) ----
//
// Where the program may write configuration and data files and which directories it
// searches for them, by the desktop conventions of the platform: the XDG base-directory
// variables on Linux, the Library folders on macOS. Nothing here prints or throws.
//
//   q5rt::sstr dir;
//   if (q5utils::q5writablelocation(q5utils::loc_appdata, "ZOLM", dir)) use(dir);
namespace q5utils {

// Kinds of location.
inline constexpr std::uint8_t loc_config = 0;     // configuration, not application-specific
inline constexpr std::uint8_t loc_appconfig = 1;  // an application's configuration
inline constexpr std::uint8_t loc_appdata = 2;    // 2 to 4: an application's data, alike
inline constexpr std::uint8_t loc_appdatalocal = 3;
inline constexpr std::uint8_t loc_appdatashared = 4;
inline constexpr std::uint8_t loc_documents = 5;

inline constexpr int maxstandardlocations = 8;
using standardlocationlist = std::array<q5rt::sstr, maxstandardlocations>;

// HOME followed by the two suffixes; false when HOME is unset, empty or longer than 255
// characters, or when the result would reach 256 characters.
[[nodiscard]] bool homeplus(std::string_view suffix1, std::string_view suffix2, q5rt::sstr& path);
// The one directory where the program may write that kind of file.
[[nodiscard]] bool q5writablelocation(std::uint8_t kind, std::string_view application,
                                      q5rt::sstr& path);
// The writable location first (when there is one), then the system-wide ones; the result
// is the writable location's. errors counts the entries left out (too long, beyond 8) plus
// one for a variable longer than 1023 characters and one for a missing executable path.
[[nodiscard]] bool q5standardlocations(std::uint8_t kind, std::string_view application, int& count,
                                       standardlocationlist& list, int& errors);

namespace detail {

// The facts of the platform that the locations depend on: the platform seam of the tests.
struct locationplatform {
  bool macos = false;
  // The variable's value; false when it is not set.
  std::function<bool(std::string_view name, std::string& value)> getenv;
  // The running executable's full path; false when the system gives none.
  std::function<bool(q5rt::sstr& path)> execname;
};

// The platform this program runs on.
[[nodiscard]] locationplatform hostplatform();

[[nodiscard]] bool homeplus(const locationplatform& platform, std::string_view suffix1,
                            std::string_view suffix2, q5rt::sstr& path);
[[nodiscard]] bool q5writablelocation(const locationplatform& platform, std::uint8_t kind,
                                      std::string_view application, q5rt::sstr& path);
[[nodiscard]] bool q5standardlocations(const locationplatform& platform, std::uint8_t kind,
                                       std::string_view application, int& count,
                                       standardlocationlist& list, int& errors);

}  // namespace detail

}  // namespace q5utils
