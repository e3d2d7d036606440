// The browser's build keeps the music track in memory: a page's file system is
// one nobody sees, so a file there would help nobody. The "descriptor" of the
// written file names the bytes held here.
#pragma once

#include <cstdint>
#include <span>

namespace corvane {

// Holds `bytes` (which must outlive the hold) and returns the number naming them.
int HoldTrack(std::span<const std::uint8_t> bytes);
// The bytes held under `fd`; empty when none are.
std::span<const std::uint8_t> HeldTrack(int fd);
void DropTrack(int fd);

}  // namespace corvane
