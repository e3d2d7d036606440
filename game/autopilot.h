// A player for the simulator and the window's --autopilot: before each tick it
// decides whether to press space, from the scene and the game state alone.
#pragma once

#include "game/game_state.h"
#include "scene/scene.h"

namespace corvane {

// True to press space before the next tick. `running` is whether the tick timer is on.
bool AutopilotWantsSpace(const Scene& scene, const GameState& state, bool running);

}  // namespace corvane
