// The autopilot looks ahead over the rocket's own motion: the columns move on a
// fixed schedule, so it searches press/no-press choices for a path that stays
// clear for the next kHorizon ticks, trying the move towards the middle of the
// next gap first. Each step is the tick's own motion and hit test.
//
// From one decision to the next it keeps what it learned about the same course,
// counted in ticks since it first saw that course: the path it found, which
// usually needs one more tick checked, and the states from which no path stays
// clear. Both stay true as the horizon moves on, so every answer is the one a
// fresh search would give.
#include "game/autopilot.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "game/pairs.h"
#include "game/physics.h"

namespace corvane {

namespace {

constexpr Tuning kBuiltIn{};

// How far the search looks ahead: the ticks a column takes to cross the window,
// so the autopilot plans over what a player sees coming.
constexpr int kHorizon = kFrameSize / kBuiltIn.ObstacleSpeed;

// A pair that leaves on the left re-enters at pair 1's entry or behind it, and
// needs this many ticks from there to come level with the rocket. Inside the
// horizon, then, no gap still to be drawn can matter.
constexpr int kTicksToRange = (kBuiltIn.Pair1Entry - (kShuttleColumn + kBuiltIn.RangeBefore)) / kBuiltIn.ObstacleSpeed;
static_assert(kHorizon < kTicksToRange);

struct Pair {
  std::int32_t left;  // upper obstacle's left now
  std::int32_t gap;
  bool operator==(const Pair&) const = default;
};

std::int64_t LeftAt(const Pair& p, int k) { return std::int64_t{p.left} - std::int64_t{tuning.ObstacleSpeed} * k; }

// Whether two tunings hold the same numbers. Asked at every decision, so it is
// a few wide XORs kept in registers (the compiler unrolls the fixed count)
// rather than a call to memcmp.
bool SameTuning(const Tuning& a, const Tuning& b) {
  static_assert(sizeof(Tuning) % 4 == 0);
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  std::uint64_t differ = 0;
  std::size_t i = 0;
  for (; i + 8 <= sizeof(Tuning); i += 8) {
    std::uint64_t u = 0, v = 0;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    differ |= u ^ v;
  }
  if (i < sizeof(Tuning)) {
    std::uint32_t u = 0, v = 0;
    std::memcpy(&u, x + i, 4);
    std::memcpy(&v, y + i, 4);
    differ |= u ^ v;
  }
  return differ == 0;
}

// What the answers depend on besides the rocket and the tuning: the pairs and
// the rocket's column.
struct Course {
  std::array<Pair, kPairs.size()> pairs;
  std::int32_t rocketLeft;
  bool operator==(const Course& o) const = default;
};

}  // namespace

class Autopilot::Search {
 public:
  Search() : dead_(kDeadSlots) {}

  // Press or not before the tick now: the preferred move if some path after it
  // stays clear to the horizon, else the other (the only hope, if any).
  bool Decide(const Course& course, RocketMotion now) {
    Follow(course);
    const bool prefer = PrefersPress(0, now.Top);
    return Survives(now, prefer) ? prefer : !prefer;
  }

 private:
  // One tick of the path: a choice at a state, and whether the other choice there
  // is known to lead nowhere.
  struct Node {
    RocketMotion r;
    bool press;
    bool otherDead;
  };
  // A state (just after a move) from which no choice stays clear to the horizon.
  struct DeadState {
    std::int64_t tick;
    RocketMotion r;
  };
  static constexpr std::size_t kDeadSlots = std::size_t{1} << 10;  // a power of two
  static constexpr std::size_t kPathSlots = 64;                    // more than the horizon
  static_assert(kHorizon < static_cast<int>(kPathSlots));

  // Moves the clock on with the course: one tick when the course moved as a tick
  // moves it, none when it stands still, and past everything known otherwise.
  // The tuning counts as part of the course: it is held against the tuning the
  // course was last seen under, once a decision.
  void Follow(const Course& course) {
    const bool sameTuning = SameTuning(tuning, tuning_);
    if (seen_ && sameTuning && course == course_) return;
    std::int64_t known = now_ + kHorizon + 1;  // the first tick whose band is not known
    if (seen_ && sameTuning && MovedOneTick(course)) {
      ++now_;
    } else {
      now_ += kHorizon + 1;  // a course not seen before: nothing known applies
    }
    course_ = course;
    if (!sameTuning) tuning_ = tuning;
    ++courseNo_;
    seen_ = true;
    FillBands(known);
  }

