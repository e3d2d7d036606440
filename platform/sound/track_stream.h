// What the music decoder reads: a few bytes of our own in front of a track file,
// read through a descriptor we hold, with nothing copied.
#pragma once

#include <cstdint>
#include <span>

struct SDL_RWops;

namespace corvane {

// A read-only stream over `front`, then the first `length` bytes of the open
// file `fd`, read at the stream's own position, never the descriptor's. It takes a
// descriptor of its own (a duplicate of `fd`), closed with the stream. The
// file must hold exactly `length` bytes: a file that has grown or shrunk since
// it was written is not the track, and is refused. Returns nullptr with SDL's
// error set when it cannot be made; SDL_RWclose frees it.
SDL_RWops* OpenTrackStream(std::span<const std::uint8_t> front, int fd, std::uint64_t length);

}  // namespace corvane
