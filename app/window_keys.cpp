#include "app/window_keys.h"

#include "game/tuning.h"
#include "keys/key_codes.h"

namespace corvane {

KeyRoute RouteKey(std::uint16_t key, bool alt, bool repeat, bool running, bool paused, bool fullscreen) {
  // The desktop's repeats of a held Space are dropped: the window renews the
  // boost itself while a round runs, on the tick's schedule whatever the
  // desktop's repeat delay and rate, and anywhere else a repeat would start a
  // round, or end a crash's screen before it was seen, or resume a pause.
  if (repeat && key == tuning.SpaceKey) return {.toGame = false};
  if (paused && key == tuning.SpaceKey) {
    // Swallowed: a boost the player did not ask for would follow the resume.
    return {.toGame = false, .action = WindowAction::Resume};
  }
  if (repeat) return {};
  if (key == vk::kP || key == vk::kPause) {
    if (paused) return {.action = WindowAction::Resume};
    return {.action = running ? WindowAction::Pause : WindowAction::None};
  }
  if (key == vk::kM) return {.action = WindowAction::ToggleMute};
  if (key == vk::kF11 || (alt && key == vk::kReturn)) return {.action = WindowAction::ToggleFullscreen};
  // The way out a player tries first; in the window it is any other key.
  if (key == vk::kEscape && fullscreen) return {.action = WindowAction::ToggleFullscreen};
  return {};
}

}  // namespace corvane