  // Whether `next` is this course one tick on: each pair moved, or left and came
  // back where it cannot come level with the rocket within the horizon.
  bool MovedOneTick(const Course& next) const {
    if (next.rocketLeft != course_.rocketLeft) return false;
    for (std::size_t i = 0; i < course_.pairs.size(); ++i) {
      const Pair& was = course_.pairs[i];
      const Pair& is = next.pairs[i];
      if (is.left == LeftAt(was, 1) && is.gap == was.gap) continue;
      if (LeftAt(was, 1) >= tuning.RecycleEdge) return false;
      for (int k = 0; k <= kHorizon; ++k) {
        if (LeftAt(is, k) >= tuning.RecycleEdge && InRange(next.rocketLeft, LeftAt(is, k))) return false;
      }
    }
    return true;
  }

  // The rocket tops clear of every pair at tick k, as one band: the pairs in
  // range each allow the tops between their two obstacles. A tick's band stays
  // the same while the course moves on one tick at a time, so only the tick
  // the horizon reaches is worked out anew.
  struct Band {
    std::int64_t lo, hi;
  };
  Band BandAt(int k) const {
    Band b{INT64_MIN, INT64_MAX};
    for (const Pair& p : course_.pairs) {
      const std::int64_t l = LeftAt(p, k);
      if (l < tuning.RecycleEdge) continue;  // recycled long before it could matter
      if (!InRange(course_.rocketLeft, l)) continue;
      // Clear of both obstacles: exactly what TouchesPair does not report.
      b.lo = std::max(b.lo, std::int64_t{UpperTop(p.gap)} + tuning.UpperDepth);
      b.hi = std::min(b.hi, std::int64_t{p.gap} + tuning.LowerAllowance);
    }
    return b;
  }
  void FillBands(std::int64_t from) {
    for (std::int64_t t = std::max(from, now_); t <= now_ + kHorizon; ++t) {
      bands_[static_cast<std::size_t>(t) % kPathSlots] = BandAt(static_cast<int>(t - now_));
    }
  }
  bool Clear(std::int32_t top, int k) const {
    const Band& b = bands_[static_cast<std::size_t>(now_ + k) % kPathSlots];
    return b.lo <= top && top <= b.hi;
  }

  // The gap top of the pair the rocket meets next at tick k; the middle of the
  // gap tops when none is ahead. The search asks this of the same few ticks
  // many times over, so each is worked out once for the course at hand.
  std::int32_t NextGap(int k) {
    NextGapAt& at = nextGaps_[static_cast<std::size_t>(k) % kPathSlots];
    if (at.course != courseNo_ || at.k != k) at = {courseNo_, k, FindNextGap(k)};
    return at.gap;
  }
  std::int32_t FindNextGap(int k) const {
    const Pair* best = nullptr;
    for (const Pair& p : course_.pairs) {
      const std::int64_t l = LeftAt(p, k);
      if (l + tuning.RangeAfter > course_.rocketLeft && (!best || l < LeftAt(*best, k))) best = &p;
    }
    return best ? best->gap : tuning.GapMin + tuning.GapChoices / 2;
  }

  // Towards the middle of the next gap first.
  bool PrefersPress(int k, std::int32_t top) { return top > NextGap(k) + tuning.LowerAllowance / 2; }

  // One tick from r at tick k: the press, then the tick's crash tests and move.
  bool Advance(int k, RocketMotion& r, bool press) const {
    if (press) r.BoostTicks = tuning.BoostLength;
    if (!Clear(r.Top, k) || BelowFloor(r.Top)) return false;
    r = StepRocket(r);
    return Clear(r.Top, k + 1);
  }

  bool Survives(RocketMotion r, bool press) {
    if (pathFrom_ <= now_ && now_ <= pathTo_ && At(0).r == r) {
      const Node& n = At(0);
      if (n.press != press && n.otherDead) return false;
      if (n.press == press) return Extend() || Resume();
    }
    pathTo_ = -1;
    if (!Step(0, r, press)) return false;
    At(0) = {r, press, false};
    pathFrom_ = now_;
    pathTo_ = now_ + kHorizon;
    return true;
  }

