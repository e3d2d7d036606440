// The `corvane` command: blocks the close signals, then runs the game. The game
// blocks them first thing in main too, but before main the dynamic loader maps
// its libraries for tens of milliseconds, and a signal then would end it by the
// default action. This program needs only the C library; the blocked set
// survives exec, and the game finds any signal that came meanwhile waiting for
// it. A signal ignored when this starts stays ignored through the exec, and the
// game leaves it so.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/os/close_signals.h"
#include "platform/os/program_name.h"
#include "platform/os/standard_streams.h"

// Where the game is, from this program's folder, fixed when it is built: the
// installed command's libexec folder (as the install directories place it from
// bin/), or, for the build tree's command, the tree's own libexec/. One place
// only: never a folder above, which whoever shares the tree's parent could fill.
#ifndef CORVANE_GAME_FROM_HERE
#error "CORVANE_GAME_FROM_HERE must name the game's path from this program's folder"
#endif

int main(int argc, char** argv) {
  (void)argc;
  const sigset_t set = CloseSignalSet();
  sigprocmask(SIG_BLOCK, &set, NULL);
  // Right after: the signals first, as a signal's race starts at exec.
  OpenStandardStreams(CORVANE_PROGRAM_NAME);

  char here[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", here, sizeof here);
  if (n < 0 || (size_t)n >= sizeof here) {
    fprintf(stderr, CORVANE_PROGRAM_NAME ": cannot find the game: /proc/self/exe: %s\n",
            n < 0 ? strerror(errno) : "name too long");
    return 1;
  }
  here[n] = '\0';
  *strrchr(here, '/') = '\0';
  char game[PATH_MAX + sizeof CORVANE_GAME_FROM_HERE];
  snprintf(game, sizeof game, "%s/%s", here, CORVANE_GAME_FROM_HERE);
  execv(game, argv);
  fprintf(stderr, CORVANE_PROGRAM_NAME ": cannot start the game %s: %s\n", game, strerror(errno));
  return 1;
}
