// The `corvane` command: blocks the close signals, then runs the game. The game
// blocks them first thing in main too, but before main the dynamic loader maps
// its libraries for tens of milliseconds, and a signal then would end it by the
// default action. This program needs only the C library, so its own start takes
// well under a millisecond; the blocked set survives exec, and the game finds
// any signal that came meanwhile waiting for it.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/os/close_signals.h"
#include "platform/os/program_name.h"

// Where the game is, from this program's folder: libexec/corvane/ beside bin/
// when installed, or below the build tree's root, where this program is built.
static const char* const kGameFromHere[] = {"/../libexec/corvane/corvane", "/libexec/corvane/corvane"};

int main(int argc, char** argv) {
  (void)argc;
  const sigset_t set = CloseSignalSet();
  sigprocmask(SIG_BLOCK, &set, NULL);

  char here[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", here, sizeof here);
  if (n < 0 || (size_t)n >= sizeof here) {
    fprintf(stderr, CORVANE_PROGRAM_NAME ": cannot find the game: /proc/self/exe: %s\n", n < 0 ? strerror(errno) : "name too long");
    return 1;
  }
  here[n] = '\0';
  *strrchr(here, '/') = '\0';
  char game[PATH_MAX + 32];
  int error = ENOENT;
  for (size_t i = 0; i < sizeof kGameFromHere / sizeof *kGameFromHere && error == ENOENT; ++i) {
    snprintf(game, sizeof game, "%s%s", here, kGameFromHere[i]);
    execv(game, argv);
    error = errno;
  }
  fprintf(stderr, CORVANE_PROGRAM_NAME ": cannot start the game %s: %s\n", game, strerror(error));
  return 1;
}
