#pragma once
// Long work (the key-table search, writing the records) off the front end's thread, so a
// window keeps painting and its cancel button answers. What the work wants shown is handed
// to the front end's thread, the only one that may touch the toolkit.

#include <functional>
#include <mutex>
#include <vector>

#include "StubView.h"

namespace pakton {

class TStubWork {
public:
  explicit TStubWork(TStubView& view) : FView(view) {}
  TStubWork(const TStubWork&) = delete;
  TStubWork& operator=(const TStubWork&) = delete;

  // Runs work to its end and passes its exception on. With aside, it runs on a thread of
  // its own while this thread waits for the front end's events and shows what the work
  // handed over; otherwise right here. A thread that cannot start is an EPaktonError.
  void Run(const std::function<void()>& work, bool aside);

  // From the work: show runs on the front end's thread, at once when the work runs there.
  void Show(std::function<void()> show);

private:
  void ShowPending();

  TStubView& FView;
  std::mutex FMutex;
  std::vector<std::function<void()>> FPending;
  bool FAside = false;  // set before the thread starts and cleared after it ended
  bool FEnded = false;
};

}  // namespace pakton
