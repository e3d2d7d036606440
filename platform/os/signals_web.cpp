// The browser sends a page no signals: closing the tab ends everything at once,
// so there is nothing to route and no box to wait for.
#include "platform/os/signals.h"

namespace corvane {

void BlockCloseSignals() {}
void RouteCloseSignals() {}
void StopRoutingToSdl() {}
bool CloseRequested() { return false; }

bool WaitForBox(const std::function<void()>& show) {
  show();
  return true;
}

}  // namespace corvane
