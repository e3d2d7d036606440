// Our own error box, for desktops where SDL's cannot show (an X server without
// core fonts, Wayland without zenity): a small modal window with the error
// mark, the message wrapped in the label font, and an OK button.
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
