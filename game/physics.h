// The rocket's motion and the tests against the course, defined once: the tick
// runs them on the scene, the autopilot's look-ahead on its own small state.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "game/tuning.h"

namespace corvane {

// What one tick of motion reads and writes: shuttle.Top and the two counters.
struct RocketMotion {
  std::int32_t Top;
  std::int32_t BoostTicks;
  std::int32_t FallSpeed;
  bool operator==(const RocketMotion&) const = default;
};

// One tick of motion: a boost tick rises and ends any fall; otherwise the fall grows.
inline RocketMotion StepRocket(RocketMotion r) {
  if (r.BoostTicks > 0) return {Sub32(r.Top, tuning.BoostRise), r.BoostTicks - 1, 0};
  return {Add32(r.Top, Add32(r.FallSpeed, tuning.FallBase)), r.BoostTicks, Add32(r.FallSpeed, tuning.FallGrowth)};
}

inline bool BelowFloor(std::int32_t rocketTop) { return rocketTop > tuning.Floor; }

// Where a pair's obstacles stand for its gap top.
inline std::int32_t UpperTop(std::int32_t gap) { return Add32(gap, tuning.UpperOffset); }
inline std::int32_t LowerTop(std::int32_t gap) { return Add32(gap, tuning.LowerOffset); }

// The pair hit test in its two halves: whether the rocket's column is level with
// the pair, and whether its top then touches the upper or the lower obstacle.
inline bool InRange(std::int32_t rocketLeft, std::int64_t upperLeft) {
  return rocketLeft > upperLeft - tuning.RangeBefore && rocketLeft < upperLeft + tuning.RangeAfter;
}
inline bool TouchesPair(std::int32_t rocketTop, std::int32_t upperTop, std::int32_t gap) {
  const std::int64_t top = rocketTop;
  return top < std::int64_t{upperTop} + tuning.UpperDepth || top > std::int64_t{gap} + tuning.LowerAllowance;
}
inline bool HitsPair(std::int32_t rocketLeft, std::int32_t rocketTop, std::int64_t upperLeft, std::int32_t upperTop,
                     std::int32_t gap) {
  return InRange(rocketLeft, upperLeft) && TouchesPair(rocketTop, upperTop, gap);
}

}  // namespace corvane
