// Writing the music track out next to the player, without harming what is there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <utility>

namespace corvane {

// A file this run wrote. It stays open for as long as this lives, so its inode
// cannot be reused by another file and only this file is ever deleted.
class WrittenFile {
 public:
  WrittenFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
  WrittenFile(WrittenFile&& o) noexcept : name_(std::move(o.name_)), fd_(std::exchange(o.fd_, -1)) {}
  WrittenFile& operator=(WrittenFile&&) = delete;
  ~WrittenFile();

  const std::string& name() const { return name_; }
  // Whether `name` in the working directory is still this file.
  bool StillOurs() const;

 private:
  std::string name_;
  int fd_;
};

// Writes `bytes` to `name` in the working directory through a temporary file
// renamed into place, never following a symbolic link. An identical file left
// by an earlier run is replaced; anything else of that name (a link, a folder,
// a file with other contents) is the user's and is left alone. Throws
// std::runtime_error naming the full path and the reason.
WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes);

// Deletes the file if it is still the one this run wrote; failures are ignored.
void DeleteWrittenFile(const WrittenFile& file);

}  // namespace corvane
