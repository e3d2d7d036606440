// The data resources carried inside the executable: the pictures by their
// names ("backdrop", "glide", ... "icon") and the music track "Intro".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvane {

// The named resource's bytes; throws std::runtime_error if there is none.
std::span<const std::uint8_t> Resource(std::string_view name);

// Gives the memory of a resource that has been read through back to the
// system: its pages are read again from the executable if it is used again.
// The pictures and the track are each read once at start-up, and would
// otherwise stay resident, as much again as what was made of them.
void ReleaseResource(std::span<const std::uint8_t> bytes);

}  // namespace corvane
