/*
 * Exercises the retrying openers in gfileopen without real waiting: SetUp installs fakesleep as
 * the sleeper, which records each requested wait and, on a chosen wait, creates the blocked file
 * so that the next attempt succeeds. run() sends one of five opener kinds through its opener,
 * captures what it prints and returns the retry count, the result code and whether a file ended
 * open. The tests check the wait schedule of 10, 100 and 1000 ms, the report line printed only
 * after a retried success, giving up after three retries, the settled-failure rule of
 * grrewriteown, and that a failure raises nothing even with checking on.
 */
#include "frame/gfileopen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testutil.h"

namespace {

// Records the waits instead of sleeping; on the wait numbered `fix_at` (1-based) it makes
// the file openable.
struct fakesleep {
  // The wait lengths in milliseconds, in call order; the tests compare this with the 10, 100, 1000
  // schedule or a prefix of it.
  static inline std::vector<int> waits;
  // With 0 no wait ever matches, because the size is at least 1 once a wait is recorded, so
  // nothing is fixed.
  static inline int fix_at = 0;
  static inline std::string fix_path;
  static void sleep(int ms) {
    waits.push_back(ms);
    // The comparison follows the push, so the count is 1-based: fix_at 1 creates the file during
    // the first wait and the second attempt opens it.
    if (static_cast<int>(waits.size()) != fix_at) return;
    // Writer names are blocked by a missing folder, so the folder is made first; for reader names
    // it already exists.
    std::filesystem::create_directories(std::filesystem::path(fix_path).parent_path());
    testutil::write_file(fix_path, "");
  }
};

enum class kind { rewrite, reset, append, rewriteuntyped, resetuntyped };

struct opener {
  kind k;
  const char* action;
  const char* function;
};

// The action and function words of each row must appear verbatim in the report line that
// RetriesUntilTheFileOpens expects.
constexpr opener openers[] = {
    {kind::rewrite, "ReWrite", "TextFileOpenRetry"},
    {kind::reset, "Reset", "TextFileOpenRetry"},
    {kind::append, "Append", "TextFileOpenRetry"},
    {kind::rewriteuntyped, "ReWrite", "UntypedFileOpenRetry"},
    {kind::resetuntyped, "Reset", "UntypedFileOpenRetry"},
};

struct outcome {
  std::int32_t retries;
  std::int32_t rc;
  bool open;
  std::string out;
};

// Both file objects are declared but only one is handed to an opener; the other stays closed, so
// the or-ed is_open reports the used one.
outcome run(kind k, const std::string& name, bool retry) {
  q5rt::textfile t;
  q5rt::untypedfile u;
  outcome o{};
  testing::internal::CaptureStdout();
  switch (k) {
    case kind::rewrite:
      o.retries = gfileopen::grrewrite(name, retry, t, o.rc);
      break;
    case kind::reset:
      o.retries = gfileopen::grreset(name, retry, t, o.rc);
      break;
    case kind::append:
      o.retries = gfileopen::grappend(name, retry, t, o.rc);
      break;
    case kind::rewriteuntyped:
      // The untyped openers take a record size; 800 is passed to both and none of these tests
      // depends on it.
      o.retries = gfileopen::grrewriteuntyped(name, 800, retry, u, o.rc);
      break;
    case kind::resetuntyped:
      o.retries = gfileopen::grresetuntyped(name, 800, retry, u, o.rc);
      break;
  }
  // The report goes through q5rt::output, which buffers; without this flush the captured text
  // could miss it.
  q5rt::output().flush();
  o.out = testing::internal::GetCapturedStdout();
  o.open = t.is_open() || u.is_open();
  const bool text = k == kind::rewrite || k == kind::reset || k == kind::append;
  // Checks that the opener assigns the name to the file even when every attempt fails.
  EXPECT_EQ(text ? t.name() : u.name(), name);  // bound to the name, open or not
  return o;
}

// A name that cannot be opened yet: a missing folder for the writers, a missing file for
// the readers and for append.
std::string blocked_name(const testutil::tempdir& dir, kind k) {
  // The rewrites create their file, so only a missing folder blocks them; reset and append need
  // the file itself to exist.
  const bool creates = k == kind::rewrite || k == kind::rewriteuntyped;
  return creates ? dir.file("later/f.txt") : dir.file("f.txt");
}

class GFileOpen : public testing::Test {
 protected:
  void SetUp() override {
    // The fakesleep fields are static and outlive each test, so they are reset here; fix_at 0
    // means no wait fixes anything.
    fakesleep::waits.clear();
    fakesleep::fix_at = 0;
    gfileopen::detail::set_sleeper(&fakesleep::sleep);
  }
  // Restores the default sleeper so later tests sleep for real.
  void TearDown() override { gfileopen::detail::set_sleeper(nullptr); }
  testutil::tempdir dir;
};

TEST_F(GFileOpen, OpensAtOnceWithoutReport) {
  const auto name = dir.file("there.txt");
  testutil::write_file(name, "x");
  for (const auto& op : openers) {
    SCOPED_TRACE(op.action);
    for (bool retry : {false, true}) {
      const auto o = run(op.k, name, retry);
      EXPECT_EQ(o.retries, 0);
      EXPECT_EQ(o.rc, 0);
      EXPECT_TRUE(o.open);
      EXPECT_EQ(o.out, "");
    }
  }
  // An open that succeeds at once never waits, with or without retry.
  EXPECT_TRUE(fakesleep::waits.empty());
}

TEST_F(GFileOpen, RetriesUntilTheFileOpens) {
  struct row {
    int fix_at;
    std::int32_t retries;
    const char* why;
  };
  // Trace of the second row: three waits of 10, 100 and 1000 ms, the file appears in the last one,
  // the fourth attempt opens it, giving 3 retries and rc 0.
  constexpr row rows[] = {
      {1, 1, "opens at the second attempt"},
      {3, 3, "opens at the last retry: 3 with rc 0"},
  };
  for (const auto& op : openers) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(op.function) + " " + op.action + ": " + r.why);
      // A fresh folder per row, so a file created by an earlier row cannot make this name openable
      // at the first attempt.
      testutil::tempdir d;
      const auto name = blocked_name(d, op.k);
      fakesleep::waits.clear();
      fakesleep::fix_at = r.fix_at;
      fakesleep::fix_path = name;
      const auto o = run(op.k, name, true);
      EXPECT_EQ(o.retries, r.retries);
      EXPECT_EQ(o.rc, 0);
      EXPECT_TRUE(o.open);
      const std::vector<int> all = {10, 100, 1000};
      EXPECT_EQ(fakesleep::waits, std::vector<int>(all.begin(), all.begin() + r.fix_at));
      // The report carries the code of the last failed attempt, here ENOENT, and the number of
      // retries it took.
      EXPECT_EQ(o.out, std::string("*** Retry count succeeded in function ") + op.function +
                           "\n*** Count = " + std::to_string(r.retries) + " Action = " + op.action +
                           " IORes = " + std::to_string(ENOENT) + " File = " + name + "\n");
    }
  }
}

