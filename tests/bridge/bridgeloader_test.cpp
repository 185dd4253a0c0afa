// The bridge's loader in process, on the option stand-in and its variants: paths, messages,
// object counting, the refused unload, a failed load that closes its file, stubs, the
// version query and the lockable mode.
#include "bridge/bridgeloader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "bridge/bridgelibs.h"
#include "support/mutexwait.h"
#include "support/testutil.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// While set, every allocation without exceptions fails: the loader makes its mutexes so.
bool refusenothrow = false;

}  // namespace

// Replaces the global nothrow operator new for the whole test program. While refusenothrow is set
// it returns null without allocating. Otherwise it calls the throwing operator new and turns any
// exception into null, as the nothrow form requires.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (refusenothrow) return nullptr;
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

// Whether a library file of that path is mapped into this process.
bool mapped(const std::string& path) {
  // Searches the process's memory map as plain text for the path. A false result after an unload
  // or a failed load shows that the file was unmapped, not just forgotten by the loader.
  return testutil::read_file("/proc/self/maps").find(path) != std::string::npos;
}

// The fixture works on the single global bridgeopt::lib. Each test must leave it with no live
// objects, so that the next test starts from an unloaded library.
class BridgeloaderTest : public ::testing::Test {
 protected:
  // Runs after every TEST_F. An object leaked by a test makes both expectations fail here. The
  // tests show that libraryunload answers 1 once no object lives, whether a library is still
  // loaded or not, so a test may end in either state.
  void TearDown() override {
    EXPECT_EQ(bridgeopt::lib.objectcount(), 0);
    EXPECT_EQ(bridgeopt::lib.libraryunload(), 1);
  }
  // The full path of the option library that the tests load, in the directory that testutil names.
  const std::string optlib = testutil::standinlib() + "/libzlmopt64.so";
  // The message buffer for every loader call in the fixture. sizeof msg (256) is passed as its
  // capacity.
  char msg[256] = {};
};

}  // namespace

