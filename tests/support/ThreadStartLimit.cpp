#include "ThreadStartLimit.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

constexpr int kUnlimited = -1;
std::atomic<int> gLeft{kUnlimited};  // starts still allowed
std::atomic<int> gRefused{0};

// Takes one start from the allowance; false when none is left.
bool TakeStart() {
  int left = gLeft.load();
  do {
    if (left == kUnlimited) return true;
    if (left == 0) return false;
  } while (!gLeft.compare_exchange_weak(left, left - 1));
  return true;
}

}  // namespace

extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                              void* (*start)(void*), void* __restrict arg) noexcept {
  using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  if (!TakeStart()) {
    gRefused.fetch_add(1);
    return EAGAIN;
  }
  return real(thread, attr, start, arg);
}

namespace pakton::test {

TThreadStartLimit::TThreadStartLimit(int allowed) {
  // A runtime that starts a helper thread with the program's first one (ThreadSanitizer
  // does) gets it now, so the limit counts only the starts the code under test asks for.
  std::thread([] {}).join();
  gRefused.store(0);
  gLeft.store(allowed);
}

TThreadStartLimit::~TThreadStartLimit() { gLeft.store(kUnlimited); }

int TThreadStartLimit::Refused() const { return gRefused.load(); }

}  // namespace pakton::test
