// Game controllers as keys. Any controller SDL knows can be plugged in or
// pulled out while the game runs. The face buttons, the shoulders and Start
// act as the space bar, held as a held space bar is (the game renews the boost
// itself); the other buttons arrive as keys of their own (their virtual key
// codes), which show the best score like any other key.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/window/form.h"

// SDL's own declaration, repeated so this header needs no SDL one.
typedef struct _SDL_GameController SDL_GameController;  // NOLINT(bugprone-reserved-identifier, modernize-use-using)
union SDL_Event;

namespace corvane {

// The virtual key code a controller button (SDL_GameControllerButton) sends.
std::uint16_t PadButtonKey(int button);

// SDL reads the pads when the loop pumps its events; the loop otherwise sleeps
// until a message or a timer, up to seconds on the start screen.
inline constexpr int kPadPollMs = 10;

class Gamepads {
 public:
  // Each button's key as it goes down (down), and the space bar let go (!down)
  // when the latest of the space buttons pressed comes up or its pad goes, as
  // a keyboard's latest key is the one held.
  using KeyHandler = std::function<void(std::uint16_t key, bool down)>;
  // Starts SDL's controller support once the loop runs, after the first frame
  // is shown (it takes tens of ms); the form runs the timers. Without
  // controller support (SDL built without it) it says so once and stays idle.
  Gamepads(TForm& owner, KeyHandler onKey);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Handles a controller event; false for any other event.
  bool Handle(const SDL_Event& e);
  int Open() const { return static_cast<int>(open_.size()); }

 private:
  struct CloseController {
    void operator()(SDL_GameController* c) const;
  };
  void Start();
  void LetGo();

  KeyHandler onKey_;
  bool started_ = false;
  std::map<std::int32_t, std::unique_ptr<SDL_GameController, CloseController>> open_;  // by instance id
  Timer start_;
  Timer poll_;                 // wakes the loop, which reads the pads, while any is plugged in
  std::int32_t heldPad_ = -1;  // the pad and button that holds the space bar, if any
  int heldButton_ = -1;
};

}  // namespace corvane
