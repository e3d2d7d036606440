// Our own error box, used on X11 and Wayland (SDL's forks a child there, needs
// the X server's core fonts or zenity, and does not wrap): a small modal
// window drawn in the game's process, with the error mark, the message
// wrapped in the label font, and an OK button. Windows shows the system's.
#pragma once

#include <string>

struct SDL_Window;

namespace corvane {

// Shows the box centred over `owner` (over the screen when null) and returns
// once it is dismissed: Return, Space, Escape, its close button, a click on OK,
// or a close signal. Until then the program's work waits, as with SDL's box.
// Throws std::runtime_error when the box cannot be shown.
void ShowErrorBox(const std::string& title, const std::string& message, SDL_Window* owner);

}  // namespace corvane
