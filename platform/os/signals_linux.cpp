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

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t AllCloseSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCloseSignals) sigaddset(&set, sig);
  return set;
}

// The close signals this game obeys: those not ignored when it started. Who
// started it so (nohup, a script's background job) asked for them to be.
sigset_t obeyed;

sigset_t CloseSignals() { return obeyed; }

std::atomic<bool> closeRequested{false};

// Where the game is: starting (nothing to clean up yet: a close ends it at
// once), routing (SDL is up: the watcher pushes its quit event, holding the
// lock, so it never touches SDL while SDL_Quit tears it down) or closing.
std::mutex sdlMutex;
enum class Phase { Starting, Routing, Closing } phase = Phase::Starting;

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
  const sigset_t all = AllCloseSignals();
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
  if (pipe2(childPids, O_CLOEXEC | O_NONBLOCK) != 0) childPids[0] = childPids[1] = -1;
  pthread_atfork(nullptr, nullptr, InChild);
  // The watcher starts now, before any file is opened: until SDL is up there is
  // nothing to close and nothing of ours on disk that a close must remove (a
  // recording is complete from its first lines), so a close signal then ends
  // the game at once, whatever slow step (a replay's check, a file that does
  // not answer) it is in.
  std::thread([] {
    const sigset_t set = CloseSignals();
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      closeRequested = true;
      {
        std::lock_guard lock(sdlMutex);
        if (phase == Phase::Starting) _exit(0);
        if (phase == Phase::Routing) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        }
      }
      if (childPids[0] >= 0) EndBoxChildren();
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
