#include "platform/os/frame_file.h"

#ifdef _WIN32
// Windows has no FIFOs or links to follow here: a disk file is written under a
// temporary name beside it and moved into place whole; a device (NUL, CON, a
// named pipe) is written directly.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "platform/os/windows_text.h"

namespace corvane {

namespace {

DWORD WriteAll(HANDLE file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_WRITE_FAULT;
    done += n;
  }
  return 0;
}

// The temporary file Ctrl+C or a closed console must remove: set only while it exists.
std::atomic<const wchar_t*> tempActive{nullptr};

BOOL WINAPI RemoveTemp(DWORD) {
  if (const wchar_t* name = tempActive.load()) DeleteFileW(name);  // opened shared for deletion: goes on close
  return FALSE;  // the next handler (by default, the end of the program) runs as before
}

std::optional<std::string> WriteWhole(const std::wstring& target, std::string_view bytes) {
  const std::size_t cut = target.find_last_of(L"\\/:");
  const std::wstring folder = cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
  static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  SetConsoleCtrlHandler(RemoveTemp, TRUE);
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temp = folder + L".corvane-sim-";
    for (int i = 0; i < 6; ++i) temp += kLetters[random() % (std::size(kLetters) - 1)];
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      const DWORD error = GetLastError();
      SetConsoleCtrlHandler(RemoveTemp, FALSE);
      return Reason(error);
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    SetConsoleCtrlHandler(RemoveTemp, FALSE);
    return Reason(ERROR_FILE_EXISTS);
  }
  tempActive = temp.c_str();
  DWORD error = WriteAll(file, bytes);
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0 &&
      !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) DeleteFileW(temp.c_str());
  tempActive = nullptr;
  SetConsoleCtrlHandler(RemoveTemp, FALSE);
  return error ? std::optional(Reason(error)) : std::nullopt;
}

}  // namespace

std::optional<std::string> WriteFrameFile(const std::string& given, std::string_view bytes) {
  const std::wstring path = Wide(given);
  if (path.empty()) return Reason(ERROR_INVALID_NAME);
  if (path.back() == L'\\' || path.back() == L'/' || path.back() == L':') return Reason(ERROR_DIRECTORY);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Reason(ERROR_DIRECTORY);
  }
  // A device is not replaced but written to.
  HANDLE existing = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      DWORD error = WriteAll(existing, bytes);
      if (!CloseHandle(existing) && error == 0) error = GetLastError();
      return error ? std::optional(Reason(error)) : std::nullopt;
    }
    CloseHandle(existing);
  }
  return WriteWhole(path, bytes);
}

}  // namespace corvane

#else  // POSIX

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
char tempName[32];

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

int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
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
      if (errno == ENOENT) return std::nullopt;  // a new name
      return Reason(errno);
    }
    if (!S_ISLNK(st.st_mode)) return std::nullopt;
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) return Reason(errno);
    if (static_cast<std::size_t>(n) == sizeof target) return Reason(ENAMETOOLONG);
    const std::string_view to(target, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (to.starts_with('/') || slash == std::string::npos) path = to;
    else path = path.substr(0, slash + 1) + std::string(to);
  }
  return Reason(ELOOP);
}

std::optional<std::string> WriteDirectly(int folder, const std::string& name, mode_t type, std::string_view bytes) {
  const int fd = openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != type) {
    close(fd);
    return "it changed while being opened; it was left alone";
  }
  int error = WriteAll(fd, bytes);
  if (error == 0 && S_ISREG(type)) {
    if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) error = errno;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  return error ? std::optional(Reason(error)) : std::nullopt;
}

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
    const HeldSignals held;
    fd = openat(folder, tempName, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Reason(errno);
    if (fd >= 0) {
      tempFolder = folder;
      tempActive = 1;
    }
  }
  if (fd < 0) return Reason(EEXIST);
  int error = old != nullptr && fchmod(fd, old->st_mode & 07777) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  const HeldSignals held;
  if (error == 0 && renameat(folder, tempName, folder, name.c_str()) != 0) error = errno;
  if (error != 0) unlinkat(folder, tempName, 0);
  tempActive = 0;
  return error ? std::optional(Reason(error)) : std::nullopt;
}

}  // namespace

std::optional<std::string> WriteFrameFile(const std::string& given, std::string_view bytes) {
  std::string path = given;
  if (auto why = FollowLinks(path)) return why;
  const std::size_t slash = path.rfind('/');
  const std::string folderName = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return Reason(EISDIR);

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

#endif  // _WIN32