  // Carries the path found before on to the horizon, a tick at a time.
  bool Extend() {
    while (pathTo_ < now_ + kHorizon) {
      const int k = static_cast<int>(pathTo_ - now_);
      const RocketMotion r = At(k).r;
      const bool prefer = PrefersPress(k, r.Top);
      RocketMotion next = r;
      if (Advance(k, next, prefer)) {
        At(k) = {r, prefer, false};
      } else if (next = r; Advance(k, next, !prefer)) {
        At(k) = {r, !prefer, true};
      } else {
        return false;
      }
      At(k + 1).r = next;
      ++pathTo_;
    }
    return true;
  }

  // The path could not be carried on from its end, which is therefore dead. The
  // search goes on from there, back up the path, as a fresh search would after
  // finding that end: every choice before the path's own is known dead, so only
  // the untried other choices below its first tick remain.
  bool Resume() {
    int k = static_cast<int>(pathTo_ - now_);
    pathTo_ = -1;
    MarkDead(k, At(k).r);
    while (--k > 0) {
      Node& n = At(k);
      if (!n.otherDead) {
        RocketMotion r = n.r;
        if (Step(k, r, !n.press)) {
          n.press = !n.press;
          n.otherDead = true;
          pathFrom_ = now_;
          pathTo_ = now_ + kHorizon;
          return true;
        }
      }
      MarkDead(k, n.r);
    }
    return false;
  }

  // Whether pressing (or not) at tick k leaves a path clear to the horizon. The
  // path found is written down on the way back.
  bool Step(int k, RocketMotion r, bool press) {
    if (!Advance(k, r, press)) return false;
    const int next = k + 1;
    if (next >= kHorizon) {
      At(next).r = r;
      return true;
    }
    if (IsDead(next, r)) return false;
    const bool prefer = PrefersPress(next, r.Top);
    if (Step(next, r, prefer)) {
      At(next) = {r, prefer, false};
      return true;
    }
    if (Step(next, r, !prefer)) {
      At(next) = {r, !prefer, true};
      return true;
    }
    MarkDead(next, r);
    return false;
  }

  Node& At(int k) { return path_[static_cast<std::size_t>(now_ + k) % kPathSlots]; }

  DeadState& Slot(std::int64_t tick, const RocketMotion& r) {
    std::uint64_t h = static_cast<std::uint64_t>(tick) * 0x9E3779B97F4A7C15ull;
    h ^= (std::uint64_t{static_cast<std::uint32_t>(r.Top)} << 32 | static_cast<std::uint32_t>(r.FallSpeed)) *
         0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.BoostTicks)) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return dead_[h & (kDeadSlots - 1)];
  }
  bool IsDead(int k, const RocketMotion& r) {
    const DeadState& d = Slot(now_ + k, r);
    return d.tick == now_ + k && d.r == r;
  }
  // May push out another dead state: forgetting one only costs a search again.
  void MarkDead(int k, const RocketMotion& r) { Slot(now_ + k, r) = {now_ + k, r}; }

  Course course_{};
  Tuning tuning_{};  // the tuning course_ was seen under
  bool seen_ = false;
  std::int64_t now_ = 0;  // the clock: the tick now, counted on the course
  std::array<Node, kPathSlots> path_{};
  std::int64_t pathFrom_ = 0, pathTo_ = -1;  // ticks the path covers; empty when To < now
  std::array<Band, kPathSlots> bands_{};     // by tick, now to the horizon
  std::vector<DeadState> dead_;
  struct NextGapAt {
    std::uint64_t course;  // courseNo_ when worked out
    int k;
    std::int32_t gap;
  };
  std::uint64_t courseNo_ = 1;  // counts the courses followed; none is 0
  std::array<NextGapAt, kPathSlots> nextGaps_{};
};

Autopilot::Autopilot() = default;
Autopilot::~Autopilot() = default;

bool Autopilot::WantsSpace(const Scene& scene, const GameState& state, bool running) {
  if (!running) return true;                 // waiting or crashed: start the next round
  if (state.CrashMarker != 0) return false;  // a space now would restart the round
  Course course{{}, scene.shuttle.Left};
  for (std::size_t i = 0; i < kPairs.size(); ++i) {
    course.pairs[i] = {(scene.*kPairs[i].upper).Left, state.*kPairs[i].gap};
  }
  if (!search_) search_ = std::make_unique<Search>();  // once, on the first decision that searches
  return search_->Decide(course, {scene.shuttle.Top, state.BoostTicks, state.FallSpeed});
}

}  // namespace corvane
