// Interrupt, terminate and hang-up signals become the window's close message.
#pragma once

namespace corvane {

// Call first thing in main, before any thread starts: the signals are blocked in
// every thread and a small watcher thread turns each into SDL's quit event.
void RouteCloseSignals();

}  // namespace corvane
