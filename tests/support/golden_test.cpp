// The golden-file switch: only UPDATE_GOLDEN=1 rewrites a golden file; every other value
// compares, so that UPDATE_GOLDEN=0 (or an empty or mistyped value) never hides a change.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/testutil.h"

namespace {

// UPDATE_GOLDEN set to a value (or removed) for the object's life.
class goldenswitch {
 public:
  explicit goldenswitch(const std::optional<std::string>& value) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~goldenswitch() {
    if (old_) {
      ::setenv(name, old_->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  goldenswitch(const goldenswitch&) = delete;
  goldenswitch& operator=(const goldenswitch&) = delete;

 private:
  static constexpr const char* name = "UPDATE_GOLDEN";
  std::optional<std::string> old_;
};

TEST(GoldenSwitch, OnlyOneRewrites) {
  struct row {
    std::optional<std::string> value;
    bool rewrites;
    const char* why;
  };
  const row rows[] = {
      {std::nullopt, false, "not set: compare"},
      {"0", false, "0 asks for no rewrite"},
      {"", false, "set but empty"},
      {"yes", false, "a word is not the switch"},
      {"2", false, "another number"},
      {" 1", false, "a blank before the 1"},
      {"1", true, "the switch"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    const std::string file = dir.file("expected.txt");
    testutil::write_file(file, "stored\n");
    const goldenswitch on(r.value);
    EXPECT_EQ(testutil::updategolden(), r.rewrites);
    EXPECT_EQ(static_cast<bool>(testutil::matchesgolden(file, "new output\n")), r.rewrites);
    EXPECT_EQ(testutil::read_file(file), r.rewrites ? "new output\n" : "stored\n");
  }
}

}  // namespace
