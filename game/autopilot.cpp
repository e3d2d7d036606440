// The autopilot looks ahead over the rocket's own motion: the columns move on a
// fixed schedule, so it searches press/no-press choices for a path that stays
// clear for the next Horizon ticks, trying the move towards the middle of the
// next gap first.
#include "game/autopilot.h"

#include <array>
#include <unordered_set>

#include "game/tuning.h"

namespace corvane {

namespace {

// Shorter than the 51 ticks a re-entering pair needs to come into range, so no
// gap that is still to be drawn can matter.
constexpr int kHorizon = 46;

struct Pair {
  std::int32_t left;  // upper obstacle's left now
  std::int32_t gap;
};

struct Rocket {
  std::int32_t top, boost, fall;
};

class Search {
 public:
  Search(const std::array<Pair, 3>& pairs, std::int32_t rocketLeft)
      : pairs_(pairs), rocketLeft_(rocketLeft) {}

  // Whether pressing (or not) before tick 0 leaves a path that survives the horizon.
  bool Survives(Rocket r, bool press) { return Step(0, r, press); }

  // The gap top of the pair the rocket meets next at tick k.
  std::int32_t NextGap(int k) const {
    const Pair* best = nullptr;
    for (const Pair& p : pairs_) {
      const std::int64_t l = LeftAt(p, k);
      if (l + tuning.RangeAfter > rocketLeft_ && (!best || l < LeftAt(*best, k))) best = &p;
    }
    return best ? best->gap : 225;
  }

 private:
  std::int64_t LeftAt(const Pair& p, int k) const {
    return std::int64_t{p.left} - std::int64_t{tuning.ObstacleSpeed} * k;
  }

  bool Clear(std::int32_t top, int k) const {
    for (const Pair& p : pairs_) {
      const std::int64_t l = LeftAt(p, k);
      if (l < tuning.RecycleEdge) continue;  // recycled long before it could matter
      const bool inRange = rocketLeft_ > l - tuning.RangeBefore && rocketLeft_ < l + tuning.RangeAfter;
      if (inRange && (top < p.gap || top > p.gap + tuning.LowerAllowance)) return false;
    }
    return true;
  }

  bool Step(int k, Rocket r, bool press) {
    if (press) r.boost = tuning.BoostLength;
    if (!Clear(r.top, k) || r.top > tuning.Floor) return false;
    if (r.boost > 0) {
      r.top -= tuning.BoostRise;
      r.boost -= 1;
      r.fall = 0;
    } else {
      r.top += r.fall + tuning.FallBase;
      r.fall += tuning.FallGrowth;
    }
    if (!Clear(r.top, k + 1)) return false;
    if (k + 1 >= kHorizon) return true;
    const std::uint64_t key = (std::uint64_t(k + 1) << 48) ^ (std::uint64_t(r.top + 100000) << 20) ^
                              (std::uint64_t(r.boost) << 12) ^ std::uint64_t(r.fall);
    if (dead_.count(key)) return false;
    // Towards the middle of the next gap first; the other choice if that fails.
    const bool preferPress = r.top > NextGap(k + 1) + tuning.LowerAllowance / 2;
    if (Step(k + 1, r, preferPress) || Step(k + 1, r, !preferPress)) return true;
    dead_.insert(key);
    return false;
  }

  std::array<Pair, 3> pairs_;
  std::int32_t rocketLeft_;
  std::unordered_set<std::uint64_t> dead_;
};

}  // namespace

bool AutopilotWantsSpace(const Scene& scene, const GameState& state, bool running) {
  if (!running) return true;  // waiting or crashed: start the next round
  if (state.CrashMarker != 0) return false;  // a space now would restart the round
  Search search({{{scene.Image2.Left, state.GapY1},
                  {scene.Image4.Left, state.GapY2},
                  {scene.Image7.Left, state.GapY3}}},
                scene.Image1.Left);
  const Rocket now{scene.Image1.Top, state.BoostTicks, state.FallSpeed};
  const bool preferPress = now.top > search.NextGap(0) + tuning.LowerAllowance / 2;
  if (search.Survives(now, preferPress)) return preferPress;
  return !preferPress;  // the only hope, if any
}

}  // namespace corvane
