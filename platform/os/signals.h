// Close requests (interrupt, terminate and hang-up signals; on Windows Ctrl+C,
// Ctrl+Break and a closing console) become the window's close message.
#pragma once

#include <functional>

namespace corvane {

// Call first thing in main, before any thread starts: the signals are blocked
// in every thread from then on, so none can end the program unrouted. On
// Linux a small watcher thread takes them from here, and until
// RouteCloseSignals a close signal ends the program at once with status 0:
// nothing is open that a close must tidy. A signal ignored when the program
// started stays ignored.
void BlockCloseSignals();

// Call once SDL is initialised: each close request becomes SDL's quit event.
void RouteCloseSignals();

// Call before SDL_Quit: from then on a request is only noted; SDL is not touched.
void StopRoutingToSdl();

// Whether a close request has come; an error box's loop asks it.
bool CloseRequested();

// Runs `show`, which waits for an error box, unless a close request has come
// first; a request while it runs ends the box. False when it did not run or
// was cut short by a close request.
bool WaitForBox(const std::function<void()>& show);

}  // namespace corvane
