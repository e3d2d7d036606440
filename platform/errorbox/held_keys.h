// Keys that were already down when a window opened. X11 sends a window that
// gains the focus a fresh key-down for a key held since before it showed (the
// server's auto-repeat, which SDL cannot tell from a new press), so a box that
// closes on Return would close unseen when the player was still holding the
// Return that started the game. This asks the display which keys are down.
#pragma once

#include <SDL.h>

#include <set>
#include <span>

namespace corvane {

class HeldKeys {
 public:
  // Notes which of `keys` are down now, as the display sees them.
  HeldKeys(SDL_Window* window, std::span<const SDL_Keycode> keys);

  // Whether `key` has been held since the window opened, unreleased.
  bool Held(SDL_Keycode key) const { return held_.count(key) != 0; }
  bool Any() const { return !held_.empty(); }
  // Asks the display again and forgets the keys that are up by now: SDL sends
  // no key-up for a key it never saw go down.
  void Refresh();

 private:
  SDL_Window* window_;
  std::set<SDL_Keycode> held_;
};

}  // namespace corvane
