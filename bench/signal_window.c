// How long after it is started a close signal can still end `corvane` by its
// default action: the time from fork until the launcher's blocked set shows
// the three close signals in /proc/PID/status, over RUNS starts (300). The
// launcher runs from a copy in a folder with no game beside it, so it blocks,
// fails to find the game and ends, and only its own start is timed. Each figure
// is an upper bound: it includes the fork and the polling (each read of the
// status file takes some microseconds).
//
//   usage: corvane-signal-window LAUNCHER [RUNS]
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// Whether the process's blocked set holds SIGINT, SIGTERM and SIGHUP; -1 once it is gone.
static int Blocked(pid_t pid) {
  char path[64], text[4096];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  const char* blk = strstr(text, "SigBlk:");
  if (!blk) return -1;
  const unsigned long long mask = strtoull(blk + 7, NULL, 16);
  return (mask & 0x4003) == 0x4003;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: corvane-signal-window LAUNCHER [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? atoi(argv[2]) : 300;
  double* took = calloc((size_t)runs, sizeof *took);
  int measured = 0;
  for (int i = 0; i < runs; ++i) {
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl(argv[1], "corvane", "--version", (char*)NULL);
      _exit(127);
    }
    int state;
    // Past the fork the child first runs this program until its exec: wait
    // for the exec (the name changes) only through the blocked set itself.
    while ((state = Blocked(pid)) == 0) sched_yield();  // a spinning poll would slow the start it times
    const double end = Now();
    waitpid(pid, NULL, 0);
    if (state == 1) took[measured++] = end - start;
  }
  qsort(took, (size_t)measured, sizeof *took, Compare);
  if (measured == 0) {
    printf("no start was seen blocking the close signals\n");
    return 1;
  }
  printf("close signals blocked after (ms, %d starts): median %.2f, 90%% %.2f, 99%% %.2f, longest %.2f\n", measured,
         took[measured / 2], took[measured * 9 / 10], took[measured * 99 / 100], took[measured - 1]);
  free(took);

  // The same as a player meets it: SIGTERM sent a set time after the fork,
  // and how many of the starts it ended (status by signal, not the launcher's 1).
  const double delays[] = {0.5, 1, 2, 5, 10, 20, 50};
  const int tries = runs / 6 > 10 ? runs / 6 : 10;
  printf("SIGTERM sent after (ms): ended by it, of %d starts\n", tries);
  for (size_t d = 0; d < sizeof delays / sizeof *delays; ++d) {
    int killed = 0;
    for (int i = 0; i < tries; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(argv[1], "corvane", "--version", (char*)NULL);
        _exit(127);
      }
      const struct timespec wait = {0, (long)(delays[d] * 1e6)};
      nanosleep(&wait, NULL);
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ++killed;
    }
    printf("  %5.1f  %d\n", delays[d], killed);
  }
  return 0;
}