TEST_F(GFileOpen, GivesUpAfterThreeRetries) {
  for (const auto& op : openers) {
    SCOPED_TRACE(std::string(op.function) + " " + op.action);
    const auto name = blocked_name(dir, op.k);
    fakesleep::waits.clear();
    // No wait creates the file, so all three retries are spent, the last code is returned and no
    // report is printed.
    const auto o = run(op.k, name, true);
    EXPECT_EQ(o.retries, 3);
    EXPECT_EQ(o.rc, ENOENT);
    EXPECT_FALSE(o.open);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(fakesleep::waits, (std::vector<int>{10, 100, 1000}));

    fakesleep::waits.clear();
    // Without retry exactly one attempt is made and no wait happens.
    const auto once = run(op.k, name, false);
    EXPECT_EQ(once.retries, 0);
    EXPECT_EQ(once.rc, ENOENT);
    EXPECT_TRUE(fakesleep::waits.empty());
  }
}

// A writer's own open is retried and reported as a text file's rewrite, except after a
// failure that the writer calls settled.
TEST_F(GFileOpen, AnOwnOpenIsRetriedUntilSettled) {
  struct row {
    // The attempts take these in order through the made counter; at() throws if the opener tries
    // more often than listed.
    std::vector<std::int32_t> results;  // the attempts' results, in order
    std::int32_t retries, rc;
    const char* out;
    const char* why;
  };
  // First row traced: attempt one gives EACCES, a wait, attempt two gives 0, so 1 retry, rc 0 and
  // a report naming ReWrite and the failed code.
  const row rows[] = {
      {{EACCES, 0},
       1,
       0,
       "*** Count = 1 Action = ReWrite IORes = 13 File = f",
       "opens at the second"},
      {{EACCES, EACCES, EACCES, EACCES}, 3, EACCES, "", "gives up after three retries"},
      {{ENXIO}, 0, ENXIO, "", "settled at once: no retry"},
      {{EACCES, ENXIO}, 1, ENXIO, "", "settled at a retry: no further one"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    fakesleep::waits.clear();
    std::size_t made = 0;
    std::int32_t rc = -1;
    testing::internal::CaptureStdout();
    // The predicate calls ENXIO settled: no retry follows it, whether it comes first or after a
    // retry.
    const std::int32_t retries = gfileopen::grrewriteown(
        "f", true, rc, [&] { return r.results.at(made++); },
        [](std::int32_t e) { return e == ENXIO; });
    q5rt::output().flush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(retries, r.retries);
    EXPECT_EQ(rc, r.rc);
    EXPECT_EQ(made, r.results.size()) << "every attempt made, none more";
    // The find below always succeeds for an empty expected text, so this check is what proves no
    // report appears in those rows.
    EXPECT_EQ(out.empty(), *r.out == '\0') << out;
    EXPECT_NE(out.find(r.out), std::string::npos) << out;
    if (*r.out != '\0') {
      // rfind at position 0 checks the report begins with the header line; an own open is reported
      // under the text-file function name.
      EXPECT_EQ(out.rfind("*** Retry count succeeded in function TextFileOpenRetry\n", 0), 0u);
    }
  }
}

TEST_F(GFileOpen, FailureNeverRaisesAndCheckingIsKept) {
  q5rt::textfile f;
  // With checking on, a failed reset could raise; the opener must instead return the code in rc
  // and leave the flag set.
  f.set_iocheck(true);
  std::int32_t rc = 0;
  EXPECT_NO_THROW((void)gfileopen::grreset(dir.file("missing"), false, f, rc));
  EXPECT_EQ(rc, ENOENT);
  EXPECT_TRUE(f.iocheck());
}

}  // namespace
