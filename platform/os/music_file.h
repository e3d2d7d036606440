// Writing the music track out next to the player, without harming what is there.
// The interface is the system's business: music_file_linux.cpp does it with the
// Linux calls (unnamed files, atomic exchange), and another system's version
// sits beside it behind the same declarations.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "platform/os/file_io.h"

namespace corvane {

// A file this run wrote. It stays open for as long as this lives, so its inode
// cannot be reused by another file and only this file is ever deleted.
class WrittenFile {
 public:
  WrittenFile(std::string name, UniqueFd fd) : name_(std::move(name)), fd_(std::move(fd)) {}
  WrittenFile(WrittenFile&&) = default;
  WrittenFile& operator=(WrittenFile&&) = delete;

  const std::string& name() const { return name_; }
  // Open for reading, so the player reads what was written through it.
  int fd() const { return fd_.get(); }
  // The descriptor, for the caller to close; this keeps none.
  int Release() { return fd_.release(); }
  // Whether `name` in the working directory is still this file.
  bool StillOurs() const;
  // Whether `name` in the working directory is this file.
  bool Is(const std::string& name) const;

 private:
  std::string name_;
  UniqueFd fd_;
};

// Writes `bytes` to `name` in the working directory, never following a symbolic
// link, with mode 0666 less the user's umask. The file gets its name only once
// it is complete; a kill while writing leaves nothing behind, or, on a file
// system without unnamed files, a temporary file that the next call removes
// (only such files of ours: regular, this user's, with no other name but
// `name`, not held by a running game). An identical file left by an earlier
// run (a regular file of this user with no other name) is taken over as it
// is; anything else of that name (a link, a folder, a FIFO, a file with other
// contents), including anything put there while this runs, is the user's and
// is left alone. Throws std::runtime_error naming the full path and the
// reason. `meanwhile` runs between the check of what is there and the placing
// of the new file or the taking of the old (tests put files there). `progress` is
// told, a stretch at a time, how many of `bytes` from the first have been read
// so far (written out, or compared with a file that is there), so that a caller
// whose bytes are a mapped file can give those pages back as it goes.
WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& meanwhile = {},
                           const std::function<void(std::size_t)>& progress = {});

// Deletes the file if it is still the one this run wrote, never a file put in
// its place, however late; failures are ignored.
void DeleteWrittenFile(const WrittenFile& file);

}  // namespace corvane
