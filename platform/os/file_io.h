// The file helpers every part of the platform layer shares, on Linux and on
// Windows' C runtime: an owned descriptor, a write that writes everything,
// fresh temporary names. (Windows' own handles have theirs in windows_text.h.)
#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "platform/os/open_flags.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace corvane {

// A file descriptor, closed when its owner goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
      Close();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~UniqueFd() { Close(); }

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  // Closes now: 0, or errno (a write the kernel could not finish shows here).
  int Close() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

// Writes all of `bytes`, through interruptions and short writes: 0, or errno.
int WriteAll(int fd, std::string_view bytes);

// Scripts are read and traces and frames written byte for byte: no CR added
// before LF, no ^Z taken for the end.
void BinaryStandardStreams();

// Our temporary names: a prefix of the caller's and six letters or digits.
std::string TempName(std::string_view prefix);
bool IsTempName(std::string_view prefix, std::string_view name);

// Offers fresh temporary names to `take` until it takes one (returns true) or
// fails with anything but EEXIST. Returns the name taken, or "" with errno set.
template <typename Take>
std::string FreshName(std::string_view prefix, Take take) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName(prefix);
    if (take(name)) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace corvane
