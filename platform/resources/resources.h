// The data resources carried inside the executable: the pictures by their
// names ("backdrop", "glide", ... "icon") and the music track "Intro". The
// library comes in two builds: corvane_resources with the track, for the game,
// and corvane_pictures without it, for the programs that never play it
// (corvane-sim, 4 MB smaller). The painter uses whichever its program links.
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

// The same for every resource. A read of one brings its neighbours' nearest
// pages in too (the kernel maps a few pages around each one read), which the
// release of that one alone leaves behind.
void ReleaseResources();

}  // namespace corvane
