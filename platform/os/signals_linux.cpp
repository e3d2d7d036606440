#include "platform/os/signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace corvane {

namespace {

sigset_t CloseSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

std::atomic<bool> closeRequested{false};

// Whether SDL is up: the watcher pushes its quit event only then, holding the
// lock, so it never touches SDL while SDL_Quit tears it down.
std::mutex sdlMutex;
bool sdlRunning = false;

// While a box is waited for, children forked by it write their pid here, so a
// close signal can end them. SDL's box waits for its child, which inherits our
// blocked signals and would otherwise outlive every close signal.
std::mutex boxMutex;
std::atomic<bool> waiting{false};  // read in the child right after fork, hence atomic
int childPids[2] = {-1, -1};

void DrainChildPids(bool end) {
  pid_t pid = 0;
  while (read(childPids[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid)) {
    if (end) kill(pid, SIGKILL);  // certain even where the game was started with SIGTERM ignored
  }
}

// Runs in every new child process: async-signal-safe calls only.
void InChild() {
  const sigset_t set = CloseSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  if (waiting.load() && childPids[1] >= 0) {
    const pid_t pid = getpid();
    if (write(childPids[1], &pid, sizeof pid) < 0) return;  // the pipe is never full: one pid a box
  }
}

// After a close signal: ends the box's children until the box's wait is over,
// including any it forks after the signal.
void EndBoxChildren() {
  for (;;) {
    {
      std::lock_guard lock(boxMutex);
      if (!waiting) return;
      DrainChildPids(true);
    }
    pollfd p{childPids[0], POLLIN, 0};
    poll(&p, 1, 20);
  }
}

}  // namespace

void BlockCloseSignals() {
  // Ours replace SDL's, which would miss the hang-up signal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const sigset_t set = CloseSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (pipe2(childPids, O_CLOEXEC | O_NONBLOCK) != 0) childPids[0] = childPids[1] = -1;
  pthread_atfork(nullptr, nullptr, InChild);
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
      const sigset_t set = CloseSignals();
      for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        closeRequested = true;
        {
          std::lock_guard lock(sdlMutex);
          if (sdlRunning) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
          }
        }
        if (childPids[0] >= 0) EndBoxChildren();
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
  {
    // Either the watcher sees `waiting` and ends the box's children, or we see
    // its request here and show nothing.
    std::lock_guard lock(boxMutex);
    if (closeRequested) return false;
    waiting = true;
  }
  show();
  std::lock_guard lock(boxMutex);
  waiting = false;
  if (childPids[0] >= 0) DrainChildPids(false);  // reaped by now: never signal those pids
  return !closeRequested;
}

}  // namespace corvane
