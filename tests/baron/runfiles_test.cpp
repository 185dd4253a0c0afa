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
  bool devicekept = true;  // one of the two files may be a device
};

void expectclashes(const testutil::tempdir& dir, std::span<const clashrow> rows) {
  const auto at = [&dir](std::string text) { return text.replace(0, 1, dir.path().string()); };
  for (const clashrow& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(runfiles::clash(at(r.a), at(r.b), r.devicekept), r.clash);
  }
}

TEST(RunFiles, NamesOfOneFileClash) {
  testutil::tempdir dir;
  testutil::write_file(dir.file("f"), "f");
  testutil::write_file(dir.file("g"), "g");
  fs::create_hard_link(dir.file("f"), dir.file("h"));
  fs::create_symlink(dir.file("f"), dir.file("s"));
  fs::create_directory(dir.file("x"));
  fs::create_directory_symlink(dir.path(), dir.file("here"));
  fs::create_symlink(dir.file("y"), dir.file("dangling"));
  const clashrow rows[] = {
      {"@/f", "@/f", true, "one path"},
      {"@/x/../f", "@/f", true, "a path through another folder"},
      {"@/h", "@/f", true, "a hard link"},
      {"@/s", "@/f", true, "a symbolic link"},
      {"@/new", "@/x/../new", true, "a file the run would create, spelled two ways"},
      {"@/here/new", "@/new", true, "a file the run would create, through a linked folder"},
      {"@/here/f", "@/f", true, "a file through a linked folder"},
      {"@/dangling", "@/y", true, "a link to nothing and the file writing through it creates"},
      {"@/f", "@/g", false, "two files"},
      {"@/f", "@/new", false, "a file and a name of nothing"},
  };
  expectclashes(dir, rows);
}

// A character device (the null device, a terminal) holds nothing that a write destroys: it is
// shared harmlessly unless both files refuse a device; a block device (a disk) is a file. The
// nodes are made in the test's own folder; a row whose node cannot be made is skipped alone.
TEST(RunFiles, OnlyACharacterDeviceIsHarmless) {
  testutil::tempdir dir;
  const std::string nullwhy = testutil::makenullnode(dir.file("null"));
  const std::string blockwhy = testutil::makeblocknode(dir.file("block"));
  fs::create_symlink(dir.file("null"), dir.file("nulllink"));
  const clashrow rows[] = {
      {"@/null", "@/null", false, "a character device"},
      {"@/nulllink", "@/null", false, "a link to it"},
      {"@/nulllink", "@/null", true, "a link to it, where both files refuse a device", false},
      {"@/block", "@/block", true, "a block device"},
  };
  for (const clashrow& r : rows) {
    const std::string& why = std::string(r.a).starts_with("@/block") ? blockwhy : nullwhy;
    if (!why.empty()) {
      testutil::skiprow(r.why, why);
      continue;
    }
    expectclashes(dir, {&r, 1});
  }
}

}  // namespace
