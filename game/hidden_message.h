// The hidden message's steps inside a round: scrambled by ticks, trail and passes
// until the 42nd pass of one round reveals it for good.
#pragma once

#include "game/game_state.h"
#include "scene/scene_object.h"

namespace corvane {

void MessageTickStep(TextLabel& Label2, const GameState& state);
void MessageTrailStep(TextLabel& Label2, GameState& state);  // on every third tick
void MessagePassStep(TextLabel& Label2, GameState& state);
void MessageRevealStep(TextLabel& Label2, const GameState& state);
void MessageRoundStart(TextLabel& Label2, const GameState& state);  // restores the start text

}  // namespace corvane
