/*
 * Post returns before the call runs, even on the receiver's own thread.
 */
#include "gui/QtScanDispatcher.h"

namespace pakton {

void TQtScanDispatcher::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(&FReceiver, std::move(call), Qt::QueuedConnection);
}

}  // namespace pakton
