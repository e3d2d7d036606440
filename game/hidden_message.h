// The hidden message's steps inside a round: scrambled by ticks, trail and passes
// until the 42nd pass of one round reveals it for good.
#pragma once

#include "game/game_state.h"
#include "scene/scene_object.h"

namespace corvane {

void MessageTickStep(TextLabel& messageLabel, const GameState& state);
void MessageTrailStep(TextLabel& messageLabel, GameState& state);  // on every third tick
void MessagePassStep(TextLabel& messageLabel, GameState& state);
void MessageRevealStep(TextLabel& messageLabel, const GameState& state);
void MessageRoundStart(TextLabel& messageLabel, const GameState& state);  // restores the start text

}  // namespace corvane
