#include "platform/os/signals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/os/close_signals.h"

namespace corvane {

namespace {

std::atomic<bool> closeRequested{false};

// Whether SDL is up: the watcher pushes its quit event only then, holding the
// lock, so it never touches SDL while SDL_Quit tears it down.
std::mutex sdlMutex;
bool sdlRunning = false;

}  // namespace

void BlockCloseSignals() {
  // Ours replace SDL's, which would miss the hang-up signal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const sigset_t set = CloseSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void RouteCloseSignals() {
  {
    std::lock_guard lock(sdlMutex);
    sdlRunning = true;
  }
  static std::once_flag started;
  std::call_once(started, [] {
    // sigwait runs in an ordinary thread, so pushing the event there is safe;
    // signals that came before it started are waiting for it, still blocked.
    std::thread([] {
      const sigset_t set = CloseSignalSet();
      for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        closeRequested = true;
        std::lock_guard lock(sdlMutex);
        if (sdlRunning) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        }
      }
    }).detach();
  });
}

void StopRoutingToSdl() {
  std::lock_guard lock(sdlMutex);
  sdlRunning = false;
}

bool CloseRequested() { return closeRequested; }

bool WaitForBox(const std::function<void()>& show) {
  // Our box ends its own loop on a close request (it asks CloseRequested).
  if (closeRequested) return false;
  show();
  return !closeRequested;
}

}  // namespace corvane
