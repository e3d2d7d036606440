// Notes on stderr for what goes wrong without stopping the game: a lost
// message, a missing icon, music whose ends cannot be seen.
#pragma once

#include <iosfwd>
#include <string_view>

namespace corvane {

// Starts a line on standard error with the program's name: "corvane: ".
std::ostream& ErrorLine();

// Writes ErrorLine() and `text` the first time this text comes; later times
// say nothing, so a fault that repeats each frame is told once. Safe from any
// thread.
void NoteOnce(std::string_view text);

}  // namespace corvane
