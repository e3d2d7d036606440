// The browser's build keeps the music track in memory: a page's file system is
// one nobody sees, so a file there would help nobody. The descriptor of the
// "written" file names the bytes held (music_file_web.cpp); the decoder's
// stream reads them (track_stream_web.cpp).
#pragma once

#include <cstdint>
#include <span>

namespace corvane {

// The bytes held under the written file's descriptor `fd`; empty when none are.
std::span<const std::uint8_t> HeldTrack(int fd);

}  // namespace corvane
