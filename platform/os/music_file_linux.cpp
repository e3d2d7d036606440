// The music file on Linux: O_TMPFILE, linkat through /proc/self/fd, renameat2;
// link and unlink where the file system has none of those.
#include "platform/os/music_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/file_io.h"
#include "platform/os/quoted.h"

namespace corvane {

namespace {

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
  std::vector<char> buf(4096);
  if (getcwd(buf.data(), buf.size())) {
    throw std::runtime_error("cannot create " + PrintableName(std::string(buf.data()) + "/" + name) + ": " + why);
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

// How much of `bytes` is read at a time, by a comparison or a write, before
// `progress` hears of it.
constexpr std::size_t kStretch = std::size_t{1} << 16;

using ReadSoFar = std::function<void(std::size_t)>;

// How many bytes the file holds when they are the first bytes of `bytes`;
// nothing when they are not (or cannot be read).
std::optional<std::size_t> PrefixLength(int fd, std::span<const std::uint8_t> bytes, const ReadSoFar& progress) {
  std::vector<std::uint8_t> buf(kStretch);
  std::size_t at = 0;
  for (;;) {
    const ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return at;
    const auto got = static_cast<std::size_t>(n);
    if (at + got > bytes.size() || std::memcmp(buf.data(), bytes.data() + at, got) != 0) return std::nullopt;
    at += got;
    if (progress) progress(at);
  }
}

bool SameContents(int fd, std::span<const std::uint8_t> bytes, const ReadSoFar& progress) {
  const auto held = PrefixLength(fd, bytes, progress);
  return held && *held == bytes.size();
}

// How many of a file's names are FUSE's own for a file deleted while open
// (".fuse_hidden" and a number, gone when the last descriptor closes): on a
// FUSE folder a running game's track has one beside its own name, which is
// no name of the user's.
nlink_t HiddenNames(Identity id) {
  DIR* folder = opendir(".");
  if (!folder) return 0;
  nlink_t hidden = 0;
  while (const dirent* e = readdir(folder)) {
    if (std::string_view(e->d_name).starts_with(".fuse_hidden") && IdentityOf(e->d_name) == id) ++hidden;
  }
  closedir(folder);
  return hidden;
}

// Whether the file holds the first bytes of `bytes` and nothing else.
bool IsPrefixOf(int fd, std::span<const std::uint8_t> bytes, const ReadSoFar& progress) {
  return PrefixLength(fd, bytes, progress).has_value();
}

// Our own track left by a run that did not get to clean up, held open from the
// check on, so that its inode cannot pass to another file meanwhile.
struct Leftover {
  Identity id;
  UniqueFd fd;
};

// What is at `name` now: nothing, or our own leftover. Anything else is in the
// way. `unpaired` is a file whose second name was just removed here: a file
// system that caches attributes may still count that name for a while.
std::optional<Leftover> CheckWhatIsThere(const std::string& name, std::span<const std::uint8_t> bytes,
                                         std::optional<Identity> unpaired, const ReadSoFar& progress) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(name, std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) Fail(name, "a symbolic link of that name is in the way; it was left alone");
  if (!S_ISREG(st.st_mode)) Fail(name, "something that is not a file is in the way; it was left alone");
  // It may have changed since: opened without following a link or waiting on
  // a FIFO or device, and its type checked again on what was opened.
  UniqueFd fd(open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ELOOP) Fail(name, "a symbolic link of that name is in the way; it was left alone");
    if (errno == ENOENT) return std::nullopt;
    Fail(name, std::strerror(errno));
  }
  const bool regular = fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
  if (st.st_nlink == 2 && unpaired == Identity{st.st_dev, st.st_ino}) st.st_nlink = 1;
  if (st.st_nlink > 1) st.st_nlink -= HiddenNames(Identity{st.st_dev, st.st_ino});
  // Only a file this user could have left, with no other name that deleting
  // it would rob, and with the track's very bytes, is ours.
  const bool mine = regular && st.st_uid == geteuid() && st.st_nlink == 1;
  const bool ours = mine && SameContents(fd.get(), bytes, progress);
  if (!regular) Fail(name, "something that is not a file is in the way; it was left alone");
  if (st.st_uid != geteuid()) Fail(name, "another user's file of that name is in the way; it was left alone");
  if (st.st_nlink != 1) Fail(name, "a file of that name with other names too is in the way; it was left alone");
  if (!ours) Fail(name, "a different file of that name is in the way; it was left alone");
  return Leftover{Identity{st.st_dev, st.st_ino}, std::move(fd)};
}

// Our temporary names: the track's name and a tag no user picks, then file_io.h's letters.
std::string TempPrefix(const std::string& name) { return name + ".corvane-"; }

// Whether the file systems at hand lack a call or one of its flags (FUSE, NFS
// and some CIFS mounts answer so for unnamed files and renameat2's flags).
bool Unsupported(int error) { return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS; }

// Puts what was moved to `aside` back at `name`, never over anything that
// came there meanwhile.
void PutBack(const std::string& aside, const std::string& name) {
  if (renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0 || !Unsupported(errno)) return;
  // A second name never replaces; a folder has no second name, and is moved
  // back only where nothing is.
  if (link(aside.c_str(), name.c_str()) == 0) {
    unlink(aside.c_str());
  } else if (errno != EEXIST && !IdentityOf(name)) {
    rename(aside.c_str(), name.c_str());
  }
}

// Deletes `name` if it is the file `id`, never a file put in its place: the name
// is moved aside first and what moved is checked through a descriptor; anything
// else goes back. Where the file system cannot move without replacing, the
// move is a plain rename to a fresh name that nothing has. The name aside is
// one of the track's temporary names, so that a kill meanwhile leaves nothing
// the next start does not clean.
void DeleteIfStill(const std::string& name, Identity id, const std::string& track) {
  std::string aside = FreshName(TempPrefix(track), [&](const std::string& t) {
    return renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0;
  });
  if (aside.empty() && Unsupported(errno)) {
    aside = FreshName(TempPrefix(track), [&](const std::string& t) {
      struct stat st {};
      if (lstat(t.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
      }
      return errno == ENOENT && rename(name.c_str(), t.c_str()) == 0;
    });
  }
  if (aside.empty()) return;
  const int fd = open(aside.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  const bool ours = fd >= 0 && fstat(fd, &st) == 0 && Identity{st.st_dev, st.st_ino} == id;
  if (fd >= 0) close(fd);
  if (ours) unlink(aside.c_str());
  else PutBack(aside, name);
}

// Removes what a killed run left under our temporary names: a partial track,
// or a complete one that had not yet lost its temporary name. Only a regular
// file of this user goes, with no other name but, at most, `name` itself,
// only when no running game holds it (each run locks its own while it lives),
// and only when its bytes are the track's first.
// Gives the file whose temporary name went while `name` stays, if there is one.
std::optional<Identity> CleanAbandoned(const std::string& name, std::span<const std::uint8_t> bytes,
                                       const ReadSoFar& progress) {
  DIR* folder = opendir(".");
  if (!folder) return std::nullopt;  // the write that follows gives the reason
  std::vector<std::string> found;
  while (const dirent* e = readdir(folder)) {
    if (IsTempName(TempPrefix(name), e->d_name)) found.emplace_back(e->d_name);
  }
  closedir(folder);
  const std::optional<Identity> track = IdentityOf(name);
  std::optional<Identity> unpaired;
  for (const std::string& temp : found) {
    const UniqueFd fd(open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) continue;
    struct stat st {};
    const bool regular = fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    const Identity id{st.st_dev, st.st_ino};
    const bool alone = st.st_nlink == 1 || (st.st_nlink == 2 && track == id);
    // A name like ours proves nothing (a user's "Intro.mp3.corvane-backup"):
    // what goes must hold the track's first bytes and nothing else.
    if (regular && alone && flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && IsPrefixOf(fd.get(), bytes, progress)) {
      DeleteIfStill(temp, id, name);
      if (track == id) unpaired = id;
    }
  }
  return unpaired;
}

}  // namespace

WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& meanwhile, const ReadSoFar& progress) {
  const std::optional<Identity> unpaired = CleanAbandoned(name, bytes, progress);
  std::optional<Leftover> leftover = CheckWhatIsThere(name, bytes, unpaired, progress);
  constexpr const char* kAppeared = "a file of that name appeared meanwhile; it was left alone";
  if (leftover) {
    // Byte for byte our track: taken over as it is, through the descriptor that
    // checked it, so there is no second copy for a kill to strand.
    if (meanwhile) meanwhile();
    const std::optional<Identity> now = IdentityOf(name);
    if (now == leftover->id) return WrittenFile(name, std::move(leftover->fd));
    if (now) Fail(name, kAppeared);
    // The leftover went meanwhile: write ours as if nothing had been there.
  }

  // The track is written to a file without a name, which a kill while writing
  // leaves nowhere; where the file system has no such files, to a temporary
  // name that the next start cleans if this run dies before placing it. It
  // is locked so that no other start takes it for abandoned meanwhile. Either
  // is created with mode 0666 less the user's umask.
  std::string temp;
  UniqueFd fd(open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (!fd.valid() && (Unsupported(errno) || errno == EISDIR)) {
    temp = FreshName(TempPrefix(name), [&](const std::string& t) {
      fd = UniqueFd(open(t.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666));
      return fd.valid();
    });
    if (fd.valid()) flock(fd.get(), LOCK_EX | LOCK_NB);
  }
  if (!fd.valid()) Fail(name, std::strerror(errno));
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) Fail(name, std::strerror(errno));
  const Identity ours{st.st_dev, st.st_ino};
  auto fail = [&](const std::string& why) {
    if (!temp.empty()) DeleteIfStill(temp, ours, name);
    Fail(name, why);
  };
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(kStretch, bytes.size() - at);
    if (const int error = WriteAll(fd.get(), {reinterpret_cast<const char*>(bytes.data() + at), n})) {
      fail(std::strerror(error));
    }
    at += n;
    if (progress) progress(at);
  }
  if (meanwhile) meanwhile();

