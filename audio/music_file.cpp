/*
 * Puts bytes on disk under a name without overwriting foreign content, and later removes only that
 * same file. Writing checks what holds the name, fills a temporary file beside it and renames that
 * into place. The open descriptor then passes to the returned object, whose inode comparison
 * decides whether deletion may go ahead. Failures before that point close and unlink the temporary
 * file, then throw.
 */
#include "audio/music_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

bool SameContents(const std::string& name, std::span<const std::uint8_t> bytes) {
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<std::uint8_t> buf(1 << 16);
  std::size_t at = 0;
  bool same = true;
  for (;;) {
    const ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0) {
      same = false;
      break;
    }
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    // The size test comes first, so memcmp never reads past the end of `bytes`; a longer file
    // fails here.
    if (at + got > bytes.size() || std::memcmp(buf.data(), bytes.data() + at, got) != 0) {
      same = false;
      break;
    }
    at += got;
  }
  close(fd);
  // A file that is only a leading part of `bytes` matches every chunk, so the total must agree
  // too.
  return same && at == bytes.size();
}

}  // namespace

WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  struct stat st {};
  bool replace = false;
  if (lstat(name.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) Fail(name, "a symbolic link of that name is in the way; it was left alone");
    if (!S_ISREG(st.st_mode)) Fail(name, "something that is not a file is in the way; it was left alone");
    if (!SameContents(name, bytes)) {
      Fail(name, "a different file of that name is in the way; it was left alone");
    }
    replace = true;  // our own track, left by a run that did not get to clean up
  }

  std::string temp = name + ".XXXXXX";
  const int fd = mkstemp(temp.data());  // O_EXCL: never opens through a link
  if (fd < 0) Fail(name, std::strerror(errno));
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a full disk is reported instead. The code is
      // saved before close and unlink can change errno.
      const int err = n < 0 ? errno : ENOSPC;
      close(fd);
      unlink(temp.c_str());
      Fail(name, std::strerror(err));
    }
    at += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file readable by its owner alone.
  fchmod(fd, 0644);
  // Replace only the identical leftover; never something that appeared meanwhile.
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), flags) != 0) {
    const int err = errno;
    close(fd);
    unlink(temp.c_str());
    Fail(name, err == EEXIST ? "a file of that name appeared meanwhile; it was left alone"
                             : std::strerror(err));
  }
  return WrittenFile(name, fd);
}

WrittenFile::~WrittenFile() {
  if (fd_ >= 0) close(fd_);
}

// Device and inode together identify a file, so a different file put under the same name compares
// unequal. A moved-from object holds -1 and answers false.
bool WrittenFile::StillOurs() const {
  struct stat there {}, ours {};
  if (fd_ < 0 || lstat(name_.c_str(), &there) != 0 || fstat(fd_, &ours) != 0) return false;
  return there.st_dev == ours.st_dev && there.st_ino == ours.st_ino;
}

void DeleteWrittenFile(const WrittenFile& file) {
  if (file.StillOurs()) unlink(file.name().c_str());
}

}  // namespace corvane
