/*
 * Reads the --scale value by exact match, so "02", "+2" and "9" all yield nothing.
 */
#include "app/options.h"

#include "platform/window/placement.h"

namespace corvane {

std::optional<int> ParseScale(std::string_view text) {
  if (text == "auto") return 0;
  if (text.size() == 1 && text[0] >= '1' && text[0] < '1' + kMaxScale) return text[0] - '0';
  return std::nullopt;
}

}  // namespace corvane
