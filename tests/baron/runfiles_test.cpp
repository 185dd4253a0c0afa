// The sameness of two names of the run's files: one file behind both, and one that a write
// could destroy.
#include "baron/runfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

struct clashrow {
  const char* a;  // "@" stands for the test's folder
  const char* b;
  bool clash;
  const char* why;
};

void expectclashes(const testutil::tempdir& dir, std::span<const clashrow> rows) {
  const auto at = [&dir](std::string text) { return text.replace(0, 1, dir.path().string()); };
  for (const clashrow& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(runfiles::clash(at(r.a), at(r.b)), r.clash);
  }
}

TEST(RunFiles, NamesOfOneFileClash) {
  testutil::tempdir dir;
  testutil::write_file(dir.file("f"), "f");
  testutil::write_file(dir.file("g"), "g");
  fs::create_hard_link(dir.file("f"), dir.file("h"));
  fs::create_symlink(dir.file("f"), dir.file("s"));
  fs::create_directory(dir.file("x"));
  const clashrow rows[] = {
      {"@/f", "@/f", true, "one path"},
      {"@/x/../f", "@/f", true, "a path through another folder"},
      {"@/h", "@/f", true, "a hard link"},
      {"@/s", "@/f", true, "a symbolic link"},
      {"@/new", "@/x/../new", true, "a file the run would create, spelled two ways"},
      {"@/f", "@/g", false, "two files"},
      {"@/f", "@/new", false, "a file and a name of nothing"},
  };
  expectclashes(dir, rows);
}

// A character device (the null device, a terminal) holds nothing that a write destroys; a
// block device (a disk) does. The nodes are made in the test's own folder.
TEST(RunFiles, OnlyACharacterDeviceIsHarmless) {
  testutil::tempdir dir;
  for (const std::string& why :
       {testutil::makenullnode(dir.file("null")), testutil::makeblocknode(dir.file("block"))}) {
    if (!why.empty()) GTEST_SKIP() << why;
  }
  fs::create_symlink(dir.file("null"), dir.file("nulllink"));
  const clashrow rows[] = {
      {"@/null", "@/null", false, "a character device"},
      {"@/nulllink", "@/null", false, "a link to it"},
      {"@/block", "@/block", true, "a block device"},
  };
  expectclashes(dir, rows);
}

}  // namespace
