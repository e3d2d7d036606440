#include "app/window_keys.h"

#include "game/tuning.h"

namespace corvane {

namespace {
// Virtual key codes of the window's own keys.
constexpr std::uint16_t kReturn = 13, kPause = 19, kEscape = 27, kM = 'M', kP = 'P', kF11 = 122;
}  // namespace

KeyRoute RouteKey(std::uint16_t key, bool alt, bool repeat, bool running, bool paused, bool fullscreen) {
  if (paused && key == tuning.SpaceKey) {
    // Swallowed: a boost the player did not ask for would follow the resume. A
    // held Space only repeats; it takes a fresh press to resume.
    return {.toGame = false, .action = repeat ? WindowAction::None : WindowAction::Resume};
  }
  if (repeat) return {};
  if (key == kP || key == kPause) {
    if (paused) return {.action = WindowAction::Resume};
    return {.action = running ? WindowAction::Pause : WindowAction::None};
  }
  if (key == kM) return {.action = WindowAction::ToggleMute};
  if (key == kF11 || (alt && key == kReturn)) return {.action = WindowAction::ToggleFullscreen};
  // The way out a player tries first; in the window it is any other key.
  if (key == kEscape && fullscreen) return {.action = WindowAction::ToggleFullscreen};
  return {};
}

}  // namespace corvane
