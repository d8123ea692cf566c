#pragma once
// How a scanner's worker thread reaches the thread that owns the scanner.
//
// The owner supplies a TScanDispatcher and keeps it alive as long as the scanner. The worker
// hands every event to Post and then waits, so each event runs on the owner's thread while
// the worker stands still: a blocking queued call, with the blocking done by the scanner.
//
// Post's contract:
// - it may be called from any thread, queues the call and returns at once; it must not
//   wait for the call to run (the worker must be able to give up waiting when its scanner
//   is destroyed);
// - the owner's thread runs the queued calls in the order they were posted;
// - a call that never runs (the owner's loop ended first) may simply be destroyed. A call
//   that runs after its scanner was destroyed does nothing.
//
// A Qt owner posts to its event loop, with no Qt in the scanner itself:
//
//   class TQtScanDispatcher : public TScanDispatcher {
//   public:
//     explicit TQtScanDispatcher(QObject* context) : FContext(context) {}
//     void Post(std::function<void()> call) override {
//       QMetaObject::invokeMethod(FContext, std::move(call), Qt::QueuedConnection);
//     }
//   private:
//     QObject* FContext;
//   };
//
// An owner without an event loop (a command-line program, a test) uses TScanEventQueue:
//
//   TScanEventQueue queue;
//   TBaseScanner scanner(queue);
//   scanner.Scan();
//   while (scanner.InProcess()) queue.WaitAndRun();

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace pakton {

class TScanDispatcher {
public:
  virtual ~TScanDispatcher() = default;
  virtual void Post(std::function<void()> call) = 0;
};

// The plain owner's pump: calls are posted from any thread and run on the thread that pumps.
class TScanEventQueue final : public TScanDispatcher {
public:
  void Post(std::function<void()> call) override;

  // Runs the calls queued so far (not those they or other threads queue meanwhile);
  // returns how many ran.
  size_t RunPending();
  // Waits until at least one call is queued, then runs the queued calls.
  void WaitAndRun();

private:
  std::mutex FLock;
  std::deque<std::function<void()>> FCalls;
  std::atomic<uint32_t> FPosted{0};
};

// Waits until value differs from old. Spins briefly first: a scan hands events back and
// forth many thousand times a second, and sleeping on every hand-over would dominate the walk.
void AwaitChange(const std::atomic<uint32_t>& value, uint32_t old);

}  // namespace pakton
