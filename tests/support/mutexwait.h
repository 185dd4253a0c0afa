// Whether an operation takes a mutex: with the mutex held by the calling thread, the
// operation started on a second thread has not ended after a while, and it ends once the
// mutex is given back. An operation that does not take the mutex ends at once.
//
// Usage:
//   EXPECT_TRUE(testutil::waitsformutex(*lib.libmutex(), [] { (void)lib.libraryloaded(); }));
//   auto* m = testutil::mutexof(lib, testutil::guard::obj);  // a loader's mutex by name
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testutil {

// The three mutexes of a library loader: library, object count, error callback.
enum class guard { lib, obj, except };

template <typename Loader>
[[nodiscard]] auto* mutexof(const Loader& loader, guard g) {
  return g == guard::lib   ? loader.libmutex()
         : g == guard::obj ? loader.objmutex()
                           : loader.exceptmutex();
}

template <typename Mutex>
[[nodiscard]] bool waitsformutex(Mutex& m, const std::function<void()>& operation) {
  std::atomic<bool> done{false};
  m.lock();
  std::thread t([&] {
    operation();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const bool waited = !done;
  m.unlock();
  t.join();
  return waited && done;
}

}  // namespace testutil
