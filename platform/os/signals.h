// Interrupt, terminate and hang-up signals become the window's close message.
#pragma once

#include <functional>

namespace corvane {

// Call first thing in main, before any thread starts: the signals are blocked
// in every thread from then on, so none can end the program unrouted. Child
// processes start with them unblocked again.
void BlockCloseSignals();

// Call once SDL is initialised: a small watcher thread turns each close signal
// into SDL's quit event, including those that came since BlockCloseSignals.
void RouteCloseSignals();

// Call before SDL_Quit: from then on the watcher only notes the request and
// ends a box's children; it no longer touches SDL.
void StopRoutingToSdl();

// Whether a close signal has come. The loop asks too: a signal that comes
// before SDL's queue runs cannot leave its quit event there.
bool CloseRequested();

// Runs `show`, which waits for an error box, unless a close signal has come
// first. A close signal while it runs ends the child processes it starts (SDL's
// own box runs in one), so that the wait ends. False when it did not run or was
// cut short by a close signal.
bool WaitForBox(const std::function<void()>& show);

}  // namespace corvane
