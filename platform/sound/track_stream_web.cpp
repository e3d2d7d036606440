// The decoder's stream in the browser: our preamble, then the track held in
// memory (see memory_track.h), read in place.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/memory_track.h"
#include "platform/sound/track_rwops.h"
#include "platform/sound/track_stream.h"

namespace corvane {

namespace {

// NewTrackRWops fills front and body in this order. The body is a view, so the held bytes must
// outlive the stream.
struct Track {
  std::vector<std::uint8_t> front;
  std::span<const std::uint8_t> body;
  std::uint64_t pos = 0;
  std::uint64_t Size() const { return front.size() + body.size(); }
};

Track* Of(SDL_RWops* rw) { return static_cast<Track*>(rw->hidden.unknown.data1); }

Sint64 Size(SDL_RWops* rw) { return static_cast<Sint64>(Of(rw)->Size()); }

// A target past the end is accepted, and Read then returns 0; one before the start leaves pos
// unchanged.
Sint64 Seek(SDL_RWops* rw, Sint64 offset, int whence) {
  Track* t = Of(rw);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(t->pos)
                                              : static_cast<Sint64>(t->Size());
  const Sint64 to = base + offset;
  if (to < 0) return SDL_SetError("cannot seek before the start of the track");
  t->pos = static_cast<std::uint64_t>(to);
  return to;
}

size_t Read(SDL_RWops* rw, void* to, size_t size, size_t count) {
  Track* t = Of(rw);
  if (size == 0 || count == 0 || t->pos >= t->Size()) return 0;
  // Multiplied in 64 bits, since a 32-bit size_t would turn 65536 * 65536 into 0, then cut to what
  // is left of the stream.
  const std::uint64_t want = std::min<std::uint64_t>(static_cast<std::uint64_t>(size) * count, t->Size() - t->pos);
  auto* out = static_cast<std::uint8_t*>(to);
  std::uint64_t done = 0;
  // Two rounds at most, one for each part. With 100 bytes in front, pos 90 and 50 wanted, the
  // first copies 10 from front, the second 40 from the start of body.
  while (done < want) {
    const std::uint64_t at = t->pos + done;
    const std::uint8_t* from = at < t->front.size() ? t->front.data() + at : t->body.data() + (at - t->front.size());
    const std::uint64_t left = at < t->front.size() ? t->front.size() - at : t->Size() - at;
    const std::uint64_t n = std::min(left, want - done);
    std::memcpy(out + done, from, static_cast<size_t>(n));
    done += n;
  }
  t->pos += done;
  return static_cast<size_t>(done / size);
}

int Close(SDL_RWops* rw) {
  // Frees the copy of front, while the bytes behind body stay with their holder.
  delete Of(rw);
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

SDL_RWops* OpenTrackStream(std::span<const std::uint8_t> front, int fd, std::uint64_t length) {
  const std::span<const std::uint8_t> body = HeldTrack(fd);
  // HeldTrack answers an unknown number with an empty span, so a held track of no bytes is refused
  // here too.
  if (body.empty()) {
    SDL_SetError("no track is held in memory under %d", fd);
    return nullptr;
  }
  if (body.size() != length) {
    SDL_SetError("the track held is %zu bytes, not %llu", body.size(), static_cast<unsigned long long>(length));
    return nullptr;
  }
  // A failure here needs no undoing, as body owns nothing.
  return NewTrackRWops<Track>({Size, Seek, Read, Close}, front, body);
}

}  // namespace corvane
