// The music file on Linux: O_TMPFILE, linkat through /proc/self/fd, renameat2.
#include "platform/music_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace corvane {

namespace {

std::string FullPath(const std::string& name) {
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return name;
  return std::string(buf.data()) + "/" + name;
}

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
  throw std::runtime_error("cannot create " + FullPath(name) + ": " + why);
}

struct Identity {
  dev_t dev;
  ino_t ino;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

bool SameContents(int fd, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> buf(1 << 16);
  std::size_t at = 0;
  for (;;) {
    const ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    if (at + got > bytes.size() || std::memcmp(buf.data(), bytes.data() + at, got) != 0) return false;
    at += got;
  }
  return at == bytes.size();
}

// Our own track left by a run that did not get to clean up, held open while it
// is replaced so that its inode cannot pass to another file meanwhile.
struct Leftover {
  Identity id;
  int fd;
  Leftover(Identity i, int f) : id(i), fd(f) {}
  Leftover(const Leftover&) = delete;
  ~Leftover() { close(fd); }
};

// What is at `name` now: nothing, or our own leftover. Anything else is in the way.
std::optional<Leftover> CheckWhatIsThere(const std::string& name, std::span<const std::uint8_t> bytes) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(name, std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) Fail(name, "a symbolic link of that name is in the way; it was left alone");
  if (!S_ISREG(st.st_mode)) Fail(name, "something that is not a file is in the way; it was left alone");
  // It may have changed since: opened without following a link or waiting on
  // a FIFO or device, and its type checked again on what was opened.
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) Fail(name, "a symbolic link of that name is in the way; it was left alone");
    if (errno == ENOENT) return std::nullopt;
    Fail(name, std::strerror(errno));
  }
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool ours = regular && SameContents(fd, bytes);
  if (!ours) close(fd);
  if (!regular) Fail(name, "something that is not a file is in the way; it was left alone");
  if (!ours) Fail(name, "a different file of that name is in the way; it was left alone");
  return std::optional<Leftover>(std::in_place, Identity{st.st_dev, st.st_ino}, fd);
}

// A fresh name beside `name`, not taken by anything when `use` was called;
// `use` returns false with errno EEXIST when the name was taken meanwhile.
template <typename Use>
std::string FreshName(const std::string& name, Use use) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = name + ".";
    for (int i = 0; i < 6; ++i) temp += kLetters[random() % (sizeof kLetters - 1)];
    if (use(temp)) return temp;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& meanwhile) {
  const std::optional<Leftover> leftover = CheckWhatIsThere(name, bytes);

  // The track is written to a file without a name, which a kill while writing
  // leaves nowhere; where the file system has no such files, to a fresh name.
  // Either is created with mode 0666 less the user's umask.
  std::string temp;
  int fd = open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temp = FreshName(name, [&](const std::string& t) {
      fd = open(t.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
      return fd >= 0;
    });
  }
  if (fd < 0) Fail(name, std::strerror(errno));
  auto fail = [&](const std::string& why) {
    struct stat ours {};
    if (!temp.empty() && fstat(fd, &ours) == 0 && IdentityOf(temp) == Identity{ours.st_dev, ours.st_ino}) {
      unlink(temp.c_str());  // only ever our own file
    }
    close(fd);
    Fail(name, why);
  };
  if (!WriteAll(fd, bytes)) fail(std::strerror(errno));
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  auto link = [&](const std::string& to) {
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (meanwhile) meanwhile();

  constexpr const char* kAppeared = "a file of that name appeared meanwhile; it was left alone";
  if (leftover) {
    // Swapped with what is there, so nothing that came meanwhile is lost: what
    // was swapped out must be the file that was checked, or it goes back.
    if (temp.empty()) {
      temp = FreshName(name, link);
      if (temp.empty()) fail(std::strerror(errno));
    }
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) == 0) {
      if (IdentityOf(temp) != leftover->id) {
        renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE);
        fail(kAppeared);
      }
      unlink(temp.c_str());  // our old copy
      return WrittenFile(name, fd);
    }
    if (errno != ENOENT) fail(std::strerror(errno));
    // The leftover went meanwhile: put ours there as if nothing had been.
  }
  const bool placed = temp.empty() ? link(name)
                                   : renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0;
  if (!placed) fail(errno == EEXIST ? kAppeared : std::strerror(errno));
  return WrittenFile(name, fd);
}

WrittenFile::~WrittenFile() {
  if (fd_ >= 0) close(fd_);
}

bool WrittenFile::StillOurs() const {
  struct stat ours {};
  if (fd_ < 0 || fstat(fd_, &ours) != 0) return false;
  return IdentityOf(name_) == Identity{ours.st_dev, ours.st_ino};
}

void DeleteWrittenFile(const WrittenFile& file) {
  if (file.StillOurs()) unlink(file.name().c_str());
}

}  // namespace corvane
