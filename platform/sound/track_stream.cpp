/*
 * Each stream is one Track object that SDL's callbacks find again through the RWops.
 * OpenTrackStream vets the descriptor, duplicates it and passes the Track to NewTrackRWops; from
 * then on TrackSize, TrackSeek and TrackRead work on that Track until TrackClose frees it. The
 * read position lives in the Track, and file reads name their offset explicitly, because a
 * duplicated descriptor shares its file position with the original. What differs between Windows
 * and POSIX is kept in ReadAt, Readable, Duplicate and StatOf.
 */
#include "platform/sound/track_stream.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/os/close_deadline.h"
#include "platform/sound/track_rwops.h"

namespace corvane {

namespace {

// NewTrackRWops fills this by position, so the order front, fd, length must match the arguments
// OpenTrackStream passes.
struct Track {
  std::vector<std::uint8_t> front;
  int fd;
  std::uint64_t length;  // of the file's part; the stream is front, then that
  // Counted from the first byte of front, not of the file. A seek may leave it beyond the end,
  // where reads give 0.
  std::uint64_t pos = 0;
};

#ifdef _WIN32
// Windows' C runtime has no pread: ReadFile at an explicit offset reads the
// same way, whatever the handle's own position.
long long ReadAt(int fd, void* to, std::size_t n, std::uint64_t at) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  // The 64-bit offset goes in as two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB; TrackRead loops for the
  // rest.
  if (!ReadFile(h, to, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got, &where)) {
    // With an explicit offset, reading at the end is an error here; it becomes 0, as pread would
    // return.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
  }
  return got;
}

// Whether the descriptor can be read at all: a read of nothing is still
// refused on a handle opened for writing only.
bool Readable(int fd) {
  char none;
  return ReadAt(fd, &none, 0, 0) >= 0;
}

// A descriptor of our own on the same file, not inherited by child processes.
int Duplicate(int fd) {
  HANDLE copy = nullptr;
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    errno = EBADF;
    return -1;
  }
  const int own = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_RDONLY | _O_BINARY);
  // On success the new descriptor owns the handle, so it is closed here only on failure.
  if (own < 0) CloseHandle(copy);
  return own;
}

using FileStat = struct _stat64;
int StatOf(int fd, FileStat* st) { return _fstat64(fd, st); }
#else
long long ReadAt(int fd, void* to, std::size_t n, std::uint64_t at) {
  return pread(fd, to, std::min<std::size_t>(n, SSIZE_MAX), static_cast<off_t>(at));
}
bool Readable(int fd) { return (fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY; }
int Duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }
using FileStat = struct stat;
int StatOf(int fd, FileStat* st) { return fstat(fd, st); }
#endif

Track& TrackOf(SDL_RWops* rw) { return *static_cast<Track*>(rw->hidden.unknown.data1); }

Sint64 TrackSize(SDL_RWops* rw) {
  const Track& t = TrackOf(rw);
  return static_cast<Sint64>(t.front.size() + t.length);
}

Sint64 TrackSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  Track& t = TrackOf(rw);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(t.pos)
                      : whence == RW_SEEK_END ? TrackSize(rw)
                                              : -1;
  if (base < 0) return SDL_SetError("unknown seek origin %d", whence);
  // Checked before the sum is stored: base is never negative, so a negative offset cannot
  // overflow, and a positive one is compared with the room left. From base 10, -10 gives 0 and -11
  // is refused.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base)) {
    return SDL_SetError("seek outside the track");
  }
  t.pos = static_cast<std::uint64_t>(base + offset);
  return static_cast<Sint64>(t.pos);
}

std::size_t TrackRead(SDL_RWops* rw, void* ptr, std::size_t size, std::size_t maxnum) {
  Track& t = TrackOf(rw);
  if (size == 0 || maxnum == 0) return 0;
  // Keeps size * maxnum from wrapping round to a small number.
  maxnum = std::min(maxnum, SIZE_MAX / size);
  auto* to = static_cast<std::uint8_t*>(ptr);
  std::size_t want = size * maxnum, got = 0;
  // A read may straddle the seam: with 100 bytes in front, pos 90 and 50 wanted, 10 come from
  // front and the loop below takes 40 from file offset 0.
  if (t.pos < t.front.size()) {
    const std::size_t n = std::min<std::size_t>(want, t.front.size() - t.pos);
    std::memcpy(to, t.front.data() + t.pos, n);
    got = n;
    t.pos += n;
  }
  // Never past the track's end, even when the file has grown since.
  const std::uint64_t end = t.front.size() + t.length;
  while (got < want && t.pos < end) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(want - got, end - t.pos));
    const long long r = ReadAt(t.fd, to + got, n, t.pos - t.front.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // Bytes read before the error are still returned.
      SDL_SetError("cannot read the track: %s", std::strerror(errno));
      break;
    }
    if (r == 0) break;  // cut short since it was written: the track ends there
    got += static_cast<std::size_t>(r);
    t.pos += static_cast<std::uint64_t>(r);
  }
  return got / size;
}

int TrackClose(SDL_RWops* rw) {
  Track* t = &TrackOf(rw);
  // The descriptor is taken from the Track, so this must come before the delete.
  CloseAtTheEnd(t->fd);  // its last close may wait on the file system
  delete t;
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

SDL_RWops* OpenTrackStream(std::span<const std::uint8_t> front, int fd, std::uint64_t length) {
  FileStat st{};
  if (StatOf(fd, &st) != 0) {
    SDL_SetError("%s", std::strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    SDL_SetError("not a file");
    return nullptr;
  }
  if (static_cast<std::uint64_t>(st.st_size) != length) {
    SDL_SetError("it is no longer the track that was written (%lld bytes, not %llu)",
                 static_cast<long long>(st.st_size), static_cast<unsigned long long>(length));
    return nullptr;
  }
  if (!Readable(fd)) {
    SDL_SetError("it was opened for writing only");
    return nullptr;
  }
  // Keeps front plus file within Sint64, which TrackSize and the end computed in TrackRead rely
  // on.
  if (length > static_cast<std::uint64_t>(INT64_MAX) - front.size()) {
    SDL_SetError("too large");
    return nullptr;
  }
  // Made after the checks, so their early returns have nothing to release.
  const int own = Duplicate(fd);
  if (own < 0) {
    SDL_SetError("%s", std::strerror(errno));
    return nullptr;
  }
  SDL_RWops* rw = NewTrackRWops<Track>({TrackSize, TrackSeek, TrackRead, TrackClose}, front, own, length);
  // NewTrackRWops does not run the close call when it fails, so the duplicate is still ours to
  // close; afterwards TrackClose does it.
  if (!rw) close(own);
  return rw;
}

}  // namespace corvane
