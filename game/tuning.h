// The game's tuning constants in one table, and the integrity check over it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "keys/key_codes.h"

namespace corvane {

struct Tuning {
  std::int32_t TickInterval = 33;      // ms between ticks of tickTimer
  std::int32_t SpaceKey = vk::kSpace;  // the key that boosts and starts a round
  std::int32_t SlowStarStep = 1;       // px per tick, slowStarsA/slowStarsB
  std::int32_t FastStarStep = 2;       // px per tick, fastStarsA/fastStarsB
  std::int32_t StarWrapEdge = -600;    // a tile whose left is less than this ...
  std::int32_t StarReentry = 600;      // ... jumps to this left
  std::int32_t BoostLength = 8;        // ticks of boost per space key
  std::int32_t BoostRise = 15;         // px up per boost tick
  std::int32_t FallBase = 3;           // px down on the first falling tick
  std::int32_t FallGrowth = 2;         // FallSpeed growth per falling tick
  std::int32_t DiveThreshold = 16;     // FallSpeed above this shows the dive picture
  std::int32_t Floor = 572;            // rocket top greater than this (lower on screen) is a crash
  std::int32_t RocketStartTop = 250;   // rocket top at round start
  std::int32_t CrashBeforeMove = 572;  // CrashMarker: hit before the move, or floor
  std::int32_t CrashAfterMove = 1323;  // CrashMarker: hit after the move
  std::int32_t GapMin = 50;            // smallest gap top
  std::int32_t GapChoices = 350;       // gap tops are GapMin + 0..GapChoices-1
  std::int32_t ObstacleSpeed = 13;     // px left per tick
  std::int32_t Pair1Entry = 750;       // left of pair 1 when laid out or recycled
  std::int32_t PairSpacing = 400;      // px behind the pair ahead
  std::int32_t RecycleEdge = -500;     // a pair whose left is less than this re-enters
  std::int32_t UpperOffset = -600;     // upper obstacle top = gap top + this
  std::int32_t LowerOffset = 200;      // lower obstacle top = gap top + this
  std::int32_t UpperDepth = 600;       // upper obstacle bottom = its top + this
  std::int32_t LowerAllowance = 160;   // rocket top greater than gap top + this hits
  std::int32_t ScoringWindow = 10;     // pass: upper left strictly inside (rocket, rocket + this)
  std::int32_t RangeBefore = 40;       // in range: rocket left strictly inside
  std::int32_t RangeAfter = 100;       //   (upper left - RangeBefore, upper left + RangeAfter)
  std::int32_t RevealScore = 42;       // the pass that reveals the hidden message
};

// The version of these rules a recording names (`rules N`). Raise it with any
// change that would make a recording replay another game than the one played.
inline constexpr std::int32_t kRulesVersion = 1;

// The highest gap top the rules draw.
constexpr std::int32_t GapMax(const Tuning& t) { return t.GapMin + t.GapChoices - 1; }

constexpr std::uint32_t Checksum(const Tuning& t) {
  // FNV-1a over the words; enough to notice a value changed in memory.
  std::uint32_t h = 2166136261u;
  for (std::int32_t v : std::bit_cast<std::array<std::int32_t, sizeof(Tuning) / 4>>(t)) {
    h = (h ^ static_cast<std::uint32_t>(v)) * 16777619u;
  }
  return h;
}

inline constexpr std::uint32_t kTuningChecksum = Checksum(Tuning{});

// The live table the game reads. It is ordinary writable memory on purpose:
// the integrity check compares it with the checksum fixed at build time.
extern Tuning tuning;

inline bool TuningIntact() { return Checksum(tuning) == kTuningChecksum; }

}  // namespace corvane
