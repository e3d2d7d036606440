#include "platform/os/frame_file.h"

#ifdef _WIN32
// Windows has no FIFOs or links to follow here: a disk file is written under a
// temporary name beside it and moved into place whole; a device (NUL, CON, a
// named pipe) is written directly.
#include <atomic>

#include "platform/os/file_io.h"
#include "platform/os/windows_file.h"
#include "platform/os/windows_text.h"

namespace corvane {

namespace {

std::optional<std::string> Result(DWORD error) { return error ? std::optional(Reason(error)) : std::nullopt; }

// The temporary file Ctrl+C or a closed console must remove: set only while it exists.
std::atomic<const wchar_t*> tempActive{nullptr};

BOOL WINAPI RemoveTemp(DWORD) {
  if (const wchar_t* name = tempActive.load()) DeleteFileW(name);  // opened shared for deletion: goes on close
  return FALSE;  // the next handler (by default, the end of the program) runs as before
}

std::optional<std::string> WriteWhole(const std::wstring& target, std::string_view bytes) {
  const std::size_t cut = target.find_last_of(L"\\/:");
  const std::string folder = Narrow(cut == std::wstring::npos ? L"" : target.substr(0, cut + 1));
  Handle file;
  DWORD error = 0;
  std::wstring temp;
  SetConsoleCtrlHandler(RemoveTemp, TRUE);
  FreshName(folder + ".corvane-sim-", [&](const std::string& t) {
    temp = Wide(t);
    file = Handle(CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    error = file.valid() ? 0 : GetLastError();
    errno = error == ERROR_FILE_EXISTS ? EEXIST : EIO;
    return file.valid();
  });
  if (!file.valid()) {
    SetConsoleCtrlHandler(RemoveTemp, FALSE);
    return Reason(error);
  }
  tempActive = temp.c_str();
  error = WriteAll(file.get(), bytes);
  if (error == 0 && !FlushFileBuffers(file.get())) error = GetLastError();
  if (const DWORD closed = file.Close(); error == 0) error = closed;
  if (error == 0 && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) DeleteFileW(temp.c_str());
  tempActive = nullptr;
  SetConsoleCtrlHandler(RemoveTemp, FALSE);
  return Result(error);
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
  Handle existing(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (existing.valid() && GetFileType(existing.get()) != FILE_TYPE_DISK) {
    const DWORD error = WriteAll(existing.get(), bytes);
    const DWORD closed = existing.Close();
    return Result(error ? error : closed);
  }
  existing.Close();
  return WriteWhole(path, bytes);
}

}  // namespace corvane

#else  // POSIX

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/os/close_signals.h"
#include "platform/os/file_io.h"

namespace corvane {

namespace {

// The temporary file a close signal must remove: set only while it exists.
volatile sig_atomic_t tempActive = 0;
int tempFolder = -1;
char tempName[32];

void RemoveTempAndDie(int sig) {
  if (tempActive) unlinkat(tempFolder, tempName, 0);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered as the handler returns: the usual death by this signal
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
    for (std::size_t i = 0; i < CORVANE_CLOSE_SIGNAL_COUNT; ++i) {
      sigaction(kCloseSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_DFL) continue;  // ignored or handled: not ours to change
      struct sigaction now {};
      now.sa_handler = RemoveTempAndDie;
      sigemptyset(&now.sa_mask);
      sigaction(kCloseSignals[i], &now, nullptr);
    }
  }
  ~TempGuard() {
    for (std::size_t i = 0; i < CORVANE_CLOSE_SIGNAL_COUNT; ++i) sigaction(kCloseSignals[i], &old_[i], nullptr);
  }

 private:
  struct sigaction old_[CORVANE_CLOSE_SIGNAL_COUNT];
};

std::string Reason(int error) { return std::strerror(error); }

std::optional<std::string> Result(int error) { return error ? std::optional(Reason(error)) : std::nullopt; }

// As many links in a row as Linux follows in a name (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

// Follows symbolic links at `path` to the name that is to be written: the
// 40th link's target is still looked at, as the kernel would.
std::optional<std::string> FollowLinks(std::string& path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::nullopt : Result(errno);  // ENOENT: a new name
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

// What a file rewritten in place held where the frame goes, and its length:
// put back should the write fail part-way.
struct Before {
  std::string bytes;
  off_t length = 0;
};

// Before a file is rewritten in place: what it holds is kept, then room for
// all `size` bytes is reserved (the file's length stays until it is written),
// so that a full disk refuses the frame before a byte of the file changes.
// Where the file system cannot reserve, the kept bytes are what is left.
int MakeRoom(int fd, std::size_t size, Before& before) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  before.length = st.st_size;
  before.bytes.resize(std::min(size, static_cast<std::size_t>(st.st_size)));
  for (std::size_t at = 0; at < before.bytes.size();) {
    const ssize_t n = pread(fd, before.bytes.data() + at, before.bytes.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF && at == 0) {  // opened for writing only
      before.bytes.clear();
      break;
    }
    if (n <= 0) return n < 0 ? errno : EIO;
    at += static_cast<std::size_t>(n);
  }
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS &&
      errno != EINVAL) {
    return errno;
  }
  return 0;
}

// The file as it was before a write that failed: its bytes, then its length.
void PutBack(int fd, const Before& before) {
  for (std::size_t at = 0; at < before.bytes.size();) {
    const ssize_t n = pwrite(fd, before.bytes.data() + at, before.bytes.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
  if (ftruncate(fd, before.length) == 0) fsync(fd);
}

// Into the file itself: a FIFO or a device stays what it is, and every name of a
// multiply-linked file still shows the one file. That file is rewritten under
// an exclusive lock, so two writers never mix their frames, and a reader that
// takes a shared lock sees a whole one.
std::optional<std::string> WriteInPlace(int folder, const std::string& name, mode_t type, std::string_view bytes) {
  // A file is read too, to keep what the frame will cover; one that only its
  // writers may write but not read is rewritten with the room reserved alone.
  UniqueFd fd;
  if (S_ISREG(type)) fd = UniqueFd(openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) fd = UniqueFd(openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return Reason(errno);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || (st.st_mode & S_IFMT) != type)
    return "it changed while being opened; it was left alone";
  const bool regular = S_ISREG(type);
  if (regular && flock(fd.get(), LOCK_EX) != 0) return Reason(errno);
  Before before;
  if (regular) {
    if (const int error = MakeRoom(fd.get(), bytes.size(), before)) return Reason(error);
  }
  int error = WriteAll(fd.get(), bytes);
  if (error == 0 && regular && (ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || fsync(fd.get()) != 0)) {
    error = errno;
  }
  if (error != 0 && regular) PutBack(fd.get(), before);
  const int closed = fd.Close();  // the lock goes with it
  return Result(error ? error : closed);
}

// Under a temporary name beside the target, renamed into place once complete and
// synced: whole or not at all. A replaced file's mode is kept.
std::optional<std::string> WriteWhole(int folder, const std::string& name, const struct stat* old,
                                      std::string_view bytes) {
  const TempGuard guard;
  UniqueFd fd;
  // Short, so that it fits wherever the target's own name does.
  const std::string temp = FreshName(".corvane-sim-", [&](const std::string& t) {
    const HeldSignals held;
    fd = UniqueFd(openat(folder, t.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return false;
    std::strcpy(tempName, t.c_str());
    tempFolder = folder;
    tempActive = 1;
    return true;
  });
  if (temp.empty()) return Reason(errno);
  int error = old != nullptr && fchmod(fd.get(), old->st_mode & 07777) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(fd.get(), bytes);
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  if (const int closed = fd.Close(); error == 0) error = closed;
  const HeldSignals held;
  if (error == 0 && renameat(folder, tempName, folder, name.c_str()) != 0) error = errno;
  if (error != 0) unlinkat(folder, tempName, 0);
  tempActive = 0;
  return Result(error);
}

}  // namespace

std::optional<std::string> WriteFrameFile(const std::string& given, std::string_view bytes) {
  std::string path = given;
  if (auto why = FollowLinks(path)) return why;
  const std::size_t slash = path.rfind('/');
  const std::string folderName = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return Reason(EISDIR);

  const UniqueFd folder(open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return Reason(errno);
  struct stat st {};
  if (fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? WriteWhole(folder.get(), name, nullptr, bytes) : Reason(errno);
  }
  const mode_t type = st.st_mode & S_IFMT;
  if (S_ISREG(type) && st.st_nlink == 1) return WriteWhole(folder.get(), name, &st, bytes);
  if (S_ISREG(type) || S_ISFIFO(type) || S_ISCHR(type)) return WriteInPlace(folder.get(), name, type, bytes);
  if (S_ISDIR(type)) return Reason(EISDIR);
  if (S_ISLNK(type)) return "a symbolic link appeared meanwhile; it was left alone";
  // A block device may hold a file system, which a picture written over it would ruin.
  return "not a file, FIFO or character device; it was left alone";
}

}  // namespace corvane

#endif  // _WIN32
