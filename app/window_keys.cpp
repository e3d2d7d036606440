#include "app/window_keys.h"

#include "game/tuning.h"
#include "keys/key_codes.h"

namespace corvane {

KeyRoute RouteKey(std::uint16_t key, bool alt, bool repeat, bool running, bool paused) {
  if (paused && key == tuning.SpaceKey) {
    // Swallowed: a boost the player did not ask for would follow the resume. A
    // held Space only repeats; it takes a fresh press to resume.
    return {.toGame = false, .action = repeat ? WindowAction::None : WindowAction::Resume};
  }
  if (repeat) return {};
  if (key == vk::kP || key == vk::kPause) {
    if (paused) return {.action = WindowAction::Resume};
    return {.action = running ? WindowAction::Pause : WindowAction::None};
  }
  if (key == vk::kM) return {.action = WindowAction::ToggleMute};
  if (key == vk::kF11 || (alt && key == vk::kReturn)) return {.action = WindowAction::ToggleFullscreen};
  return {};
}

}  // namespace corvane
