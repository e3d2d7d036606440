// Windows only: an owned file handle and a write that writes everything, the
// Windows API's side of file_io.h.
#pragma once
#ifdef _WIN32

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/os/windows_text.h"

namespace corvane {

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      if (valid()) CloseHandle(h_);
      h_ = std::exchange(o.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  // Closes now: 0, or the system's error code.
  DWORD Close() { return !valid() || CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) ? 0 : GetLastError(); }

 private:
  HANDLE h_;
};

// Writes all of `bytes`: 0, or the system's error code.
inline DWORD WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, bytes.data(), chunk, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(n);
  }
  return 0;
}

}  // namespace corvane

#endif
