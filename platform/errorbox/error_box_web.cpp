// The error box in the browser: the page has one canvas, the game's, so the
// message goes to the page, which shows it beneath the game. The game carries
// on at once, as after a dismissed box.
#include <emscripten.h>

#include "platform/errorbox/error_box.h"

namespace {
// clang-format off
EM_JS(void, ShowOnPage, (const char* title, const char* message), {
  if (typeof Module.showError === 'function') Module.showError(UTF8ToString(title), UTF8ToString(message));
});
// clang-format on
}  // namespace

namespace corvane {

void ShowErrorBox(const std::string& title, const std::string& message, SDL_Window*) {
  ShowOnPage(title.c_str(), message.c_str());
}

}  // namespace corvane
