#include "platform/os/close_deadline.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstring>
#endif

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;

// Never destroyed: the deadline's thread may still wait on it while the exit
// handlers run, and glibc's condition variable waits for its waiters when
// destroyed (every game's end took the full deadline).
struct Deadline {
  // The deadline holds the lock from its report to the end, so no call that
  // returns meanwhile goes on to half-finish its work.
  std::mutex mutex;
  std::condition_variable loopEnded;
  // What the file calls now waiting would leave undone, innermost last.
  std::vector<const std::string*> waiting;
  bool filesKept = false;  // by CloseAtTheEnd, for the child to close
  // The close's time, then that of each file call's return: a file system
  // that answers, however slowly, is not given up on.
  Clock::time_point lastAnswer;
  bool closing = false;  // a close was asked for, and the loop still runs
};
Deadline& deadline = *new Deadline;

void Say(const std::string& line) {
  // Not through std::cerr: the loop's thread may be stuck holding it.
  const std::string text = "corvane: " + line + "\n";
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(2, text.data() + at, text.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

#ifdef __linux__
// What cannot be on a file system (the display's and the sound server's
// connections, pipes, devices): closed at once, so the window goes with the game.
bool OffFileSystems(const char* target) {
  for (const char* kind : {"socket:", "pipe:", "anon_inode:", "/dev/", "/memfd:"}) {
    if (std::strncmp(target, kind, std::strlen(kind)) == 0) return true;
  }
  return false;
}

// The kernel flushes a FUSE file at its last close and waits for the server's
// answer, signals or not; the game's exit would wait with it, for as long as
// the file system stays silent. A child that shares the descriptor table
// (CLONE_FILES) takes that last close upon itself: it waits until every
// thread of the game has gone, then ends, and the flush waits there.
//
// `standard` says whether standard input, output and error go too: at the
// deadline they do (whoever reads the game's output through a pipe would
// otherwise wait for the child), at the normal end not, since the exit
// handlers may still write there.
void LeaveFilesToAChild(bool standard) {
  if (DIR* fds = opendir("/proc/self/fd")) {
    std::vector<int> off;
    while (const dirent* entry = readdir(fds)) {
      const int fd = std::atoi(entry->d_name);
      char target[64] = "";
      const std::string link = "/proc/self/fd/" + std::string(entry->d_name);
      if ((standard || fd > 2) && fd != dirfd(fds) && readlink(link.c_str(), target, sizeof target - 1) > 0 &&
          OffFileSystems(target)) {
        off.push_back(fd);
      }
    }
    closedir(fds);
    for (int fd : off) ::close(fd);
  }
  // The game's pidfd reads as ready once its last thread has gone, and with
  // it the last of the game's holds on the table.
  const int game = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
  if (game < 0) return;
  // As fork, but with the table shared; the child makes only system calls.
  if (syscall(SYS_clone, CLONE_FILES | SIGCHLD, nullptr, nullptr, nullptr, nullptr) == 0) {
    pollfd ended{game, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
}
#endif

void EndAtDeadline() {
  std::unique_lock lock(deadline.mutex);
  for (;;) {
    if (!deadline.closing) return;  // the loop has ended; what follows waits on nothing of the player's
    const Clock::time_point due = deadline.lastAnswer + kCloseDeadline;
    if (Clock::now() >= due) break;
    deadline.loopEnded.wait_until(lock, due);
  }
  const std::string silent = std::to_string(kCloseDeadline.count()) + " s";
  if (deadline.waiting.empty()) Say("closing took longer than " + silent + "; the game ends now");
  for (const std::string* unfinished : deadline.waiting) {
    Say("the file system did not answer for " + silent + " after the close: " + *unfinished);
  }
#ifdef __linux__
  LeaveFilesToAChild(true);
#endif
  _exit(0);
}

}  // namespace

void CloseAtTheEnd(int fd) {
  if (fd < 0) return;
#ifdef __linux__
  std::lock_guard lock(deadline.mutex);
  deadline.filesKept = true;
#else
  ::close(fd);
#endif
}

void LeaveFilesAtTheEnd() {
#ifdef __linux__
  std::lock_guard lock(deadline.mutex);
  if (deadline.filesKept) LeaveFilesToAChild(false);
#endif
}

void StartCloseDeadline() {
  std::lock_guard lock(deadline.mutex);
  if (deadline.closing) return;
  deadline.closing = true;
  deadline.lastAnswer = Clock::now();
  std::thread(EndAtDeadline).detach();
}

void EndCloseDeadline() {
  std::lock_guard lock(deadline.mutex);
  deadline.closing = false;
  deadline.loopEnded.notify_all();
}

FileWait::FileWait(const std::string& unfinished) {
  std::lock_guard lock(deadline.mutex);
  deadline.waiting.push_back(&unfinished);
}

FileWait::~FileWait() {
  std::lock_guard lock(deadline.mutex);
  deadline.waiting.pop_back();
  deadline.lastAnswer = Clock::now();
}

}  // namespace corvane
