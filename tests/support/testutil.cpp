/*
 * Implements the shared test helpers: temporary folders, file reads and writes, device nodes,
 * folder snapshots, text cut out of the source tree's documents, and child runs. A child run forks
 * a process that sets the process group, the address-space cap, the standard streams, the folder
 * and the environment, then execs peakrun. Peakrun runs the program and writes its wait status and
 * peak onto a second pipe. The parent drains standard output (killing the group at a deadline),
 * reads that report, reaps peakrun and turns the status into an exit code or a negative signal.
 */
#include "support/testutil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testutil {

tempdir::tempdir() {
  std::random_device rd;
  // A name that already exists makes create_directory return false, so a clash only moves on to
  // the next random number; a failure of the file system itself throws from create_directory.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("bltest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

tempdir::~tempdir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  std::filesystem::remove_all(path_, ec);
}

namespace {

// Empty on success, else the text that a test hands on to skiprow.
std::string makenode(const std::string& path, mode_t type, dev_t numbers) {
  if (::mknod(path.c_str(), type | 0600, numbers) != 0)
    return "cannot make device nodes here (mknod: " + std::string(std::strerror(errno)) + ")";
  return {};
}

}  // namespace

std::string makenullnode(const std::string& path) {
  // The node alone is not enough: a file system may accept it yet refuse to open it, so a trial
  // open turns that case into a reason as well.
  if (std::string why = makenode(path, S_IFCHR, makedev(1, 3)); !why.empty()) return why;
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0)
    return "device nodes cannot be opened here (" + std::string(std::strerror(errno)) + ")";
  ::close(fd);
  return {};
}

std::string makeblocknode(const std::string& path) {
  return makenode(path, S_IFBLK, makedev(240, 0));
}

void skiprow(const std::string& row, const std::string& why) {
  // GTEST_SKIP's own record, without its return: the other rows still run.
  GTEST_MESSAGE_AT_(__FILE__, __LINE__, ("the row \"" + row + "\": " + why).c_str(),
                    ::testing::TestPartResult::kSkip);
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  // Default options do not descend through symbolic links; symlink_status gives each entry's own
  // type, so a link is recorded as its target text.
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const fs::file_status st = fs::symlink_status(e.path());
    // Keyed by the full path; operator[] makes the entry that the switch then fills in.
    std::string& what = entries[e.path().string()];
    switch (st.type()) {
      case fs::file_type::symlink:
        what = "-> " + fs::read_symlink(e.path()).string();
        break;
      case fs::file_type::regular:
        what = read_file(e.path().string());
        break;
      case fs::file_type::directory:
        what = "<folder>";
        break;
      case fs::file_type::character:
        what = "<character device>";
        break;
      case fs::file_type::block:
        what = "<block device>";
        break;
      case fs::file_type::fifo:
        what = "<named pipe>";
        break;
      default:
        what = "<socket>";
        break;
    }
  }
  return entries;
}

void copycase(const std::filesystem::path& casefolder, const std::filesystem::path& into,
              bool sysdir) {
  namespace fs = std::filesystem;
  // Without overwrite options, a file that already exists at the destination makes fs::copy throw.
  fs::copy(casefolder, into, fs::copy_options::recursive);
  if (sysdir)
    fs::copy(source_dir() + "/examples/sysdir", into / "sysdir", fs::copy_options::recursive);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void set_line(std::string& text, int n, std::string_view line) {
  // Example: text "a\nb\nc" with n=2 finds the first line end at 1, so at=2; the replace covers
  // "b" up to the next line end, giving "a\nX\nc".
  std::size_t at = 0;
  for (int k = 1; k < n; ++k) {
    at = text.find('\n', at);
    if (at == std::string::npos) throw std::out_of_range("set_line: fewer lines than asked");
    ++at;
  }
  // On the last line without a line end, find gives npos, and replace clamps that length to the
  // text's end.
  text.replace(at, text.find('\n', at) - at, line);
}

std::string docpart(std::string_view file, std::string_view name) {
  std::istringstream in(read_file(source_dir() + "/" + std::string(file)));
  const std::string begin = "<!-- " + std::string(name) + " begin";
  const std::string end = "<!-- " + std::string(name) + " end -->";
  std::string part;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // The begin marker is matched as a prefix, so text may follow the name; the end marker must
    // match the whole line.
    if (line.starts_with(begin)) {
      inside = true;
    } else if (inside && line == end) {
      return part;
    } else if (inside) {
      part += line + "\n";
    }
  }
  // A part whose end marker never comes also gives empty.
  return {};
}

std::string docblock(std::string_view file, std::string_view name) {
  std::istringstream in(docpart(file, name));
  std::string block;
  for (std::string line; std::getline(in, line);) {
    // Lines without the four-blank indent are dropped, blank ones among them: "    make" becomes
    // "make\n".
    if (line.starts_with("    ")) block += line.substr(4) + "\n";
  }
  return block;
}

std::string heredoc(std::string_view block) {
  std::istringstream in{std::string(block)};
  std::string text;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside) {
      // The line ending in "<<EOF" is not part of the text; collecting starts on the line after
      // it.
      inside = line.ends_with("<<EOF");
    } else if (line == "EOF") {
      return text;
    } else {
      text += line + "\n";
    }
  }
  return {};
}

