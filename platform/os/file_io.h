// The file calls corvane-sim makes, on POSIX and on Windows' C runtime.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/os/open_flags.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// Windows files carry no mode bits for fchmod to set; the folder's rights apply.
inline int fchmod(int, int) { return 0; }
inline int fsync(int fd) { return _commit(fd); }
#endif

namespace corvane {

// Scripts are read and traces and frames written byte for byte: no CR added
// before LF, no ^Z taken for the end.
inline void BinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// Puts `temp` in the place of `path`, replacing what is there in one step.
// Returns 0 or errno.
inline int ReplaceWith(const std::string& temp, const std::string& path) {
#ifdef _WIN32
  // The C runtime's rename refuses an existing target.
  if (MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    default: return EIO;
  }
#else
  return std::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
#endif
}

}  // namespace corvane
