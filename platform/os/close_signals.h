/* The signals that ask the game to close: interrupt, terminate and hang-up.
   C and C++ include this alike: the launcher blocks them before the game
   starts, the game routes them to its window, corvane-sim removes its
   temporary frame on them. */
#ifndef CORVANE_CLOSE_SIGNALS_H
#define CORVANE_CLOSE_SIGNALS_H

#include <signal.h>

static const int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
#define CORVANE_CLOSE_SIGNAL_COUNT (sizeof kCloseSignals / sizeof kCloseSignals[0])

// C as well as C++: the launcher (app/launcher.c) includes this too.
// NOLINTBEGIN(modernize-redundant-void-arg, modernize-loop-convert)
static inline sigset_t CloseSignalSet(void) {
  sigset_t set;
  sigemptyset(&set);
  for (unsigned i = 0; i < CORVANE_CLOSE_SIGNAL_COUNT; ++i) sigaddset(&set, kCloseSignals[i]);
  return set;
}
// NOLINTEND(modernize-redundant-void-arg, modernize-loop-convert)

#endif
