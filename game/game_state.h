// The round's counters and states, beside the window for its whole life.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

struct GameState {
  std::int32_t TickNo = 0;       // ticks of the current round
  std::int32_t Score = 0;        // obstacles passed in the current round
  std::int32_t BoostTicks = 0;   // boost ticks still to run
  std::int32_t FallSpeed = 0;    // growing fall term
  std::int32_t CrashMarker = 0;  // 0, or where the crash was found (572 / 1323)
  bool WaitingForStart = true;   // no round has been started yet
  std::int32_t GapY1 = 0;        // gap tops of the three obstacle pairs
  std::int32_t GapY2 = 0;
  std::int32_t GapY3 = 0;
  std::string TickTrail;         // every third tick number of the round
  bool MessageRevealed = false;  // set by the 42nd pass of a round, for good
};

// Signed 32-bit arithmetic that wraps instead of being undefined.
constexpr std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Mul32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Decimal text: no leading zeros, a minus sign when negative.
std::string Decimal(std::int32_t v);

}  // namespace corvane
