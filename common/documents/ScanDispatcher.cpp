#include "documents/ScanDispatcher.h"

#include <chrono>

namespace pakton {

namespace {

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void AwaitChange(const std::atomic<uint32_t>& value, uint32_t old) {
  constexpr auto kSpinTime = std::chrono::microseconds(20);
  const auto start = std::chrono::steady_clock::now();
  for (unsigned round = 1; value.load(std::memory_order_acquire) == old; ++round) {
    if (round % 64 == 0 && std::chrono::steady_clock::now() - start > kSpinTime) {
      value.wait(old, std::memory_order_acquire);
    } else {
      CpuRelax();
    }
  }
}

void TScanEventQueue::Post(std::function<void()> call) {
  {
    std::lock_guard lock(FLock);
    FCalls.push_back(std::move(call));
  }
  FPosted.fetch_add(1, std::memory_order_release);
  FPosted.notify_one();
}

// Only the calls queued on entry, one at a time: a call that throws leaves the later ones
// queued, and a worker posting again at once cannot keep the caller here.
size_t TScanEventQueue::RunPending() {
  size_t count;
  {
    std::lock_guard lock(FLock);
    count = FCalls.size();
  }
  for (size_t i = 0; i < count; ++i) {
    std::function<void()> call;
    {
      std::lock_guard lock(FLock);
      call = std::move(FCalls.front());
      FCalls.pop_front();
    }
    call();
  }
  return count;
}

void TScanEventQueue::WaitAndRun() {
  const uint32_t seen = FPosted.load(std::memory_order_acquire);
  if (RunPending() > 0) return;
  AwaitChange(FPosted, seen);
  RunPending();
}

}  // namespace pakton
