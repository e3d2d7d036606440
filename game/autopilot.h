// A player for the simulator and the window's --autopilot: before each tick it
// decides whether to press space, from the scene and the game state alone.
#pragma once

#include <cstdint>
#include <memory>

#include "game/game_state.h"
#include "game/tuning.h"
#include "scene/scene.h"

namespace corvane {

class Autopilot {
 public:
  Autopilot();
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // True to press space before the next tick. `running` is whether the tick timer is on.
  // The answer depends only on its arguments; what it keeps between calls only saves work.
  bool WantsSpace(const Scene& scene, const GameState& state, bool running);

  // What the window and the simulator both run before a tick: decide, then press
  // space through their own key handler, the way a player's key arrives.
  template <class KeyDown>
  void BeforeTick(const Scene& scene, const GameState& state, bool running, KeyDown&& keyDown) {
    if (WantsSpace(scene, state, running)) keyDown(static_cast<std::uint16_t>(tuning.SpaceKey));
  }

 private:
  class Search;
  std::unique_ptr<Search> search_;  // made at the first search, then reused by every decision
};

}  // namespace corvane
