// Notes on stderr for what goes wrong without stopping the game: a lost
// message, a missing icon, music whose ends cannot be seen.
#pragma once

#include <string_view>

namespace corvane {

// Writes "Corvane: " and `text` on stderr the first time this text comes; later
// times say nothing, so a fault that repeats each frame is told once. Safe from
// any thread.
void NoteOnce(std::string_view text);

}  // namespace corvane
