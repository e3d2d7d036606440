// The folder the game keeps its music file in when started from the desktop's menu.
#pragma once

#include <string_view>

namespace corvane {

// The folder as the player would write it ("$XDG_RUNTIME_DIR/corvane"), for --help.
std::string_view RuntimeFolderShown();

// Moves into the game's own per-user folder for files that live only while it
// runs; when that fails, says why on standard error and stays where it is.
void EnterRuntimeFolder();

}  // namespace corvane
