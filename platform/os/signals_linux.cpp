#include "platform/os/signals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/os/close_deadline.h"
#include "platform/os/close_signals.h"

namespace corvane {

namespace {

std::atomic<bool> closeRequested{false};

// The close signals this game obeys: those not ignored when it started. Who
// started it so (nohup, a script's background job) asked for them to be.
sigset_t obeyed;

// Where the game is: starting (nothing to clean up yet: a close ends it at
// once), routing (SDL is up: the watcher pushes its quit event, holding the
// lock, so it never touches SDL while SDL_Quit tears it down) or closing.
std::mutex sdlMutex;
enum class Phase { Starting, Routing, Closing } phase = Phase::Starting;

}  // namespace

void BlockCloseSignals() {
  // Ours replace SDL's, which would miss the hang-up signal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const sigset_t all = CloseSignalSet();
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  sigemptyset(&obeyed);
  sigset_t ignored;
  sigemptyset(&ignored);
  for (int sig : kCloseSignals) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    sigaddset(now.sa_handler == SIG_IGN ? &ignored : &obeyed, sig);
  }
  // Blocked, an ignored signal would wait as pending instead of being dropped
  // (the launcher blocked all three); unblocked, it is dropped, as asked.
  pthread_sigmask(SIG_UNBLOCK, &ignored, nullptr);
  // The watcher starts now, before any file is opened: until SDL is up there is
  // nothing to close and nothing of ours on disk that a close must remove (a
  // recording is complete from its first lines), so a close signal then ends
  // the game at once, whatever slow step (a replay's check, a file that does
  // not answer) it is in. sigwait runs in an ordinary thread, so pushing the
  // event there later is safe.
  std::thread([] {
    const sigset_t set = obeyed;
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      closeRequested = true;
      std::lock_guard lock(sdlMutex);
      if (phase == Phase::Starting) _exit(0);
      if (phase == Phase::Routing) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        StartCloseDeadline();  // the loop may be waiting on a file that never answers
      }
    }
  }).detach();
}

void RouteCloseSignals() {
  std::lock_guard lock(sdlMutex);
  phase = Phase::Routing;
}

void StopRoutingToSdl() {
  std::lock_guard lock(sdlMutex);
  phase = Phase::Closing;
}

bool CloseRequested() { return closeRequested; }

bool WaitForBox(const std::function<void()>& show) {
  // Our box ends its own loop on a close request (it asks CloseRequested).
  if (closeRequested) return false;
  show();
  return !closeRequested;
}

}  // namespace corvane
