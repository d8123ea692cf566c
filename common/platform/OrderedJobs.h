#pragma once
// Runs independent jobs on all cores while the caller takes their results in order.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pakton {

// job(index, stop) makes result index; stop turns true when the jobs end early, so a long
// job can give up. At most lookAhead jobs beyond the one the caller waits for are started
// (0: no bound), so memory stays bounded. Jobs not started when the object ends never run.
// When no thread can be started the caller runs each job itself when it asks for it.
template <class TResult>
class TOrderedJobs {
public:
  using TJob = std::function<TResult(size_t index, const std::atomic<bool>& stop)>;

  TOrderedJobs(size_t count, TJob job, size_t lookAhead = 0)
      : FJob(std::move(job)), FResults(count), FDone(count), FErrors(count), FLookAhead(lookAhead) {
    for (size_t i = 0; i < ThreadsFor(count); ++i) {
      try {
        FThreads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // a thread limit: fewer threads, or none
      }
    }
  }

  ~TOrderedJobs() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    for (auto& thread : FThreads) thread.join();
  }

  TOrderedJobs(const TOrderedJobs&) = delete;
  TOrderedJobs& operator=(const TOrderedJobs&) = delete;

  // The threads the jobs run on: one per core, no more than there are jobs.
  static size_t ThreadsFor(size_t count) {
    return std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
  }

  // Waits for result index, asked for in order, and rethrows the job's exception.
  TResult& Wait(size_t index) {
    std::unique_lock lock(FMutex);
    FWanted = index;
    FChanged.notify_all();
    if (FThreads.empty() && !FDone[index]) {
      FNext = index + 1;
      lock.unlock();
      Run(index);
      lock.lock();
    }
    FChanged.wait(lock, [&] { return static_cast<bool>(FDone[index]); });
    if (FErrors[index]) std::rethrow_exception(FErrors[index]);
    return FResults[index];
  }

private:
  void Work() {
    for (;;) {
      size_t index;
      {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FStop || (FNext < FResults.size() && !TooFarAhead()); });
        if (FStop) return;
        index = FNext++;
      }
      Run(index);
    }
  }

  bool TooFarAhead() const { return FLookAhead != 0 && FNext >= FWanted + FLookAhead; }

  void Run(size_t index) {
    std::exception_ptr error;
    TResult result{};
    try {
      result = FJob(index, FStop);
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(FMutex);
    FResults[index] = std::move(result);
    FErrors[index] = error;
    FDone[index] = 1;
    FChanged.notify_all();
  }

  TJob FJob;
  std::vector<TResult> FResults;
  std::vector<char> FDone;
  std::vector<std::exception_ptr> FErrors;
  const size_t FLookAhead;
  size_t FNext = 0;
  size_t FWanted = 0;
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::thread> FThreads;
};

}  // namespace pakton