namespace {

// The child's wait status and peak as peakrun reports them on fd, read to its end; false when
// nothing came (peakrun was killed).
bool readreport(int fd, int& status, long& peakkib) {
  std::string report;
  char buf[64];
  // Reading to end of file waits until peakrun exits, since the parent closed its own copy of the
  // write end before calling this.
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buf, static_cast<std::size_t>(n));
  }
  std::istringstream in(report);
  // True only when both numbers parse; an empty report fails here.
  return static_cast<bool>(in >> status >> peakkib);
}

// Runs the program through peakrun, so that its peak is its own (never the test program's
// pages); seconds above 0: in a process group of its own, killed at the deadline;
// addressspace above 0: with its address space limited to so many bytes.
run_result run(int seconds, std::size_t addressspace, const std::string& program,
               const std::vector<std::string>& args, const std::string& workdir,
               const std::vector<std::string>& env) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
  int reportfd[2];
  // Close-on-exec so that no program started elsewhere inherits the report pipe.
  if (::pipe2(reportfd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The descriptor's number goes to peakrun as text; peakrun reads it with atoi.
  const std::string reportarg = std::to_string(reportfd[1]);
  std::vector<char*> argv{const_cast<char*>(PEAKRUN_PATH), const_cast<char*>(reportarg.c_str()),
                          const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Set in both processes, whichever runs first, so the group exists before a kill and before
    // the program starts more processes.
    if (seconds > 0) ::setpgid(0, 0);
    if (addressspace > 0) {
      const rlimit limit{addressspace, addressspace};
      // An unusable cap ends the child with 126, as an unusable folder does.
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::dup2(pipefd[1], 1);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    if (!workdir.empty() && ::chdir(workdir.c_str()) != 0) ::_exit(126);
    for (const auto& e : env) {
      const std::size_t eq = e.find('=');
      if (eq != std::string::npos) ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // Peakrun marks this descriptor close-on-exec again, so the program it starts does not hold
    // it.
    if (::fcntl(reportfd[1], F_SETFD, 0) != 0) ::_exit(126);  // kept for peakrun alone
    ::execv(PEAKRUN_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  ::close(reportfd[1]);
  if (seconds > 0) ::setpgid(pid, pid);  // also here: the group exists before any kill
  // With seconds 0 the deadline is never looked at.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  run_result result;
  char buf[4096];
  for (;;) {
    if (seconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{pipefd[0], POLLIN, 0};
      // A poll timeout or no time left kills the whole group (negative pid), peakrun included; the
      // output read until then stays in result.out.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
        ::kill(-pid, SIGKILL);  // the program and whatever it started
        break;
      }
    }
    // End of file comes only when every holder of the write end has closed it, the program's own
    // children included.
    const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipefd[0]);
  int status = 0;
  // After a kill, peakrun writes no report, so its own status (killed by signal 9) becomes the
  // result, giving -9.
  const bool reported = readreport(reportfd[0], status, result.peakkib);
  ::close(reportfd[0]);
  int peakrunstatus = 0;
  ::waitpid(pid, &peakrunstatus, 0);
  if (!reported) {
    status = peakrunstatus;
    // Exit 2 is peakrun's own failure to set up, unlike 126 or 127, which pass through as exit
    // codes.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
      throw std::runtime_error("peakrun could not run " + program);
  }
  // Example: a child ended by SIGTERM gives -15.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return result;
}

}  // namespace

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workdir, const std::vector<std::string>& env) {
  // Zero seconds and zero bytes: no process group of its own, no deadline, no cap.
  return run(0, 0, program, args, workdir, env);
}

run_result run_program_within(int seconds, const std::string& program,
                              const std::vector<std::string>& args, const std::string& workdir,
                              const std::vector<std::string>& env) {
  return run(seconds, 0, program, args, workdir, env);
}

run_result run_program_capped(int seconds, std::size_t addressspace, const std::string& program,
                              const std::vector<std::string>& args, const std::string& workdir,
                              const std::vector<std::string>& env) {
  return run(seconds, addressspace, program, args, workdir, env);
}

std::string baronlink_path() { return BARONLINK_PATH; }

std::vector<std::string> standinenv() {
  const char* path = std::getenv("PATH");
  return {
      "PATH=" + binary_dir() + "/standins/bin" + (path != nullptr ? ":" + std::string(path) : ""),
      "LD_LIBRARY_PATH=" + standinlib()};
}

std::string asanoptionswith(const std::string& option) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string own = asan != nullptr ? asan : "";
  // Example: ASAN_OPTIONS "a=1" and option "b=0" give "ASAN_OPTIONS=a=1:b=0"; unset,
  // "ASAN_OPTIONS=b=0".
  return "ASAN_OPTIONS=" + own + (own.empty() ? "" : ":") + option;
}

// Both folders come from macros given by the build.
std::string source_dir() { return BL_SOURCE_DIR; }
std::string binary_dir() { return BL_BINARY_DIR; }

}  // namespace testutil
