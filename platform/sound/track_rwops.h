// The SDL stream both systems' track streams hand the decoder: SDL's own
// RWops, read-only, around a track object that its close call frees.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace corvane {

struct TrackCalls {
  Sint64 (*size)(SDL_RWops*);
  Sint64 (*seek)(SDL_RWops*, Sint64 offset, int whence);
  std::size_t (*read)(SDL_RWops*, void* to, std::size_t size, std::size_t count);
  int (*close)(SDL_RWops*);  // frees the track and the RWops
};

// A new Track{{front}, rest...} and the RWops over it, which then owns it;
// nullptr with SDL's error set when there is no memory for either.
template <class Track, class... Rest>
SDL_RWops* NewTrackRWops(const TrackCalls& calls, std::span<const std::uint8_t> front, Rest... rest) {
  std::unique_ptr<Track> track;
  try {
    track.reset(new Track{{front.begin(), front.end()}, rest...});
  } catch (const std::bad_alloc&) {
  }
  SDL_RWops* rw = track ? SDL_AllocRW() : nullptr;
  if (!rw) {
    SDL_OutOfMemory();
    return nullptr;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = calls.size;
  rw->seek = calls.seek;
  rw->read = calls.read;
  rw->write = [](SDL_RWops*, const void*, std::size_t, std::size_t) -> std::size_t {
    SDL_SetError("the track is read-only");
    return 0;
  };
  rw->close = calls.close;
  rw->hidden.unknown.data1 = track.release();
  return rw;
}

}  // namespace corvane
