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

// A folder's name on standard error as the game gives names: plainly when
// every byte is printable ASCII, otherwise quoted with each other byte (and
// the backslash) as \xNN, so that a name cannot drive the terminal. (The game
// lets UTF-8 letters through as they are; this C program, which says this
// only when the game is missing, does without a UTF-8 check.)
static void PrintName(const char* name) {
  const char* c = name;
  while (*c >= 0x20 && *c < 0x7f) ++c;
  if (*c == '\0') {
    fputs(name, stderr);
    return;
  }
  fputc('\'', stderr);
  for (c = name; *c != '\0'; ++c) {
    const unsigned char byte = (unsigned char)*c;
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') fputc(byte, stderr);
    else fprintf(stderr, "\\x%02x", byte);
  }
  fputc('\'', stderr);
}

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
  const int error = errno;
  fputs(CORVANE_PROGRAM_NAME ": cannot start the game ", stderr);
  PrintName(game);
  fprintf(stderr, ": %s\n", strerror(error));
  return 1;
}
