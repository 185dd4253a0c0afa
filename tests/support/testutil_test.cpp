// The child runs of the test helpers: what a child ends with, prints and is given, and its
// peak, which is its own and never the test program's.
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Under a test program that holds 200 MiB, touched, a program of /bin/true's size measures
// its own small peak, and one that takes 64 MiB measures those (not the test's 200 MiB).
TEST(RunProgram, AChildsPeakIsItsOwn) {
  constexpr std::size_t held = std::size_t{200} << 20;
  const auto pages = std::make_unique<char[]>(held);
  std::memset(pages.get(), 1, held);
  const testutil::run_result small = testutil::run_program("/bin/true", {});
  EXPECT_EQ(small.exit_code, 0);
  EXPECT_GT(small.peakkib, 0);
  EXPECT_LT(small.peakkib, 32 * 1024) << "KiB at the peak";
  const testutil::run_result grown = testutil::run_program(
      "/bin/dd", {"if=/dev/zero", "of=/dev/null", "bs=64M", "count=1", "status=none"});
  EXPECT_EQ(grown.exit_code, 0);
  EXPECT_GE(grown.peakkib, 64 * 1024) << "KiB at the peak";
  EXPECT_LT(grown.peakkib, 128 * 1024) << "KiB at the peak";
  EXPECT_EQ(pages[held - 1], 1);
}

// What a child is given (its folder, its environment, no standard input) and how it ends
// (its exit code, a signal as the signal's number below 0, 127 when it cannot be started,
// 126 when its folder cannot be entered), and its standard output.
TEST(RunProgram, TheChildGetsItsSetupAndItsEndIsSeen) {
  const testutil::tempdir dir;
  const std::string folder = dir.path().string();
  const testutil::run_result run = testutil::run_program(
      "/bin/sh", {"-c", "printf '%s\\n' \"$WORD\" \"$PWD\"; cat; exit 3"}, folder, {"WORD=given"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.out, "given\n" + folder + "\n");
  EXPECT_EQ(testutil::run_program("/bin/sh", {"-c", "kill -TERM $$"}).exit_code, -15);
  EXPECT_EQ(testutil::run_program(dir.file("missing"), {}).exit_code, 127);
  EXPECT_EQ(testutil::run_program("/bin/true", {}, dir.file("missing")).exit_code, 126);
}

// A capped child fails an allocation past its cap; a child past its deadline is killed with
// what it started, and its output up to then is kept.
TEST(RunProgram, CapsAndDeadlinesReachTheChild) {
  const testutil::run_result capped = testutil::run_program_capped(
      60, std::size_t{64} << 20, "/bin/sh",
      {"-c", "exec dd if=/dev/zero of=/dev/null bs=128M count=1 status=none 2>/dev/null"}, "", {});
  EXPECT_EQ(capped.exit_code, 1);
  const testutil::run_result late =
      testutil::run_program_within(1, "/bin/sh", {"-c", "echo started; sleep 600; echo late"});
  EXPECT_EQ(late.exit_code, -9);
  EXPECT_EQ(late.out, "started\n");
}

}  // namespace
