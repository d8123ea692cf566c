#pragma once
// Shares independent items of one job between the calling thread and one helper thread.
// A walk spends most of its time in one stat call per file; on two cores a folder's calls
// then take about half the time, while the walk itself stays on one thread and in order.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace pakton {

class TWorkSharer {
public:
  // onHelperStart runs first on the helper thread (to give it the caller's priority, say).
  // Without a second processor, or when no thread can start, there is no helper and every
  // item runs on the caller.
  explicit TWorkSharer(const std::function<void()>& onHelperStart = {});
  ~TWorkSharer();
  TWorkSharer(const TWorkSharer&) = delete;
  TWorkSharer& operator=(const TWorkSharer&) = delete;

  // Calls item(i) once for every i below count, in no fixed order, and returns when all
  // calls have returned. item must not throw. One job at a time, from one thread.
  void ForEach(size_t count, const std::function<void(size_t)>& item);

private:
  void HelperLoop(const std::function<void()>& onStart);
  void Drain(size_t count, const std::function<void(size_t)>& item);

  std::mutex FLock;
  std::condition_variable FChanged;
  const std::function<void(size_t)>* FItem = nullptr;  // the open job; null when closed
  size_t FCount = 0;
  std::atomic<size_t> FNext{0};
  unsigned FJob = 0;
  bool FHelperActive = false;
  bool FStop = false;
  std::thread FHelper;
};

}  // namespace pakton
