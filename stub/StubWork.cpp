/*
 * Runs work in place or on a second thread while the calling thread shows what is pending, checks
 * for the end and waits for events, in turn. Closures from the work are queued under FMutex, and
 * WakeUp ends the wait. An exception is carried over and rethrown after the join.
 */
#include "StubWork.h"

#include <exception>
#include <system_error>
#include <thread>

#include "platform/Errors.h"

namespace pakton {

void TStubWork::Run(const std::function<void()>& work, bool aside) {
  if (!aside) {
    work();
    return;
  }
  FAside = true;
  FEnded = false;
  std::exception_ptr error;
  std::jthread thread;  // joins on every way out, so a failure here never ends the program
  try {
    thread = std::jthread([&] {
      try {
        work();
      } catch (...) {
        error = std::current_exception();
      }
      {
        const std::lock_guard lock(FMutex);
        FEnded = true;
      }
      FView.WakeUp();
    });
  } catch (const std::system_error&) {
    FAside = false;
    throw EPaktonError("No thread for the work");
  }
  for (;;) {
    ShowPending();
    {
      const std::lock_guard lock(FMutex);
      if (FEnded) break;
    }
    FView.AwaitEvents();
  }
  thread.join();
  FAside = false;
  // The work may have queued something between the loop's last ShowPending and its check of
  // FEnded.
  ShowPending();  // what the work handed over last
  if (error) std::rethrow_exception(error);
}

void TStubWork::Show(std::function<void()> show) {
  if (!FAside) {
    show();
    return;
  }
  bool first;
  {
    const std::lock_guard lock(FMutex);
    first = FPending.empty();
    FPending.push_back(std::move(show));
  }
  if (first) FView.WakeUp();
}

void TStubWork::ShowPending() {
  std::vector<std::function<void()>> pending;
  {
    const std::lock_guard lock(FMutex);
    pending.swap(FPending);
  }
  // Called without the lock, so the work can go on queueing meanwhile.
  for (const auto& show : pending) show();
}

}  // namespace pakton
