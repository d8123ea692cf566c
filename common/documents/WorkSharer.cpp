#include "documents/WorkSharer.h"

#include <algorithm>
#include <system_error>

namespace pakton {

namespace {

// Below this a job is not worth waking the helper for.
constexpr size_t kMinShared = 16;
// Items claimed at once: few enough to balance, enough to keep the shared counter cool.
constexpr size_t kChunk = 8;

}  // namespace

TWorkSharer::TWorkSharer(const std::function<void()>& onHelperStart) {
  if (std::thread::hardware_concurrency() <= 1) return;
  try {
    FHelper = std::thread([this, onHelperStart] { HelperLoop(onHelperStart); });
  } catch (const std::system_error&) {
    // A thread limit: the caller does all the work, as on one processor.
  }
}

TWorkSharer::~TWorkSharer() {
  if (!FHelper.joinable()) return;
  {
    const std::lock_guard lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  FHelper.join();
}

void TWorkSharer::ForEach(size_t count, const std::function<void(size_t)>& item) {
  if (!FHelper.joinable() || count < kMinShared) {
    for (size_t i = 0; i < count; ++i) item(i);
    return;
  }
  {
    const std::lock_guard lock(FLock);
    FItem = &item;
    FCount = count;
    FNext.store(0, std::memory_order_relaxed);
    ++FJob;
  }
  FChanged.notify_all();
  Drain(count, item);
  // Closing the job keeps a helper that wakes late out of it; one already in finishes first.
  std::unique_lock lock(FLock);
  FItem = nullptr;
  FChanged.wait(lock, [this] { return !FHelperActive; });
}

void TWorkSharer::HelperLoop(const std::function<void()>& onStart) {
  if (onStart) onStart();
  unsigned seen = 0;
  std::unique_lock lock(FLock);
  for (;;) {
    FChanged.wait(lock, [&] { return FStop || (FItem && FJob != seen); });
    if (FStop) return;
    seen = FJob;
    FHelperActive = true;
    const auto* item = FItem;
    const size_t count = FCount;
    lock.unlock();
    Drain(count, *item);
    lock.lock();
    FHelperActive = false;
    FChanged.notify_all();
  }
}

void TWorkSharer::Drain(size_t count, const std::function<void(size_t)>& item) {
  for (size_t first; (first = FNext.fetch_add(kChunk, std::memory_order_relaxed)) < count;) {
    const size_t last = std::min(count, first + kChunk);
    for (size_t i = first; i < last; ++i) item(i);
  }
}

}  // namespace pakton
