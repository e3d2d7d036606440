/* Descriptors 0, 1 and 2 made sure to be open, first thing: a program started
   with one closed hands that number to the next file it opens, and a message
   for standard error would then land in a recording or in the X connection.
   As daemons and shells do, /dev/null takes any that is closed. C and C++
   include this alike: the launcher, the game and corvane-sim call it.
   On Windows the C runtime marks descriptors 0 to 2 as in use from the start,
   whether or not the program has a console or standard handles, so a file it
   opens never takes one of those numbers: nothing to do there, nor in the
   browser, whose streams are the page's own. */
#ifndef CORVANE_STANDARD_STREAMS_H
#define CORVANE_STANDARD_STREAMS_H

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#endif

/* Returns which were closed: bit N for descriptor N. `program` starts the one
   line said when /dev/null cannot be opened. */
static inline unsigned OpenStandardStreams(const char* program) {
  unsigned closed = 0;
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    closed |= 1u << fd;
    /* The lowest free number: this one, as those below are open. Reading for
       standard input, writing for the others. Without /dev/null there is no
       safe stand-in, and running on would put files on those numbers. */
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null != fd) {
      static const char kWhy[] = ": cannot open /dev/null for a closed standard stream\n";
      if (fd != 2 && write(2, program, strlen(program)) >= 0) (void)!write(2, kWhy, sizeof kWhy - 1);
      _exit(1);
    }
  }
#else
  (void)program;
#endif
  return closed;
}

#endif
