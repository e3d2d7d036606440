// The music file on Linux: O_TMPFILE, linkat through /proc/self/fd, renameat2;
// link and unlink where the file system has none of those.
#include "platform/sound/music_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

namespace {

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
  std::vector<char> buf(4096);
  if (getcwd(buf.data(), buf.size())) {
    throw std::runtime_error("cannot create " + std::string(buf.data()) + "/" + name + ": " + why);
  }
  // The system's own reason would then only puzzle ("Operation not permitted").
  if (errno == ENOENT) {
    throw std::runtime_error("cannot create " + name + ": the working folder has been deleted");
  }
  throw std::runtime_error("cannot create " + name + ": " + why);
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

// Our own track left by a run that did not get to clean up, held open from the
// check on, so that its inode cannot pass to another file meanwhile.
struct Leftover {
  Identity id;
  int fd;
  Leftover(Identity i, int f) : id(i), fd(f) {}
  Leftover(const Leftover&) = delete;
  ~Leftover() {
    if (fd >= 0) close(fd);
  }
};

// What is at `name` now: nothing, or our own leftover. Anything else is in the
// way. `unpaired` is a file whose second name was just removed here: a file
// system that caches attributes may still count that name for a while.
std::optional<Leftover> CheckWhatIsThere(const std::string& name, std::span<const std::uint8_t> bytes,
                                         std::optional<Identity> unpaired) {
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
  if (st.st_nlink == 2 && unpaired == Identity{st.st_dev, st.st_ino}) st.st_nlink = 1;
  // Only a file this user could have left, with no other name that deleting
  // it would rob, and with the track's very bytes, is ours.
  const bool mine = regular && st.st_uid == geteuid() && st.st_nlink == 1;
  const bool ours = mine && SameContents(fd, bytes);
  if (!ours) close(fd);
  if (!regular) Fail(name, "something that is not a file is in the way; it was left alone");
  if (st.st_uid != geteuid()) Fail(name, "another user's file of that name is in the way; it was left alone");
  if (st.st_nlink != 1) Fail(name, "a file of that name with other names too is in the way; it was left alone");
  if (!ours) Fail(name, "a different file of that name is in the way; it was left alone");
  return std::optional<Leftover>(std::in_place, Identity{st.st_dev, st.st_ino}, fd);
}

// Our temporary names: the track's name, a tag no user picks, six letters.
constexpr std::string_view kTag = ".corvane-";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporaryName(const std::string& name, std::string_view entry) {
  if (entry.size() != name.size() + kTag.size() + 6 || !entry.starts_with(name)) return false;
  entry.remove_prefix(name.size());
  if (!entry.starts_with(kTag)) return false;
  entry.remove_prefix(kTag.size());
  return entry.find_first_not_of(kLetters) == std::string_view::npos;
}

// A fresh name beside `name`, not taken by anything when `use` was called;
// `use` returns false with errno EEXIST when the name was taken meanwhile.
template <typename Use>
std::string FreshName(const std::string& name, Use use) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = name + std::string(kTag);
    for (int i = 0; i < 6; ++i) temp += kLetters[random() % kLetters.size()];
    if (use(temp)) return temp;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// Whether the file systems at hand lack a call or one of its flags (FUSE, NFS
// and some CIFS mounts answer so for unnamed files and renameat2's flags).
bool Unsupported(int error) { return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS; }

// Deletes `name` if it is the file `id`, never a file put in its place: the name
// is moved aside first and what moved is checked; anything else goes back.
// Where the file system cannot move without replacing, check and delete.
void DeleteIfStill(const std::string& name, Identity id) {
  const std::string aside = FreshName(name, [&](const std::string& t) {
    return renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0;
  });
  if (aside.empty()) {
    if (Unsupported(errno) && IdentityOf(name) == id) unlink(name.c_str());
    return;
  }
  if (IdentityOf(aside) == id) unlink(aside.c_str());
  else renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
}

// Removes what a killed run left under our temporary names: a partial track,
// or a complete one that had not yet lost its temporary name. Only a regular
// file of this user goes, with no other name but, at most, `name` itself, and
// only when no running game holds it (each run locks its own while it lives).
// Gives the file whose temporary name went while `name` stays, if there is one.
std::optional<Identity> CleanAbandoned(const std::string& name) {
  DIR* folder = opendir(".");
  if (!folder) return std::nullopt;  // the write that follows gives the reason
  std::vector<std::string> found;
  while (const dirent* e = readdir(folder)) {
    if (IsTemporaryName(name, e->d_name)) found.emplace_back(e->d_name);
  }
  closedir(folder);
  const std::optional<Identity> track = IdentityOf(name);
  std::optional<Identity> unpaired;
  for (const std::string& temp : found) {
    const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    const Identity id{st.st_dev, st.st_ino};
    const bool alone = st.st_nlink == 1 || (st.st_nlink == 2 && track == id);
    if (regular && alone && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      DeleteIfStill(temp, id);
      if (track == id) unpaired = id;
    }
    close(fd);
  }
  return unpaired;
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
  const std::optional<Identity> unpaired = CleanAbandoned(name);
  std::optional<Leftover> leftover = CheckWhatIsThere(name, bytes, unpaired);
  constexpr const char* kAppeared = "a file of that name appeared meanwhile; it was left alone";
  if (leftover) {
    // Byte for byte our track: taken over as it is, through the descriptor that
    // checked it, so there is no second copy for a kill to strand.
    if (meanwhile) meanwhile();
    const std::optional<Identity> now = IdentityOf(name);
    if (now == leftover->id) return WrittenFile(name, std::exchange(leftover->fd, -1));
    if (now) Fail(name, kAppeared);
    // The leftover went meanwhile: write ours as if nothing had been there.
  }

  // The track is written to a file without a name, which a kill while writing
  // leaves nowhere; where the file system has no such files, to a temporary
  // name that the next start cleans if this run dies before placing it. It
  // is locked so that no other start takes it for abandoned meanwhile. Either
  // is created with mode 0666 less the user's umask.
  std::string temp;
  int fd = open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0 && (Unsupported(errno) || errno == EISDIR)) {
    temp = FreshName(name, [&](const std::string& t) {
      fd = open(t.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
      return fd >= 0;
    });
    if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
  }
  if (fd < 0) Fail(name, std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    Fail(name, std::strerror(error));
  }
  const Identity ours{st.st_dev, st.st_ino};
  auto fail = [&](const std::string& why) {
    if (!temp.empty()) DeleteIfStill(temp, ours);
    close(fd);
    Fail(name, why);
  };
  if (!WriteAll(fd, bytes)) fail(std::strerror(errno));
  if (meanwhile) meanwhile();

  // Placed only where nothing is: a link or a rename that never replaces.
  if (temp.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      fail(errno == EEXIST ? kAppeared : std::strerror(errno));
    }
    return WrittenFile(name, fd);
  }
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
    return WrittenFile(name, fd);
  }
  if (!Unsupported(errno)) fail(errno == EEXIST ? kAppeared : std::strerror(errno));
  // Without renameat2's flags: a second name, then the temporary one goes. A
  // kill between the two leaves both names on one file, which the next start
  // tells apart from the user's and cleans.
  if (link(temp.c_str(), name.c_str()) != 0) fail(errno == EEXIST ? kAppeared : std::strerror(errno));
  DeleteIfStill(temp, ours);
  return WrittenFile(name, fd);
}

WrittenFile::~WrittenFile() {
  if (fd_ >= 0) close(fd_);
}

bool WrittenFile::Is(const std::string& name) const {
  struct stat ours {};
  if (fd_ < 0 || fstat(fd_, &ours) != 0) return false;
  return IdentityOf(name) == Identity{ours.st_dev, ours.st_ino};
}

bool WrittenFile::StillOurs() const { return Is(name_); }

void DeleteWrittenFile(const WrittenFile& file) {
  struct stat ours {};
  if (file.fd() >= 0 && fstat(file.fd(), &ours) == 0) DeleteIfStill(file.name(), Identity{ours.st_dev, ours.st_ino});
}

}  // namespace corvane
