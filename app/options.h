// Parsing of the game's option values.
#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// --scale's value: "1" to "8", or "auto" (0: the largest that fits the screen).
// Nothing for anything else.
std::optional<int> ParseScale(std::string_view text);

}  // namespace corvane