// joinpath(dir, file, default) takes the default name when file is empty and adds a slash only
// when dir has none. split undoes it.
TEST(Bridgeloader, PathsAreJoinedAndSplit) {
  struct row {
    const char* dir;
    const char* file;
    const char* joined;
    const char* why;
  };
  constexpr row rows[] = {
      {"", "", "libzlmopt64.so", "no directory: the loader's search"},
      {"/opt/x", "", "/opt/x/libzlmopt64.so", "a directory without its closing slash"},
      {"/opt/x/", "", "/opt/x/libzlmopt64.so", "the same with it"},
      {"/opt/x", "other.so", "/opt/x/other.so", "a file name of its own"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(bridgeloader::joinpath(r.dir, r.file, "libzlmopt64.so"), r.joined);
  }
  // A 600-character directory yields exactly 511 characters, so the joined path is cut to that
  // length however long its input.
  EXPECT_EQ(bridgeloader::joinpath(std::string(600, 'd'), "", "f").size(), 511u);
  struct split {
    const char* path;
    const char* dir;
    const char* file;
    const char* why;
  };
  constexpr split splits[] = {
      {"libx.so", "", "libx.so", "a bare name"},
      {"/libx.so", "/", "libx.so", "at the root"},
      {"/opt/x/libx.so", "/opt/x", "libx.so", "a full path"},
      {"/opt/x/", "/opt/x", "", "a directory: the default file there"},
  };
  // As the rows show, split cuts at the last slash. A file at the root keeps "/" as its directory,
  // and a trailing slash leaves the file empty.
  for (const split& s : splits) {
    SCOPED_TRACE(s.why);
    const auto got = bridgeloader::split(s.path);
    EXPECT_EQ(got.dir, s.dir);
    EXPECT_EQ(got.file, s.file);
  }
}

// setmsg writes at most size-1 characters and a terminator, so with size 5 "abcdefgh" becomes
// "abcd". Size 0 leaves the buffer untouched.
TEST(Bridgeloader, MessagesAreCutToTheBuffer) {
  char small[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  bridgeloader::setmsg(small, 5, "abcdefgh");
  EXPECT_STREQ(small, "abcd");
  bridgeloader::setmsg(small, 0, "ignored");
  EXPECT_STREQ(small, "abcd");
  // There is no assertion: the case passes as long as a null buffer is accepted without a crash.
  bridgeloader::setmsg(nullptr, 10, "no buffer");
}

// createl and create raise the loader's object count and free lowers it. libraryunload answers 0
// while the count is above zero. Only after the last free does it unload, clear the slots and
// unmap the file.
TEST_F(BridgeloaderTest, ObjectsAreCountedAndUnloadIsRefusedWhileTheyLive) {
  EXPECT_EQ(bridgeopt::lib.correctlibraryversion(msg, sizeof msg), 0);
  EXPECT_STREQ(msg, "Library needs to be initialized first");
  void* a = nullptr;
  void* b = nullptr;
  // The first createl loads the library from the path and then creates an object.
  ASSERT_EQ(bridgeopt::lib.createl(&a, optlib.c_str(), msg, sizeof msg), 1) << msg;
  // Loaded already: a path that does not exist is not even looked at.
  ASSERT_EQ(bridgeopt::lib.createl(&b, "/no/such/dir/libzlmopt64.so", msg, sizeof msg), 1);
  EXPECT_EQ(bridgeopt::lib.objectcount(), 2);
  EXPECT_EQ(bridgeopt::lib.correctlibraryversion(msg, sizeof msg), 1);
  EXPECT_EQ(bridgeopt::lib.libraryunload(), 0);
  EXPECT_EQ(bridgeopt::lib.libraryloaded(), 1);
  // free also nulls the caller's handle. b still lives, so the unload that follows is refused.
  EXPECT_EQ(bridgeopt::lib.free(&a), 1);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(bridgeopt::lib.libraryunload(), 0);
  EXPECT_EQ(bridgeopt::lib.free(&b), 1);
  EXPECT_EQ(bridgeopt::lib.libraryunload(), 1);
  EXPECT_EQ(bridgeopt::lib.libraryloaded(), 0);
  // After the unload the slots are null, so nothing keeps an address into code that is no longer
  // mapped.
  EXPECT_EQ(bridgeopt::lib.slot(bridgeopt::ix_optreaddefinition), nullptr);
  EXPECT_FALSE(mapped(optlib));
}

TEST_F(BridgeloaderTest, BoundEntriesWorkThroughZeroTerminatedTexts) {
  void* h = nullptr;
  ASSERT_EQ(bridgeopt::lib.createl(&h, optlib.c_str(), msg, sizeof msg), 1) << msg;
  const std::string def = testutil::source_dir() + "/examples/sysdir/optbaron.def";
  EXPECT_EQ(bridgeopt::optreaddefinition(h, def.c_str()), 0);
  char name[256] = {};
  std::int32_t number = -1;
  // optgetnameopt splits "NLPSOLVB.12" at the dot into the name and the number, passing C strings
  // through the bound entry.
  EXPECT_EQ(bridgeopt::optgetnameopt(h, "NLPSOLVB.12", name, &number), 1);
  EXPECT_STREQ(name, "NLPSOLVB");
  EXPECT_EQ(number, 12);
  EXPECT_EQ(bridgeopt::optgetdefinedstr(h, "ExtNLPsolver"), 0);
  bridgeopt::lib.free(&h);
}

TEST_F(BridgeloaderTest, FailedLoadsSayWhyAndLeaveNothingOpen) {
  // getreadyd appends the default file name to the directory. The loader's text comes first, then
  // the dynamic loader's own, which names the path again.
  EXPECT_EQ(bridgeopt::lib.getreadyd("/no/such/dir/", msg, sizeof msg), 0);
  EXPECT_STREQ(msg,
               "Could not load shared library /no/such/dir/libzlmopt64.so: /no/such/dir/"
               "libzlmopt64.so: cannot open shared object file: No such file or directory");

  // A library without the API-version symbol is refused and unloaded again: libraryloaded reads 0
  // and the file is no longer mapped.
  const std::string lean = testutil::standinvariant("zlmopt-noapiversion") + "/libzlmopt64.so";
  EXPECT_EQ(bridgeopt::lib.getreadyl(lean.c_str(), msg, sizeof msg), 0);
  EXPECT_THAT(msg, StartsWith("Could not load symbol 'CXAPIVersion': "));
  EXPECT_EQ(bridgeopt::lib.libraryloaded(), 0);
  EXPECT_FALSE(mapped(lean));

  // A library that lacks one C entry is refused the same way, and even the optreaddefinition slot
  // stays null.
  const std::string missing = testutil::standinvariant("zlmopt-cmissing") + "/libzlmopt64.so";
  EXPECT_EQ(bridgeopt::lib.getreadyl(missing.c_str(), msg, sizeof msg), 0);
  EXPECT_THAT(msg, StartsWith("Could not load symbol 'CoptGetNameOpt': "));
  EXPECT_EQ(bridgeopt::lib.slot(bridgeopt::ix_optreaddefinition), nullptr);
  EXPECT_FALSE(mapped(missing));

  ::setenv("ZLMOPT_REFUSE_API", "1", 1);
  // The variable makes the library refuse the API version it is offered. The message is the
  // library's own text, and the failure is not remembered.
  EXPECT_EQ(bridgeopt::lib.getreadyl(optlib.c_str(), msg, sizeof msg), 0);
  ::unsetenv("ZLMOPT_REFUSE_API");
  EXPECT_STREQ(msg, "zlmopt: API version 4 refused; this library speaks version 4");
  // The next call tries again.
  EXPECT_EQ(bridgeopt::lib.getreadyl(optlib.c_str(), msg, sizeof msg), 1);
}

// An entry that the library rejects at load time is bound to a stub in place of the real function.
// With the default indicators the stub ends the process with code 123. EXPECT_EXIT runs the call
// in a child process, so that exit does not end the test run.
TEST_F(BridgeloaderTest, AnUnconfirmedEntryIsBoundToItsStub) {
  ::setenv("ZLMOPT_REJECT", "optGetNameOpt", 1);
  void* h = nullptr;
  ASSERT_EQ(bridgeopt::lib.createl(&h, optlib.c_str(), msg, sizeof msg), 1) << msg;
  ::unsetenv("ZLMOPT_REJECT");
  char name[256] = "untouched";
  std::int32_t number = -1;
  EXPECT_EXIT(
      {
        ::setenv("ZLMOPT_REJECT", "optGetNameOpt", 1);
        (void)bridgeopt::optgetnameopt(h, "NLPSOLVB", name, &number);
      },
      ::testing::ExitedWithCode(123), "");
  // With the exit and screen indicators off the stub answers 0 and counts the error.
  bridgeopt::lib.setexitindicator(0);
  bridgeopt::lib.setscreenindicator(0);
  EXPECT_EQ(bridgeopt::optgetnameopt(h, "NLPSOLVB", name, &number), 0);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(bridgeopt::lib.getapierrorcount(), 1);
  bridgeopt::lib.setexitindicator(1);
  bridgeopt::lib.setscreenindicator(1);
  bridgeopt::lib.setapierrorcount(0);
  bridgeopt::lib.free(&h);
}

namespace {

// Collects every text passed to the error callback. record answers 0.
std::vector<std::string> reported;
std::int32_t record(std::int32_t, const char* text) {
  reported.emplace_back(text);
  return 0;
}

// True when no one holds any of the loader's mutexes.
bool allfree(const bridgeloader::loader& lib) {
  for (std::mutex* m : {lib.libmutex(), lib.objmutex(), lib.exceptmutex()}) {
    if (!m->try_lock()) return false;
    m->unlock();
  }
  return true;
}

}  // namespace

// The loader does no locking until initmutexes creates its three mutexes. A second init keeps
// them. finimutexes removes them and locking stops, but loading still works.
TEST_F(BridgeloaderTest, LockingIsSwitchedOnByTheMutexesAndOffAgain) {
  bridgeloader::loader& lib = bridgeopt::lib;
  EXPECT_EQ(lib.mutexisinitialized(), 0);
  EXPECT_EQ(lib.libmutex(), nullptr) << "off until init";
  lib.initmutexes();
  ASSERT_EQ(lib.mutexisinitialized(), 1);
  ASSERT_NE(lib.libmutex(), nullptr);
  ASSERT_NE(lib.objmutex(), nullptr);
  ASSERT_NE(lib.exceptmutex(), nullptr);
  std::mutex* const first = lib.libmutex();
  lib.initmutexes();
  EXPECT_EQ(lib.libmutex(), first) << "a second init keeps them";

  // Load, objects, callback and unload with the locks in force: each leaves them free.
  void* h = nullptr;
  ASSERT_EQ(lib.createl(&h, optlib.c_str(), msg, sizeof msg), 1) << msg;
  EXPECT_TRUE(allfree(lib));
  EXPECT_EQ(lib.correctlibraryversion(msg, sizeof msg), 1);
  lib.seterrorcallback(record);
  EXPECT_TRUE(allfree(lib));
  // Each lock guards its own state only: with one held, the others' state is at hand.
  {
    // objectcount is not called inside this block because it takes objmutex. Each block below
    // likewise skips the calls that need the mutex it holds.
    const std::lock_guard held(*lib.objmutex());
    EXPECT_EQ(lib.libraryloaded(), 1);
    EXPECT_EQ(lib.geterrorcallback(), &record);
  }
  {
    const std::lock_guard held(*lib.libmutex());
    EXPECT_EQ(lib.objectcount(), 1);
    EXPECT_EQ(lib.geterrorcallback(), &record);
  }
  {
    const std::lock_guard held(*lib.exceptmutex());
    EXPECT_EQ(lib.objectcount(), 1);
    EXPECT_EQ(lib.libraryloaded(), 1);
  }
  EXPECT_EQ(lib.libraryunload(), 0) << "an object lives";
  EXPECT_EQ(lib.free(&h), 1);
  EXPECT_EQ(lib.libraryunload(), 1);
  EXPECT_EQ(lib.libraryloaded(), 0);
  EXPECT_TRUE(allfree(lib));
  lib.seterrorcallback(nullptr);

  lib.finimutexes();
  EXPECT_EQ(lib.mutexisinitialized(), 0);
  EXPECT_EQ(lib.libmutex(), nullptr);
  EXPECT_EQ(lib.objmutex(), nullptr);
  EXPECT_EQ(lib.exceptmutex(), nullptr);
  // With the pointers already null, a second fini does nothing, and createl still works without
  // locks.
  lib.finimutexes();  // nothing to destroy
  ASSERT_EQ(lib.createl(&h, optlib.c_str(), msg, sizeof msg), 1) << msg;
  lib.free(&h);
}

// Every guarded operation takes its mutex: with the mutex held by this thread, the
// operation started on a second thread waits until it is given back. An operation that
// stopped taking its mutex ends at once and fails its row.
TEST_F(BridgeloaderTest, EveryGuardedOperationWaitsForItsMutex) {
  bridgeloader::loader& lib = bridgeopt::lib;
  using testutil::guard;
  struct row {
    guard mutex;
    bool loaded;  // the library is loaded before the operation
    bool object;  // and one object lives (freed by the operation or afterwards)
    std::function<void(void*&)> operation;
    const char* why;
  };
  const char* const path = optlib.c_str();
  char* const text = msg;
  const row rows[] = {
      {guard::lib, false, false, [&](void*&) { (void)lib.getreadyl(path, text, sizeof msg); },
       "loading the library"},
      {guard::obj, true, false, [&](void*& h) { (void)lib.create(&h, text, sizeof msg); },
       "counting a created object"},
      {guard::obj, true, true, [&](void*& h) { (void)lib.free(&h); }, "counting a freed one"},
      {guard::obj, true, false, [&](void*&) { (void)lib.objectcount(); },
       "reading the object count"},
      {guard::lib, true, false, [&](void*&) { (void)lib.libraryloaded(); },
       "asking whether it is loaded"},
      {guard::lib, true, false, [&](void*&) { (void)lib.libraryunload(); }, "unloading it"},
      {guard::lib, true, false, [&](void*&) { (void)lib.correctlibraryversion(text, sizeof msg); },
       "asking for the version"},
      {guard::except, false, false, [&](void*&) { (void)lib.geterrorcallback(); },
       "reading the error callback"},
      {guard::except, false, false, [&](void*&) { lib.seterrorcallback(nullptr); }, "setting it"},
  };
  lib.initmutexes();
  // Each row first builds its loaded state and its object. waitsformutex holds the row's mutex on
  // this thread while the operation runs on another. The check passes only if the operation
  // blocked until the mutex was released. Freeing and unloading afterwards returns the loader to
  // its starting state for the next row.
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    void* h = nullptr;
    if (r.loaded) {
      ASSERT_EQ(lib.getreadyl(path, msg, sizeof msg), 1) << msg;
    }
    if (r.object) {
      ASSERT_EQ(lib.create(&h, msg, sizeof msg), 1) << msg;
    }
    // Picks the mutex that the row names. It would be null if initmutexes had not made them.
    auto* const m = testutil::mutexof(lib, r.mutex);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(testutil::waitsformutex(*m, [&] { r.operation(h); }))
        << "the operation did not wait for the mutex";
    if (h != nullptr) (void)lib.free(&h);
    EXPECT_EQ(lib.libraryunload(), 1);
  }
  lib.finimutexes();
}

// Runs on the bridgehvn loader, a global separate from bridgeopt::lib.
TEST(Bridgeloader, MutexesThatCannotBeMadeAreReported) {
  bridgeloader::loader& lib = bridgehvn::lib;
  lib.setexitindicator(0);
  lib.setscreenindicator(0);
  lib.seterrorcallback(record);
  reported.clear();
  // All three nothrow allocations get null. Each failure is passed to record and counted once.
  // Nothing exits, since both indicators are 0.
  refusenothrow = true;
  lib.initmutexes();
  refusenothrow = false;
  EXPECT_EQ(reported, (std::vector<std::string>{"Problem initializing libMutex",
                                                "Problem initializing objMutex",
                                                "Problem initializing exceptMutex"}));
  EXPECT_EQ(lib.getapierrorcount(), 3);
  // The flag reads 1 even though no mutex exists.
  EXPECT_EQ(lib.mutexisinitialized(), 1) << "set all the same; the locking stays off";
  EXPECT_EQ(lib.libmutex(), nullptr);
  EXPECT_EQ(lib.exceptmutex(), nullptr);
  lib.finimutexes();
  lib.seterrorcallback(nullptr);
  lib.setapierrorcount(0);
  lib.setexitindicator(1);
  // Back at their initial values, the indicators make the next failure print its text and end the
  // child process with code 123.
  lib.setscreenindicator(1);
  // With the initial indicators the text goes to standard output and the process ends.
  EXPECT_EXIT(
      {
        refusenothrow = true;
        lib.initmutexes();
      },
      ::testing::ExitedWithCode(123), "");
}
