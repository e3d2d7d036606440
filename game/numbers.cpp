// The game's numbers: the live tuning table, and counts as the labels write them.
#include "game/game_state.h"
#include "game/tuning.h"

namespace corvane {

Tuning tuning;

std::string Decimal(std::int32_t v) { return std::to_string(v); }

}  // namespace corvane
