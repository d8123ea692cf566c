#pragma once
// Hands a scanner's events to the GUI thread by queued calls through its event loop, so a
// scan never needs a nested event loop: start it, and let OnProcessDone go on.

#include <QObject>

#include <functional>

#include "documents/ScanDispatcher.h"

namespace pakton {

// Create it on the GUI thread and keep it alive longer than the scanners that use it; calls
// still queued when it is destroyed are dropped.
class TQtScanDispatcher final : public TScanDispatcher {
public:
  void Post(std::function<void()> call) override;

private:
  QObject FReceiver;  // lives on the creating thread, where the calls run
};

}  // namespace pakton
