#pragma once
// Bounds a test that would hang if its fault came back. The work runs on a thread of its own;
// a hang aborts the whole test program, since a thread stuck for good cannot be taken back.
// The bound only catches a hang: it is far beyond any ordinary run, never a timing check.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace pakton::test {

inline constexpr std::chrono::seconds kHangBound{30};

// Runs work to its end and passes its exception on; aborts when it has not ended in time.
inline void AbortOnHang(const char* what, const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr error;
  std::thread runner([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard lock(mutex);
    done = true;
    ended.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, kHangBound, [&] { return done; })) {
      std::fprintf(stderr, "%s has not ended after %lld s\n", what,
                   static_cast<long long>(kHangBound.count()));
      std::abort();
    }
  }
  runner.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace pakton::test
