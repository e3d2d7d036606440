#include "platform/errorbox/held_keys.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/keysym.h>
#endif

#include <vector>

namespace corvane {

namespace {

// The keys of `keys` that are physically down now. X11 answers from the
// server; elsewhere SDL's own view has to do (on Wayland a key held when a
// window gains the focus sends no press, so SDL's view is enough there).
std::set<SDL_Keycode> DownNow([[maybe_unused]] SDL_Window* window, const std::set<SDL_Keycode>& keys) {
  std::set<SDL_Keycode> down;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    char map[32] = {};
    XQueryKeymap(info.info.x11.display, map);
    // The X key symbols of the SDL keys a box may listen to.
    constexpr struct {
      SDL_Keycode key;
      KeySym sym;
    } kSymbols[] = {
        {SDLK_RETURN, XK_Return}, {SDLK_KP_ENTER, XK_KP_Enter}, {SDLK_ESCAPE, XK_Escape}, {SDLK_SPACE, XK_space}};
    for (const auto& [key, sym] : kSymbols) {
      if (keys.count(key) == 0) continue;
      const KeyCode code = XKeysymToKeycode(info.info.x11.display, sym);
      if (code != 0 && (map[code / 8] & (1 << (code % 8))) != 0) down.insert(key);
    }
    return down;
  }
#endif
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (SDL_Keycode key : keys) {
    if (state[SDL_GetScancodeFromKey(key)]) down.insert(key);
  }
  return down;
}

}  // namespace

HeldKeys::HeldKeys(SDL_Window* window, std::span<const SDL_Keycode> keys)
    : window_(window), held_(DownNow(window, std::set<SDL_Keycode>(keys.begin(), keys.end()))) {}

void HeldKeys::Refresh() {
  if (!held_.empty()) held_ = DownNow(window_, held_);
}

}  // namespace corvane
