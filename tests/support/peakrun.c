/* peakrun: runs one program and reports how it ended and its own peak resident set.
 *   peakrun <fd> <program> [<argument>...]
 * starts the program (no search of PATH) in a process of its own with this one's
 * descriptors, environment and limits, waits for it and writes "<wait status> <peak KiB>\n"
 * to the open descriptor fd (closed in the program), then ends with 0; a program that cannot
 * be started ends as with exit code 127.
 * The test programs start their children through it: a process counts in its peak the pages
 * of the one it was started from, those that fork copies, and also, at exec, the peak of the
 * address space that exec replaces (so vfork and posix_spawn carry the parent's peak too).
 * Started from this small program, a child's peak is its own. Built without the sanitizers,
 * so that it stays small. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int report = atoi(argv[1]);
  if (fcntl(report, F_SETFD, FD_CLOEXEC) != 0) return 2;
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 2;
  }
  char line[64];
  const int n = snprintf(line, sizeof line, "%d %ld\n", status, usage.ru_maxrss);
  return n > 0 && write(report, line, (size_t)n) == n ? 0 : 2;
}
