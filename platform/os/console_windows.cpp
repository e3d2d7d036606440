// Windows: the console a window program was started from. A window program
// gets no standard handles from cmd's prompt, so the C runtime's streams are
// connected to nothing; ours are pointed at the console instead.
#include "platform/os/console.h"

#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "platform/os/windows_text.h"

namespace corvane {

namespace {

// Writes a C++ stream's text to the console as UTF-16, so that it shows
// whatever the console's code page, a line at a time. Locked, as the C
// runtime's streams are: notes come from other threads too.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard hold(lock_);
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n') != std::string::npos && !Write()) return 0;
    return n;
  }

  int sync() override {
    std::lock_guard hold(lock_);
    return Write() ? 0 : -1;
  }

 private:
  bool Write() {
    // Whole characters only: a sequence cut at the end waits for its rest.
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
    std::size_t end = pending_.size(), start = end;
    while (start > 0 && end - start < 3 && (byte(start - 1) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const unsigned char lead = byte(start - 1);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (start - 1 + length > end) end = start - 1;
    }
    const std::wstring text = Wide(pending_.substr(0, end));
    pending_.erase(0, end);
    DWORD written = 0;
    return text.empty() || WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  HANDLE console_;
  std::mutex lock_;
  std::string pending_;
};

bool Missing(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h == nullptr || h == INVALID_HANDLE_VALUE;
}

}  // namespace

void JoinParentConsole() {
  // Refused when the process has a console already (Wine hands a window
  // program its parent's): that one serves as well.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
  const bool out = Missing(STD_OUTPUT_HANDLE), err = Missing(STD_ERROR_HANDLE);
  if (!out && !err) return;
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  // Never freed: the streams are flushed at exit, after static objects go.
  if (out) std::cout.rdbuf(new ConsoleBuffer(console));
  if (err) std::cerr.rdbuf(new ConsoleBuffer(console));
}

}  // namespace corvane
