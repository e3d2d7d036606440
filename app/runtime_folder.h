// The folder for the music file when the game is started from the desktop menu.
#pragma once

namespace corvane {

// Started from the desktop menu the working folder is the home folder, no place
// for a file that lives only while the game runs. This moves into a folder of
// the game's own under $XDG_RUNTIME_DIR (private to the user, emptied at logout);
// when there is none fit for it, the game says why and stays where it is.
void EnterRuntimeFolder();

}  // namespace corvane
