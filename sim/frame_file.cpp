/*
 * Writes a finished block of bytes to a path and reports failure as text, with an empty optional
 * meaning success. WriteFrameFile follows links, opens the parent folder and picks a way by what
 * the name holds: a new name or a regular file with one link is replaced through a temporary file
 * and a rename, while FIFOs, character devices and files with several links are written in place.
 * File-scope variables tell the signal handler which temporary file to remove, so only one
 * replacement may run at a time.
 */
#include "sim/frame_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace corvane {

namespace {

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file a close signal must remove: set only while it exists.
volatile sig_atomic_t tempActive = 0;
int tempFolder = -1;
// The name takes 20 of these bytes: a 13-character prefix, 6 random characters and the terminator.
char tempName[32];

// Uses only calls that are permitted inside a signal handler. The default action must be back
// before raise, or the signal would run this handler again.
void RemoveTempAndDie(int sig) {
  if (tempActive) unlinkat(tempFolder, tempName, 0);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered as the handler returns: the usual death by this signal
}

sigset_t CloseSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCloseSignals) sigaddset(&set, sig);
  return set;
}

// Close signals held back while a scope runs, so the temporary file and the
// record of it change together.
class HeldSignals {
 public:
  HeldSignals() {
    const sigset_t set = CloseSignalSet();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  // Restores the saved mask instead of unblocking the set, so signals the caller had already
  // blocked stay blocked. One that arrived meanwhile is delivered here.
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Installs the handler for the signals that would end the program by default,
// and puts the old dispositions back when done.
class TempGuard {
 public:
  TempGuard() {
    for (std::size_t i = 0; i < std::size(kCloseSignals); ++i) {
      struct sigaction now {};
      sigaction(kCloseSignals[i], nullptr, &old_[i]);
      // A program started with SIGHUP ignored, as under nohup, goes on ignoring it.
      if (old_[i].sa_handler != SIG_DFL) continue;  // ignored or handled: not ours to change
      now.sa_handler = RemoveTempAndDie;
      sigemptyset(&now.sa_mask);
      sigaction(kCloseSignals[i], &now, nullptr);
    }
  }
  ~TempGuard() {
    for (std::size_t i = 0; i < std::size(kCloseSignals); ++i) sigaction(kCloseSignals[i], &old_[i], nullptr);
  }

 private:
  struct sigaction old_[std::size(kCloseSignals)];
};

// Returns 0 or an errno value. One write may take only part of the data, as a pipe does, so the
// loop resumes at the first unwritten byte.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as an I/O error; retrying it could loop forever.
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string Reason(int error) { return std::strerror(error); }

// Follows symbolic links at `path` to the name that is to be written.
std::optional<std::string> FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
      // A link to a missing name also ends here, with path set to the name the link points at.
      if (errno == ENOENT) return std::nullopt;  // a new name
      return Reason(errno);
    }
    if (!S_ISLNK(st.st_mode)) return std::nullopt;
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) return Reason(errno);
    // readlink cuts long targets without an error, so a completely filled buffer may hold only
    // part of one.
    if (static_cast<std::size_t>(n) == sizeof target) return Reason(ENAMETOOLONG);
    const std::string_view to(target, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    // A relative target counts from the link's own folder: "out/a.bmp" linking to "b.bmp" becomes
    // "out/b.bmp".
    if (to.starts_with('/') || slash == std::string::npos) path = to;
    else path = path.substr(0, slash + 1) + std::string(to);
  }
  return Reason(ELOOP);
}

std::optional<std::string> WriteDirectly(int folder, const std::string& name, mode_t type, std::string_view bytes) {
  // No O_TRUNC, so nothing is emptied before the type check below has confirmed what was opened.
  // Opening a FIFO waits here for a reader.
  const int fd = openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != type) {
    close(fd);
    return "it changed while being opened; it was left alone";
  }
  int error = WriteAll(fd, bytes);
  if (error == 0 && S_ISREG(type)) {
    // Cuts off what is left of a longer old file: 1500 bytes written over 2000 leave 1500.
    if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) error = errno;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  return error ? std::optional(Reason(error)) : std::nullopt;
}

// The temporary file sits in the target's folder because a rename must stay within one filesystem;
// readers then see either the old contents or the new, never a half-written file.
std::optional<std::string> WriteWhole(int folder, const std::string& name, const struct stat* old,
                                      std::string_view bytes) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const TempGuard guard;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // Short, so that it fits wherever the target's own name does.
    std::strcpy(tempName, ".corvane-sim-");
    for (int i = 0; i < 6; ++i) tempName[13 + i] = kLetters[random() % (sizeof kLetters - 1)];
    tempName[19] = '\0';
    // Lasts for one turn of the loop, so no close signal can land between creating the file and
    // recording it.
    const HeldSignals held;
    fd = openat(folder, tempName, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Reason(errno);
    if (fd >= 0) {
      tempFolder = folder;
      tempActive = 1;
    }
  }
  if (fd < 0) return Reason(EEXIST);
  // The rename brings in a new file, so the old one's permission bits are copied over first; a new
  // name keeps 0666 less the umask.
  int error = old != nullptr && fchmod(fd, old->st_mode & 07777) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(fd, bytes);
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  const HeldSignals held;
  if (error == 0 && renameat(folder, tempName, folder, name.c_str()) != 0) error = errno;
  if (error != 0) unlinkat(folder, tempName, 0);
  // Cleared while signals are still held, since the temporary name is gone by now, either renamed
  // or removed.
  tempActive = 0;
  return error ? std::optional(Reason(error)) : std::nullopt;
}

}  // namespace

std::optional<std::string> WriteFrameFile(const std::string& given, std::string_view bytes) {
  std::string path = given;
  if (auto why = FollowLinks(path)) return why;
  // Splits "a/b.bmp" into "a" and "b.bmp", "/b.bmp" into "/" and "b.bmp", and a bare name into "."
  // and itself. A trailing slash leaves an empty name, refused below as a directory.
  const std::size_t slash = path.rfind('/');
  const std::string folderName = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return Reason(EISDIR);

  // Later steps work relative to this handle, so they stay in the same folder even if its path is
  // renamed meanwhile.
  const int folder = open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Reason(errno);
  std::optional<std::string> why;
  struct stat st {};
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    why = errno == ENOENT ? WriteWhole(folder, name, nullptr, bytes) : Reason(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = Reason(EISDIR);
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    why = WriteDirectly(folder, name, st.st_mode & S_IFMT, bytes);
  } else if (S_ISREG(st.st_mode)) {
    // Replacing a file that has other hard links would leave those names on the old contents, so
    // it is overwritten in place.
    why = st.st_nlink > 1 ? WriteDirectly(folder, name, S_IFREG, bytes) : WriteWhole(folder, name, &st, bytes);
  } else if (S_ISLNK(st.st_mode)) {
    why = "a symbolic link appeared meanwhile; it was left alone";
  } else {
    why = "not a file, FIFO or character device; it was left alone";
  }
  close(folder);
  return why;
}

}  // namespace corvane
