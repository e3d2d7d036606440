// Which sprites the rules move and how, and the in-between frame made from that.
#include "render/motion.h"

#include <cmath>

#include "game/tuning.h"

namespace corvane {

namespace {

// A sprite the rules move each tick: the shuttle up and down by any amount,
// the columns and star tiles a fixed step to the left. Any other change of
// place is a jump.
struct Mover {
  Sprite Scene::*sprite;
  std::int32_t Tuning::*leftStep;  // null: the shuttle, which moves up and down
};

constexpr std::array<Mover, 11> kMovers{{
    {&Scene::shuttle, nullptr},
    {&Scene::pair1Upper, &Tuning::ObstacleSpeed},
    {&Scene::pair1Lower, &Tuning::ObstacleSpeed},
    {&Scene::pair2Upper, &Tuning::ObstacleSpeed},
    {&Scene::pair2Lower, &Tuning::ObstacleSpeed},
    {&Scene::pair3Lower, &Tuning::ObstacleSpeed},
    {&Scene::pair3Upper, &Tuning::ObstacleSpeed},
    {&Scene::slowStarsA, &Tuning::SlowStarStep},
    {&Scene::slowStarsB, &Tuning::SlowStarStep},
    {&Scene::fastStarsA, &Tuning::FastStarStep},
    {&Scene::fastStarsB, &Tuning::FastStarStep},
}};

bool Stepped(const Mover& m, std::int64_t dx, std::int64_t dy) {
  if (!m.leftStep) return dx == 0;
  return dy == 0 && dx == -std::int64_t{tuning.*m.leftStep};
}

}  // namespace

void Motion::Take(const Scene& scene, Spots& into) {
  for (std::size_t i = 0; i < kMovers.size(); ++i) {
    const Sprite& s = scene.*kMovers[i].sprite;
    into[i] = {s.Left, s.Top, s.Visible};
  }
}

void Motion::BeforeTick(const Scene& scene) { Take(scene, before_); }

void Motion::AfterTick(const Scene& scene) {
  Take(scene, after_);
  if (ticks_ < 2) ++ticks_;
}

std::int32_t Motion::Between(std::int32_t before, std::int32_t after, double fraction) {
  const double step = static_cast<double>(std::int64_t{after} - before) * fraction;
  return static_cast<std::int32_t>(before + static_cast<std::int64_t>(std::floor(step + 0.5)));
}

Scene Motion::At(const Scene& now, double fraction) const {
  Scene shown = now;
  if (ticks_ < 2 || !(fraction < 1)) return shown;
  for (std::size_t i = 0; i < kMovers.size(); ++i) {
    const Spot& b = before_[i];
    const Spot& a = after_[i];
    Sprite& s = shown.*kMovers[i].sprite;
    // Moved since the tick (a key's new layout), or shown or hidden by it: as it stands.
    if (s.Left != a.Left || s.Top != a.Top || !b.Visible || !a.Visible) continue;
    if (!Stepped(kMovers[i], std::int64_t{a.Left} - b.Left, std::int64_t{a.Top} - b.Top)) continue;
    s.Left = Between(b.Left, a.Left, fraction);
    s.Top = Between(b.Top, a.Top, fraction);
  }
  return shown;
}

}  // namespace corvane
