// Helpers shared by the tests: temporary folders, whole-file reads and writes, child runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Set in a build under AddressSanitizer, by gcc (__SANITIZE_ADDRESS__) or by clang.
#if defined(__SANITIZE_ADDRESS__)
#define BL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BL_ADDRESS_SANITIZER 1
#endif
#endif

namespace testutil {

// A fresh folder below the system's temporary folder, removed with the object.
class tempdir {
 public:
  tempdir();
  ~tempdir();
  tempdir(const tempdir&) = delete;
  tempdir& operator=(const tempdir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// Line n (1-based) of a text set to line; the text holds at least n lines.
void set_line(std::string& text, int n, std::string_view line);

// The lines of a document of the source tree (file: "README.md", "docs/reference.md")
// between the lines "<!-- <name> begin..." and "<!-- <name> end -->", each ending in a line
// end. Empty when the document holds no such part.
std::string docpart(std::string_view file, std::string_view name);
// The code block of such a part: its indented lines without their four-blank indent, each
// ending in a line end, blank lines dropped.
std::string docblock(std::string_view file, std::string_view name);
// The code block of README.md of that name.
inline std::string readmeblock(std::string_view name) { return docblock("README.md", name); }
// The text a shell block writes through its here-document: the lines between the first line
// that ends in "<<EOF" and the line "EOF". Empty when the block holds none.
std::string heredoc(std::string_view block);

// Result of a child process run: exit code (or -signal), its standard output and its own
// peak resident set in KiB (the child starts from a small process, tests/support/peakrun.c,
// so that none of the test program's pages count in it).
struct run_result {
  int exit_code = 0;
  std::string out;
  long peakkib = 0;
};

// Runs a program with arguments, standard input from /dev/null, in the given folder
// (empty: the current one), with the environment variables env ("NAME=value") set,
// capturing standard output (standard error stays).
run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workdir = "", const std::vector<std::string>& env = {});
// The same for a run that might wait for ever (on a pipe): the child runs in a process group
// of its own, which is killed after `seconds`; the exit code is then -SIGKILL.
run_result run_program_within(int seconds, const std::string& program,
                              const std::vector<std::string>& args, const std::string& workdir = "",
                              const std::vector<std::string>& env = {});
// The same with the child's address space limited to addressspace bytes, so that a run that
// reserves without bound fails its allocation instead of taking the machine's memory.
run_result run_program_capped(int seconds, std::size_t addressspace, const std::string& program,
                              const std::vector<std::string>& args, const std::string& workdir,
                              const std::vector<std::string>& env);

// Device nodes made in a test's own folder, so that no test hands the machine's nodes
// (/dev/null ...) to code that removes or writes files. Empty when made; else why not (no
// right to make nodes, a file system that refuses them): the test skips with that text.
// A character device with the null device's numbers, which takes every write.
std::string makenullnode(const std::string& path);
// A block device of numbers kept for local use (no device behind them): only to be looked at.
std::string makeblocknode(const std::string& path);
// A row of a table test that cannot run here (why: the node it needs cannot be made): recorded
// as a skip by the test framework, so that the test is reported skipped, never passed (failed
// when another row fails); the test goes on with its other rows.
void skiprow(const std::string& row, const std::string& why);

// The entries of a folder and below, each as what it is: a regular file's bytes, a link's
// target ("-> target"), "<folder>", "<character device>", "<block device>", "<named pipe>" or
// "<socket>" (never opened: a device or a pipe is only looked at).
std::map<std::string, std::string> snapshot(const std::string& folder);

// A fixture's case folder copied into a folder (made when missing), with the example's system
// folder as sysdir/ beside the case's files when sysdir is set: a case as a user runs it.
void copycase(const std::filesystem::path& casefolder, const std::filesystem::path& into,
              bool sysdir = true);

// Path of the built baronlink and of the source tree.
std::string baronlink_path();
std::string source_dir();
std::string binary_dir();
// The folder of the stand-in libraries, and of a variant ("zlmopt-lean", ...).
inline std::string standinlib() { return binary_dir() + "/standins/lib"; }
// The environment of a run with the stand-ins: their programs first on PATH, their
// libraries found by the loader's search.
std::vector<std::string> standinenv();
// The environment entry of AddressSanitizer's options for a child: this process's and one more
// (verify_asan_link_order=0 for a child with a library preloaded).
std::string asanoptionswith(const std::string& option);
inline std::string standinvariant(const std::string& name) {
  return binary_dir() + "/standins/variants/" + name;
}

}  // namespace testutil
