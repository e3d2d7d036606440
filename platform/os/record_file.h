// A file that only grows, for a recording: created new, never over a file that
// is there, and always ending after the last piece that was written whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/file_io.h"

namespace corvane {

class RecordFile {
 public:
  // Creates `path`, which must not exist. Throws std::system_error with the
  // reason (std::errc::file_exists when something is in the way).
  explicit RecordFile(const std::string& path);

  // Appends `bytes` whole, or returns the error (errno) and cuts the file back
  // to its length before, so that a half-written line is never left behind.
  int Append(std::string_view bytes);
  // Whether the file has lost its last name (deleted while written): what is
  // appended then is lost when the game ends.
  bool Unnamed() const;
  // Removes `path` if it still names this file (never a file put in its
  // place meanwhile): 0, or errno (EEXIST: another file has that name now).
  // Nothing is appended after.
  int Remove(const std::string& path);

  // The descriptor, for the caller to close; this keeps none.
  int Release() { return fd_.release(); }

 private:
  UniqueFd fd_;
  long long size_ = 0;
};

}  // namespace corvane
