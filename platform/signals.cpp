#include "platform/signals.h"

#include <SDL.h>
#include <signal.h>

#include <thread>

namespace corvane {

void RouteCloseSignals() {
  // Ours replace SDL's, which would miss the hang-up signal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // sigwait runs in an ordinary thread, so pushing the event there is safe.
  std::thread([set] {
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }).detach();
}

}  // namespace corvane
