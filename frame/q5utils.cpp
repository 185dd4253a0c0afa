// Thin platform layer: file names, environment, descriptors, counted memory, host facts.
#include "frame/q5utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "frame/q5library.h"
#include "frame/q5platform.h"
#include "frame/q5text.h"
#include "frame/strutilx.h"

namespace q5utils {

namespace {

constexpr std::string_view unknown_text = "unknown";

// Zero-terminated copy of a short text for the C library.
std::string cstr(std::string_view s) { return std::string(s); }

char pathlistseparator() {
  return q5platform::osfiletype() == q5platform::filetype::windows_style ? ';' : ':';
}

// The variable's value, or nullptr when it does not exist.
const char* getvar(std::string_view name) { return std::getenv(cstr(name).c_str()); }

bool setvar(std::string_view name, std::string_view value) {
  if (name.empty()) return false;
  return ::setenv(cstr(name).c_str(), cstr(value).c_str(), 1) == 0;
}

// Puts dir in front of the variable; false when the new value cannot be built or set.
bool prefixvar(std::string_view varname, std::string_view dir) {
  try {
    const char* old = getvar(varname);
    return setvar(varname, detail::prefixed(dir, pathlistseparator(), old ? old : ""));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The running executable's directory: argument zero's directory part without its trailing
// delimiter.
std::string exedir() {
  q5rt::sstr zero;
  const std::string_view full = paramstrzero(zero).view();
  const auto slash = full.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(full.substr(0, slash));
}

bool valid(filehandle h) { return h >= 0; }

// ---- counted allocator: a header before each block holds its size ----

constexpr std::size_t header = alignof(std::max_align_t);
std::atomic<std::int64_t> allocated{0};

std::byte* base_of(void* block) { return static_cast<std::byte*>(block) - header; }

std::int64_t size_of(void* block) {
  std::int64_t size;
  std::memcpy(&size, base_of(block), sizeof size);
  return size;
}

// A new block of size bytes (size > 0) whose header holds the size.
void* counted(void* base, std::int64_t size) {
  if (base == nullptr) throw q5rt::exception("Out of memory");
  std::memcpy(base, &size, sizeof size);
  allocated += size;
  return static_cast<std::byte*>(base) + header;
}

std::size_t total_bytes(std::int64_t size) {
  if (static_cast<std::uint64_t>(size) > SIZE_MAX - header) throw q5rt::exception("Out of memory");
  return static_cast<std::size_t>(size) + header;
}

}  // namespace

// ---- file names ----

q5rt::sstr replacefileext(std::string_view name, std::string_view ext) {
  return strutilx::changefileextex(name, ext);
}

q5rt::sstr completefileext(std::string_view name, std::string_view ext) {
  return strutilx::completefileextex(name, ext);
}

int q5chmod(std::string_view path, std::uint32_t mode) {
  return ::chmod(cstr(path).c_str(), static_cast<mode_t>(mode));
}

// ---- what a name is ----

namespace {

namespace fs = std::filesystem;

// Links followed, at most, on the way to a name's file (the system's own bound: one more is a
// loop, ELOOP). The walks below look at the target of the last of them too.
constexpr int maxhops = 40;

fs::path folderof(const fs::path& name) {
  return name.has_parent_path() ? name.parent_path() : fs::path(".");
}

// Where writing under a name of nothing creates its file: through a link to nothing its
// target's folder and last name, else the name's own. No last name for a name that ends in
// "/", "." or "..", nor after a loop of links: nothing can be created there.
struct place {
  fs::path folder, last;
};
place placeof(const fs::path& name) {
  fs::path at = name;
  for (int followed = 0;; ++followed) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      const fs::path last = at.filename();
      if (last.empty() || last == "." || last == "..") return {};
      return {folderof(at), last};
    }
    if (followed == maxhops) return {};  // one link more than the system follows
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return {};
    at = target.is_absolute() ? target : folderof(at) / target;
  }
}

// The view of a name of nothing: its place's folder, when that exists, and its last name.
void placed(const fs::path& name, nameview& view) {
  const place p = placeof(name);
  struct stat st {};
  if (p.last.empty() || ::stat(p.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  view.device = st.st_dev;
  view.inode = st.st_ino;
  view.last = p.last.string();
  view.placed = true;
}

// True when the folder is in the process table (procfs).
bool inprocesstable(const fs::path& folder) {
#if defined(__linux__)
  constexpr decltype(statfs::f_type) procfs = 0x9fa0;
  struct statfs fsinfo {};
  return ::statfs(folder.c_str(), &fsinfo) == 0 && fsinfo.f_type == procfs;
#else
  (void)folder;
  return false;
#endif
}

// True when a link on the way from name to its file stands in the process table, whose links
// are a process's open files rather than names of the file system.
bool throughprocess(fs::path name) {
  for (int hop = 0; hop <= maxhops; ++hop) {  // the target of the last link included
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    const fs::path folder = folderof(name);
    if (inprocesstable(folder)) return true;
    std::error_code ec;
    const fs::path target = fs::read_symlink(name, ec);
    if (ec) return false;
    name = target.is_absolute() ? target : folder / target;
  }
  return false;
}

void identify(const struct stat& st, nameview& view) {
  view.kind = kindofmode(st.st_mode);
  view.device = st.st_dev;
  view.inode = st.st_ino;
}

// A folder that the run may create files in and remove them from: 0 or the error number.
int openfolder(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

}  // namespace

std::string_view kindwords(namekind kind) {
  switch (kind) {
    case namekind::none:
      return "nothing";
    case namekind::file:
      return "a file";
    case namekind::folder:
      return "a folder";
    case namekind::pipe:
      return "a named pipe";
    case namekind::chardevice:
    case namekind::blockdevice:
      return "a device";
    case namekind::socket:
      return "a socket";
    case namekind::processfile:
      return "an open file of a process";
  }
  return {};
}

std::string noregularfile(namekind kind) {
  return std::string(kindwords(kind)) + ", no regular file";
}

namekind kindofmode(std::uint32_t mode) {
  if (S_ISDIR(mode)) return namekind::folder;
  if (S_ISFIFO(mode)) return namekind::pipe;
  if (S_ISCHR(mode)) return namekind::chardevice;
  if (S_ISBLK(mode)) return namekind::blockdevice;
  if (S_ISSOCK(mode)) return namekind::socket;
  return namekind::file;
}

int q5viewname(std::string_view path, nameview& view) {
  view = {};
  if (path.empty()) return 0;
  if (path.find('\0') != std::string_view::npos) return ENOENT;
  const std::string name = cstr(path);
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) {
    // Nothing under the name: none there yet, or something that is no folder on its path.
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    placed(name, view);
    return 0;
  }
  view.link = S_ISLNK(st.st_mode);
  if (view.link && ::stat(name.c_str(), &st) != 0) {
    // A link to nothing (or to a name below something that is no folder): placed where
    // writing would create the file. Round a loop or past the system's bound of links the
    // system refuses the name itself.
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    placed(name, view);
    return 0;
  }
  identify(st, view);
  const bool plain = view.kind == namekind::file || view.kind == namekind::folder;
  if (view.link && plain && throughprocess(name)) view.kind = namekind::processfile;
  return 0;
}

int q5viewhandle(filehandle handle, nameview& view) {
  view = {};
  struct stat st {};
  if (!valid(handle) || ::fstat(static_cast<int>(handle), &st) != 0) return EBADF;
  identify(st, view);
  return 0;
}

bool samefile(const nameview& a, const nameview& b) {
  if ((a.kind == namekind::none) != (b.kind == namekind::none)) return false;
  if (a.kind == namekind::none && (!a.placed || !b.placed || a.last != b.last)) return false;
  return a.device == b.device && a.inode == b.inode;
}

namekind staying(const nameview& view) {
  switch (view.kind) {
    case namekind::none:
    case namekind::file:
      return namekind::none;
    case namekind::folder:
      return view.link ? namekind::none : namekind::folder;
    default:
      return view.kind;
  }
}

int q5mayreplace(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return ENOENT;
  const fs::path name = cstr(path);
  const fs::path folder = folderof(name);
  if (const int rc = openfolder(folder); rc != 0) return rc;
  struct stat entry {
  }, where{};
  if (::lstat(name.c_str(), &entry) != 0 || ::stat(folder.c_str(), &where) != 0) return 0;
  // In a sticky folder only the entry's owner, the folder's or the system's may remove it.
  const uid_t me = ::geteuid();
  const bool mayremove =
      (where.st_mode & S_ISVTX) == 0 || me == 0 || entry.st_uid == me || where.st_uid == me;
  return mayremove ? 0 : EPERM;
}

int q5maywrite(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return ENOENT;
  const fs::path name = cstr(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0)
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  if (errno != ENOENT) return errno;  // a loop of links, a path the system cannot follow
  const place p = placeof(name);
  return p.last.empty() ? ENOENT : openfolder(p.folder);
}

int q5removeplainfile(std::string_view path) {
  nameview view;
  if (const int rc = q5viewname(path, view); rc != 0) return rc;
  if (view.kind == namekind::none && !view.link) return 0;
  if (staying(view) != namekind::none) return 0;
  return ::unlink(cstr(path).c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

nameview q5viewopen(int fd) {
  nameview view;
  struct stat st {};
  if (::fstat(fd, &st) == 0) identify(st, view);
  return view;
}

int q5removewritten(std::string_view path, const nameview& written) {
  if (written.kind != namekind::file) return 0;
  nameview now;
  if (const int rc = q5viewname(path, now); rc != 0) return rc;
  if (now.kind != namekind::file || !samefile(now, written)) return 0;
  return q5removeplainfile(path);
}

int q5freename(std::string_view path, namekind& what) {
  what = namekind::none;
  nameview view;
  if (const int rc = q5viewname(path, view); rc != 0) return rc;
  what = staying(view);
  if (what != namekind::none) return EEXIST;
  if (const int rc = q5removeplainfile(path); rc != 0) return rc;
  struct stat st {};
  if (::lstat(cstr(path).c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (q5viewname(path, view) == 0) what = staying(view);
  if (what == namekind::none) what = namekind::file;  // put there after the removal
  return EEXIST;
}

int q5makeplainfile(std::string_view path, namekind& what, nameview& made) {
  if (const int rc = q5freename(path, what); rc != 0) return rc;
  const int fd =
      ::open(cstr(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int rc = errno;
    if (rc == EEXIST) what = namekind::file;
    return rc;
  }
  made = q5viewopen(fd);
  ::close(fd);
  return 0;
}

// ---- writing without waiting ----

int q5openwrite(std::string_view path, int& fd) {
  fd = -1;
  if (path.find('\0') != std::string_view::npos) return ENOENT;
  fd = ::open(cstr(path).c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  return fd < 0 ? errno : 0;
}

int q5blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? 0 : errno;
}

int q5emptied(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  return !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0 ? 0 : errno;
}

// ---- environment ----

bool q5setenv(std::string_view name, std::string_view value) { return setvar(name, value); }

void q5unsetenv(std::string_view name) {
  if (!name.empty()) ::unsetenv(cstr(name).c_str());
}

bool q5issetenv(std::string_view name) { return !name.empty() && getvar(name) != nullptr; }

bool q5setenvpc(std::string_view name, const char* value) {
  if (name.empty()) return false;
  if (value == nullptr) return ::unsetenv(cstr(name).c_str()) == 0;
  return setvar(name, value);
}

std::uint32_t q5getenvpc(std::string_view name, char* buffer, std::uint32_t size) {
  const char* value = name.empty() ? nullptr : getvar(name);
  if (value == nullptr) return 0;
  const std::size_t length = std::strlen(value);
  if (length + 1 > size) return static_cast<std::uint32_t>(length + 1);
  std::memcpy(buffer, value, length + 1);
  return static_cast<std::uint32_t>(length);
}

bool prefixpath(std::string_view dir) { return dir.empty() || prefixvar("PATH", dir); }

q5rt::sstr loadpathvarname() {
  switch (q5platform::osplatform()) {
    case q5platform::platform::linux86_64:
      return q5rt::sstr::cut("LD_LIBRARY_PATH");
    case q5platform::platform::darwin_x64:
    case q5platform::platform::darwin_arm64:
      return q5rt::sstr::cut("DYLD_LIBRARY_PATH");
    default:
      return {};
  }
}

bool prefixloadpath(std::string_view dir) {
  const q5rt::sstr varname = loadpathvarname();
  if (varname.empty()) return true;
  if (!dir.empty()) return prefixvar(varname, dir);
  const std::string own = exedir();
  return !own.empty() && prefixvar(varname, own);
}

bool prefixenv(std::string_view dir, std::string_view varname) {
  if (varname.empty()) return false;
  dir = q5rt::trim(dir);
  if (dir.empty()) return true;
  const char* old = getvar(varname);
  if (old != nullptr && *old != '\0' && detail::firstentryis(old, dir, pathlistseparator()))
    return true;
  return prefixvar(varname, dir);
}

// ---- the running image ----

int q5getexecname(q5rt::sstr& name, q5rt::sstr& msg) {
  name.clear();
  return q5library::xgetexecname(name, msg);
}

int q5getlibname(q5rt::sstr& name, q5rt::sstr& msg) {
  if (q5library::detail::inexecutable(reinterpret_cast<const void*>(&q5getlibname))) {
    name.clear();
    msg.assign_cut("Not called from a library");
    return 2;
  }
  return q5library::xgetlibname(name, msg);
}

const q5rt::sstr& paramstrzero(q5rt::sstr& result) {
  q5rt::sstr msg;
  switch (q5library::xgetexecname(result, msg)) {
    case 0:
      return result;
    case 4: {
      const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
      const char* path = std::getenv("PATH");
      result.assign_cut(q5library::detail::argzerofrom(
          program_invocation_name, cwd ? cwd.get() : "", path != nullptr ? path : ""));
      return result;
    }
    default:  // a path longer than 255 characters is of no use cut
      result.clear();
      return result;
  }
}

void q5setconsoletitle(std::string_view /*title*/) {}

// ---- files ----

int q5fileopen(std::string_view path, std::uint8_t mode, filehandle& handle) {
  handle = nilhandle;
  if (path.empty()) {
    if (mode > 1) return -1;
    handle = mode;  // standard input or output
    return 0;
  }
  static constexpr int flags[] = {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR | O_CREAT};
  const unsigned bits = mode & 3u;
  if (bits == 3) return EINVAL;  // the system would truncate the file
  if (path.find('\0') != std::string_view::npos) return ENOENT;
  int fd;
  do {
    fd = ::open(cstr(path).c_str(), flags[bits] | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  if (fd <= STDERR_FILENO) {  // keep 0 to 2 for the standard descriptors only
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int err = errno;
    ::close(fd);
    if (moved < 0) return err;
    fd = moved;
  }
  if (mode == 0) {
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
      err = errno;
    else if (S_ISDIR(st.st_mode))
      err = EISDIR;
    if (err != 0) {
      ::close(fd);
      return err;
    }
  }
  handle = fd;
  return 0;
}

int q5fileclose(filehandle& handle) {
  const filehandle h = handle;
  handle = nilhandle;
  if (!valid(h)) return EBADF;
  if (h <= STDERR_FILENO) return 0;  // the standard descriptors stay open
  return ::close(static_cast<int>(h)) == 0 ? 0 : errno;
}

namespace {

// A whole transfer through a loop of fdio (read_full or write_all).
template <class Buffer, class Loop>
int transfer(filehandle handle, Buffer buffer, std::int64_t count, std::int64_t& done, Loop loop) {
  done = 0;
  if (!valid(handle)) return EBADF;
  if (count < 0) return EINVAL;
  std::size_t moved = 0;
  const int err = loop(static_cast<int>(handle), buffer, static_cast<std::size_t>(count), moved);
  done = static_cast<std::int64_t>(moved);
  return err;
}

}  // namespace

int q5fileread(filehandle handle, void* buffer, std::int64_t count, std::int64_t& done) {
  return transfer(handle, buffer, count, done, &q5rt::fdio::read_full);
}

int q5filewrite(filehandle handle, const void* buffer, std::int64_t count, std::int64_t& done) {
  return transfer(handle, buffer, count, done, &q5rt::fdio::write_all);
}

int q5filegetsize(filehandle handle, std::int64_t& size) {
  size = -1;
  if (handle <= 0) return EBADF;
  struct stat st {};
  if (::fstat(static_cast<int>(handle), &st) != 0) return errno;
  size = st.st_size;
  return 0;
}

int q5filesetpointer(filehandle handle, std::int64_t offset, std::int64_t& position,
                     std::uint32_t origin) {
  if (handle <= 0) return EBADF;
  static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin > 2) return EINVAL;
  const off_t at = ::lseek(static_cast<int>(handle), offset, whence[origin]);
  if (at < 0) return errno;
  position = at;
  return 0;
}

int q5filegetpointer(filehandle handle, std::int64_t& position) {
  return q5filesetpointer(handle, 0, position, 1);
}

// ---- counted memory ----

void q5getmem64(void*& block, std::int64_t size) {
  block = size <= 0 ? nullptr : counted(std::malloc(total_bytes(size)), size);
}

void* q5allocmem64(std::int64_t size) {
  return size <= 0 ? nullptr : counted(std::calloc(1, total_bytes(size)), size);
}

void q5freemem64(void* block, std::int64_t /*size*/) {
  if (block == nullptr) return;
  allocated -= size_of(block);  // the header's size: a wrong argument cannot skew the total
  std::free(base_of(block));
}

void q5reallocmem64(void*& block, std::int64_t size) {
  if (size <= 0) {
    q5freemem64(block, 0);
    block = nullptr;
    return;
  }
  if (block == nullptr) return q5getmem64(block, size);
  const std::int64_t old = size_of(block);
  void* base = std::realloc(base_of(block), total_bytes(size));
  if (base == nullptr) throw q5rt::exception("Out of memory");  // the old block stays valid
  allocated -= old;
  block = counted(base, size);
}

void q5fillchar64(void* block, std::int64_t count, std::uint8_t value) {
  if (count >= 1) std::memset(block, value, static_cast<std::size_t>(count));
}

void q5move64(const void* source, void* dest, std::int64_t count) {
  if (count >= 1) std::memmove(dest, source, static_cast<std::size_t>(count));
}

std::int64_t q5allocmemsize64() { return allocated; }

// ---- host, user, locale, process ----

q5rt::sstr q5getcomputername() {
  struct utsname u {};
  if (::uname(&u) != 0) return q5rt::sstr::cut(unknown_text);
  return q5rt::sstr::cut(u.nodename);
}

q5rt::sstr q5getusername() {
  char name[256];
  if (::getlogin_r(name, sizeof name) != 0) return q5rt::sstr::cut(unknown_text);
  return q5rt::sstr::cut(name);
}

q5rt::sstr q5pushdeflocale() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const q5rt::sstr previous = q5rt::sstr::cut(current ? current : "C");
  if (previous == "C") return previous;
  std::setlocale(LC_NUMERIC, "C");
  return previous;
}

void q5popdeflocale(std::string_view name) {
  if (name == "C") return;
  std::setlocale(LC_NUMERIC, cstr(name.substr(0, 31)).c_str());
}

bool q5getmemoryinfo(std::int64_t& resident, std::int64_t& virtualsize) {
  return q5getmemoryinfoex(-1, resident, virtualsize);
}

bool q5getmemoryinfoex(std::int64_t pid, std::int64_t& resident, std::int64_t& virtualsize) {
  resident = virtualsize = 0;
  std::string path = "/proc/self/statm";
  if (pid != -1) {
    if (pid <= 0) return false;
    path = "/proc/" + std::to_string(pid) + "/statm";
  }
  filehandle h = nilhandle;
  if (q5fileopen(path, 0, h) != 0) return false;
  char text[256];
  std::int64_t got = 0;
  const int rc = q5fileread(h, text, sizeof text, got);
  (void)q5fileclose(h);
  return rc == 0 && detail::parsestatm({text, static_cast<std::size_t>(got)},
                                       ::sysconf(_SC_PAGESIZE), resident, virtualsize);
}

int q5senddatamessage(int /*kind*/, std::string_view /*text1*/, std::string_view /*text2*/) {
  return 0;
}

double realtrunc(double x) { return std::trunc(x); }

double realround(double x) { return std::round(x); }

// ---- detail ----

namespace detail {

std::string prefixed(std::string_view dir, char sep, std::string_view old) {
  std::string value;
  value.reserve(dir.size() + (old.empty() ? 0 : 1 + old.size()));
  value.append(dir);
  if (!old.empty()) {
    value.push_back(sep);
    value.append(old);
  }
  return value;
}

bool firstentryis(std::string_view value, std::string_view dir, char sep) {
  return value.starts_with(dir) && (value.size() == dir.size() || value[dir.size()] == sep);
}

bool parsestatm(std::string_view text, std::int64_t pagesize, std::int64_t& resident,
                std::int64_t& virtualsize) {
  resident = virtualsize = 0;
  std::int64_t pages[2] = {0, 0};
  const char* p = text.data();
  const char* end = p + text.size();
  for (auto& n : pages) {
    while (p < end && *p == ' ') ++p;
    const auto [next, ec] = std::from_chars(p, end, n);
    if (ec != std::errc() || n < 0 || pagesize <= 0) return false;
    p = next;
  }
  virtualsize = pages[0] * pagesize;  // statm: total program size, then resident set
  resident = pages[1] * pagesize;
  return true;
}

}  // namespace detail

}  // namespace q5utils