  // Placed only where nothing is: a link or a rename that never replaces.
  if (temp.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      fail(errno == EEXIST ? kAppeared : std::strerror(errno));
    }
    return WrittenFile(name, std::move(fd));
  }
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
    return WrittenFile(name, std::move(fd));
  }
  if (!Unsupported(errno)) fail(errno == EEXIST ? kAppeared : std::strerror(errno));
  // Without renameat2's flags: a second name, then the temporary one goes. A
  // kill between the two leaves both names on one file, which the next start
  // tells apart from the user's and cleans.
  if (link(temp.c_str(), name.c_str()) != 0) fail(errno == EEXIST ? kAppeared : std::strerror(errno));
  DeleteIfStill(temp, ours, name);
  return WrittenFile(name, std::move(fd));
}

bool WrittenFile::Is(const std::string& name) const {
  struct stat ours {};
  if (!fd_.valid() || fstat(fd_.get(), &ours) != 0) return false;
  return IdentityOf(name) == Identity{ours.st_dev, ours.st_ino};
}

bool WrittenFile::StillOurs() const { return Is(name_); }

void DeleteWrittenFile(const WrittenFile& file) {
  struct stat ours {};
  if (file.fd() >= 0 && fstat(file.fd(), &ours) == 0)
    DeleteIfStill(file.name(), Identity{ours.st_dev, ours.st_ino}, file.name());
}

}  // namespace corvane
