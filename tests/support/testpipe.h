// A named pipe in a test's own folder that never makes its opener wait: the test holds it
// open for reading and writing (Linux allows that on a pipe), so a writer's open returns at
// once and what it writes stays in the pipe (up to its 64 KiB) for drained(). After
// breakoff() the pipe has no reader: every later write to it fails with EPIPE (the signal
// that would end the process is ignored while the object lives). The stand-in of a device
// that is written without being read, and of a disk that refuses every write.
//
// Usage:
//   testutil::testpipe pipe(dir.file("model.sta"));
//   ... the program opens dir/model.sta and writes to it ...
//   EXPECT_EQ(pipe.drained(), "...");
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace testutil {

class testpipe {
 public:
  explicit testpipe(const std::string& path) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    (void)::sigaction(SIGPIPE, &ignore, &saved_);
    if (::mkfifo(path.c_str(), 0600) != 0) {
      ADD_FAILURE() << "mkfifo " << path << ": errno " << errno;
      return;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) ADD_FAILURE() << "open " << path << ": errno " << errno;
  }
  ~testpipe() {
    breakoff();
    (void)::sigaction(SIGPIPE, &saved_, nullptr);
  }
  testpipe(const testpipe&) = delete;
  testpipe& operator=(const testpipe&) = delete;

  // What was written to the pipe and is still in it, read without waiting.
  std::string drained() {
    std::string text;
    char buf[4096];
    for (ssize_t n; fd_ >= 0 && (n = ::read(fd_, buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<std::size_t>(n));
    return text;
  }
  // The test lets go of the pipe: with no reader left, writes to it fail.
  void breakoff() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  struct sigaction saved_ {};
};

}  // namespace testutil
