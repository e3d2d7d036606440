/*
 * Moves stream bytes to and from a descriptor a chunk at a time: overflow and sync both empty the
 * buffer through Drain, underflow refills it with one read, and failures leave as exceptions.
 */
#include "platform/os/fd_streams.h"

#include <csignal>

#include "platform/os/open_flags.h"

namespace corvane {

UniqueFd OpenToRead(const std::string& path) { return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_BINARY)); }

void TellBrokenPipeAsError() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

WriteBuffer::int_type WriteBuffer::overflow(int_type c) {
  // Drain leaves the buffer empty, so c always has room at its start.
  Drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int WriteBuffer::sync() {
  Drain();
  return 0;
}

void WriteBuffer::Drain() {
  if (const int error = WriteAll(fd_, {pbase(), static_cast<std::size_t>(pptr() - pbase())})) throw Failed{error};
  setp(chunk_, chunk_ + sizeof chunk_);
}

ReadBuffer::int_type ReadBuffer::underflow() {
  decltype(::read(fd_, chunk_, sizeof chunk_)) n;
  do n = ::read(fd_, chunk_, sizeof chunk_);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    error_ = errno;
    // The stream marks itself bad, so a half-read last line is not run.
    throw error_;
  }
  if (n == 0) return traits_type::eof();
  setg(chunk_, chunk_, chunk_ + n);
  // Through to_int_type a byte 0xFF comes back as 255, not as the -1 that means end of input.
  return traits_type::to_int_type(chunk_[0]);
}

}  // namespace corvane
