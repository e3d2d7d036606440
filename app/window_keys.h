// The keys that work the window as well as reaching the game: P and Pause
// pause and resume a round, M mutes the music, F11 and Alt+Enter switch
// fullscreen, Esc leaves it. Every key still reaches the game (and shows the best score),
// except Space while paused (it resumes, and does not boost) and the desktop's
// repeats of Space (a held Space is the window's to renew).
#pragma once

#include <cstdint>

namespace corvane {

enum class WindowAction { None, Pause, Resume, ToggleMute, ToggleFullscreen };

struct KeyRoute {
  bool toGame = true;
  WindowAction action = WindowAction::None;
  bool operator==(const KeyRoute&) const = default;
};

// What a key-down does, given whether a round runs (its timer on), whether
// it is paused and whether the window is fullscreen. Auto-repeats never toggle
// anything: holding P must not flicker.
KeyRoute RouteKey(std::uint16_t key, bool alt, bool repeat, bool running, bool paused, bool fullscreen);

}  // namespace corvane
