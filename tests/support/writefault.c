/* writefault: preloaded (LD_PRELOAD) into a program under test, it makes one file
 * impossible to write, for the root user as well (whom file modes do not stop). The file is
 * the one whose last path component is WRITEFAULT_NAME; WRITEFAULT_MODE says how it fails:
 *   open    an open for writing fails with EACCES, as a file the user may not write;
 *   write   the open succeeds, every write to the file fails with ENOSPC, as on a full disk;
 *   full    every write to the file (a named pipe's) finds it full for a moment: through a
 *           descriptor that does not wait for the reader (O_NONBLOCK) it fails with EAGAIN, as
 *           at a full pipe; through one that waits it is written;
 *   leave   the first open for writing through open() (the file a named pipe) finds a
 *           reader that leaves before the open returns: this library opens the pipe's read
 *           end itself, without waiting, makes the open and closes that end again;
 *   fifo    the first open for writing through open() finds a named pipe without a reader
 *           that has come under the name just before: this library removes the file there
 *           (not a folder) and makes the pipe, then the open goes on.
 * With WRITEFAULT_PLANT set, once the first open for writing through open() has returned
 * (modes write, leave and fifo), the name's entry is moved aside (to the name with ".aside"
 * appended) and a file that the writer never opened comes under the name: a regular file holding
 * "planted\n" for the value "file", else a symbolic link to the path that the value gives. Opens
 * for reading, removal and every other file are left alone; the calls go on to the next definition
 * in line (the C library's, or a sanitizer's in front of it). */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE /* the open wrappers of the fortified headers are replaced here */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

typedef int (*openfn)(const char*, int, ...);
typedef int (*openatfn)(int, const char*, int, ...);
typedef ssize_t (*writefn)(int, const void*, size_t);
typedef int (*closefn)(int);

enum { maxfd = 4096 };
enum { untouched, nospace, full };
static unsigned char fault[maxfd]; /* how writes through each descriptor fail */

static int named(const char* path) {
  const char* want = getenv("WRITEFAULT_NAME");
  if (want == NULL || path == NULL) return 0;
  const char* slash = strrchr(path, '/');
  return strcmp(slash != NULL ? slash + 1 : path, want) == 0;
}

static int mode(const char* which) {
  const char* m = getenv("WRITEFAULT_MODE");
  return m != NULL && strcmp(m, which) == 0;
}

/* -1 with EACCES when the open must fail; else 0. */
static int refuse(const char* path, int flags) {
  if ((flags & O_ACCMODE) == O_RDONLY || !named(path) || !mode("open")) return 0;
  errno = EACCES;
  return -1;
}

static int opened(int fd, const char* path, int flags) {
  const int forwriting = (flags & O_ACCMODE) != O_RDONLY && named(path);
  if (fd >= 0 && fd < maxfd)
    fault[fd] = !forwriting ? untouched : mode("write") ? nospace : mode("full") ? full : untouched;
  return fd;
}

/* True once, for the first open for writing of the file in modes write, leave and fifo. */
static int firstvisit(const char* path, int flags) {
  static int visited = 0;
  if (visited || (flags & O_ACCMODE) == O_RDONLY || !named(path)) return 0;
  if (!mode("write") && !mode("leave") && !mode("fifo")) return 0;
  visited = 1;
  return 1;
}

/* Mode fifo: a named pipe without a reader in the place of what stands under the name. */
static void pipecomes(const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path);
  mkfifo(path, 0600);
}

/* WRITEFAULT_PLANT: what stands under the name moved aside, a file never opened in its place. */
static void plant(const char* path) {
  const char* what = getenv("WRITEFAULT_PLANT");
  if (what == NULL) return;
  char aside[4096];
  if (snprintf(aside, sizeof aside, "%s.aside", path) >= (int)sizeof aside) return;
  rename(path, aside);
  if (strcmp(what, "file") != 0) {
    symlink(what, path);
    return;
  }
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return;
  (void)!syscall(SYS_write, fd, "planted\n", 8);
  syscall(SYS_close, fd);
}

/* The open through next; around the first one for writing, a reader that leaves (mode leave)
 * or a pipe that comes (mode fifo) before it, and what WRITEFAULT_PLANT asks after it. */
static int openwith(const openfn next, const char* path, int flags, mode_t m) {
  const int first = firstvisit(path, flags);
  if (first && mode("fifo")) pipecomes(path);
  const int reader = first && mode("leave") ? next(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  const int fd = next(path, flags, m);
  const int saved = errno;
  if (reader >= 0) close(reader);
  if (first) plant(path);
  errno = saved;
  return opened(fd, path, flags);
}

static mode_t modearg(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(ap, int) : 0;
}

#define OPEN(name)                                       \
  int name(const char* path, int flags, ...) {           \
    va_list ap;                                          \
    va_start(ap, flags);                                 \
    const mode_t m = modearg(flags, ap);                 \
    va_end(ap);                                          \
    if (refuse(path, flags) != 0) return -1;             \
    const openfn next = (openfn)dlsym(RTLD_NEXT, #name); \
    if (next == NULL) {                                  \
      errno = ENOSYS;                                    \
      return -1;                                         \
    }                                                    \
    return openwith(next, path, flags, m);               \
  }
OPEN(open)
OPEN(open64)

#define OPENAT(name)                                         \
  int name(int dir, const char* path, int flags, ...) {      \
    va_list ap;                                              \
    va_start(ap, flags);                                     \
    const mode_t m = modearg(flags, ap);                     \
    va_end(ap);                                              \
    if (refuse(path, flags) != 0) return -1;                 \
    const openatfn next = (openatfn)dlsym(RTLD_NEXT, #name); \
    if (next == NULL) {                                      \
      errno = ENOSYS;                                        \
      return -1;                                             \
    }                                                        \
    return opened(next(dir, path, flags, m), path, flags);   \
  }
OPENAT(openat)
OPENAT(openat64)

ssize_t write(int fd, const void* buf, size_t n) {
  const int how = fd >= 0 && fd < maxfd ? fault[fd] : untouched;
  if (how == nospace || (how == full && (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0)) {
    errno = how == nospace ? ENOSPC : EAGAIN;
    return -1;
  }
  const writefn next = (writefn)dlsym(RTLD_NEXT, "write");
  if (next == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd, buf, n);
}

int close(int fd) {
  if (fd >= 0 && fd < maxfd) fault[fd] = untouched;
  const closefn next = (closefn)dlsym(RTLD_NEXT, "close");
  if (next == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd);
}
