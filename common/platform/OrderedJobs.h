#pragma once
// Runs independent jobs on all cores while the caller takes their results in order.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pakton {

// job(index, stop) makes result index; stop turns true when the object ends, so a long job can
// give up. At most lookAhead jobs beyond the one the caller waits for are started (0: no
// bound), so memory stays bounded. Jobs not started when the object ends never run. When no
// thread can be started (a thread limit) the caller runs each job itself when it asks for it.
//
// The object's end never waits for a running job: a job may be stuck in a system call that
// never returns (a read from a hung network mount), and waiting for it would turn a cancel into
// a hang. The workers are detached and share the state with the object instead, so a job still
// running finishes on its own, its result is dropped, and the last one to leave frees the state.
// Sharing is simpler than a timed wait and needs no guess at how long is too long. In return a
// job must own everything it uses (copies or shared pointers, no references into the caller).
template <class TResult>
class TOrderedJobs {
  static constexpr std::chrono::milliseconds kRunWait{20};

public:
  using TJob = std::function<TResult(size_t index, const std::atomic<bool>& stop)>;

  TOrderedJobs(size_t count, TJob job, size_t lookAhead = 0)
      : FState(std::make_shared<TState>(count, std::move(job), lookAhead)) {
    for (size_t i = 0; i < ThreadsFor(count); ++i) {
      try {
        std::thread([state = FState] { state->Work(); }).detach();
        ++FThreads;
      } catch (const std::system_error&) {
        break;  // a thread limit: fewer threads, or none
      }
    }
  }

  ~TOrderedJobs() { FState->Stop(); }

  TOrderedJobs(const TOrderedJobs&) = delete;
  TOrderedJobs& operator=(const TOrderedJobs&) = delete;

  // The threads the jobs run on: one per core, no more than there are jobs.
  static size_t ThreadsFor(size_t count) {
    return std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
  }

  // Waits for result index, asked for in order, and rethrows the job's exception.
  TResult& Wait(size_t index) { return FState->Wait(index, FThreads == 0); }

  // Result index if its job is done and did not throw, or nullptr, without waiting; for a
  // caller that handles several results at once. Once done, a result stays where it is.
  TResult* Ready(size_t index) {
    std::lock_guard lock(FState->Mutex);
    const bool ready = index < FState->Results.size() && FState->Done[index] && !FState->Errors[index];
    return ready ? &FState->Results[index] : nullptr;
  }

private:
  struct TState {
    TState(size_t count, TJob job, size_t lookAhead)
        : Job(std::move(job)), Results(count), Done(count), Errors(count), LookAhead(lookAhead) {}

    void Stop() {
      {
        std::lock_guard lock(Mutex);
        Stopped = true;
      }
      WorkAvailable.notify_all();
      ResultReady.notify_all();
    }

    TResult& Wait(size_t index, bool runHere) {
      std::unique_lock lock(Mutex);
      Wanted = index;
      // Workers held back by the look-ahead are woken once half of it is used up, not for
      // every result taken: a wake-up per small file costs more than the file.
      if (SleepingWorkers > 0 && Next < Results.size() && Next <= Wanted + LookAhead / 2)
        WorkAvailable.notify_all();
      if (runHere && !Done[index]) {
        Next = index + 1;
        ++Running;
        lock.unlock();
        Run(index);
        lock.lock();
      }
      // The caller is woken for a run of results, not for each: a wake-up per small file costs
      // more than the file. Not for long, though: a job stuck on its source must not hold up the
      // results before it.
      CallerWaiting = true;
      if (!Done[index]) {
        CallerTakesRuns = true;
        ResultReady.wait_for(lock, kRunWait, [&] { return RunReady(); });
        CallerTakesRuns = false;
        ResultReady.wait(lock, [&] { return static_cast<bool>(Done[index]); });
      }
      CallerWaiting = false;
      if (Errors[index]) std::rethrow_exception(Errors[index]);
      return Results[index];
    }

    void Work() {
      for (;;) {
        size_t index;
        {
          std::unique_lock lock(Mutex);
          ++SleepingWorkers;
          WorkAvailable.wait(lock, [&] { return Stopped || (Next < Results.size() && !TooFarAhead()); });
          --SleepingWorkers;
          if (Stopped) return;
          index = Next++;
          ++Running;
        }
        Run(index);
      }
    }

    bool TooFarAhead() const { return LookAhead != 0 && Next >= Wanted + LookAhead; }

    // The result wanted is there, and so are half a look-ahead of results behind it, or all
    // that will come before the caller takes some.
    bool RunReady() const {
      if (!Done[Wanted]) return false;
      if (Running == 0) return true;
      const size_t end = std::min(Results.size(), Wanted + std::max<size_t>(LookAhead / 2, 1));
      return std::all_of(Done.begin() + static_cast<ptrdiff_t>(Wanted), Done.begin() + static_cast<ptrdiff_t>(end),
                         [](char done) { return done != 0; });
    }

    void Run(size_t index) {
      std::exception_ptr error;
      TResult result{};
      try {
        result = Job(index, Stopped);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(Mutex);
      Results[index] = std::move(result);
      Errors[index] = error;
      Done[index] = 1;
      --Running;
      if (CallerWaiting && (CallerTakesRuns ? RunReady() : index == Wanted)) ResultReady.notify_one();
    }

    const TJob Job;
    std::vector<TResult> Results;
    std::vector<char> Done;
    std::vector<std::exception_ptr> Errors;
    const size_t LookAhead;
    size_t Next = 0;
    size_t Wanted = 0;
    size_t SleepingWorkers = 0;
    size_t Running = 0;  // jobs started and not done
    bool CallerWaiting = false;
    bool CallerTakesRuns = false;
    std::atomic<bool> Stopped{false};
    std::mutex Mutex;
    std::condition_variable WorkAvailable;  // for the workers
    std::condition_variable ResultReady;    // for the caller
  };

  std::shared_ptr<TState> FState;
  size_t FThreads = 0;  // started; the caller runs the jobs itself when none could start
};

}  // namespace pakton
