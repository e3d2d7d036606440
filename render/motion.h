// The picture between two ticks. The rules move the scene in 33 ms steps; a
// display refreshing faster shows each moving object part of the way from where
// it stood before the last tick to where that tick left it, so the picture
// trails the rules by up to one tick. Only drawing reads this: the scene, the
// rules, traces and recordings never know. The window and corvane-sim draw
// their in-between frames through the same Motion, so their pixels agree.
#pragma once

#include <array>
#include <cstdint>

#include "scene/scene.h"

namespace corvane {

class Motion {
 public:
  // Called by whatever runs the tick, just before and just after each tick.
  void BeforeTick(const Scene& scene);
  void AfterTick(const Scene& scene);

  // `now` as a display shows it `fraction` (0..1) of the way from before the
  // last tick to after it. An object moves only when it stepped as the rules
  // step it (the shuttle up or down, a column or a star tile its speed to the
  // left) and nothing has moved it since the tick; whatever jumped (a recycled
  // pair, a wrapped star tile, a round's new layout) or was shown, hidden or
  // given a new picture or caption stands as it is in `now`. With fewer than
  // two ticks seen, every fraction gives `now`.
  Scene At(const Scene& now, double fraction) const;

  // `before` + the part `fraction` of the step to `after`, in whole pixels,
  // halves rounded up: the one rounding every in-between frame uses.
  static std::int32_t Between(std::int32_t before, std::int32_t after, double fraction);

 private:
  struct Spot {
    std::int32_t Left = 0, Top = 0;
    bool Visible = false;
  };
  // The sprites the rules move, in the order of the movers' table.
  using Spots = std::array<Spot, 11>;
  static void Take(const Scene& scene, Spots& into);

  Spots before_{}, after_{};
  int ticks_ = 0;  // seen, up to 2
};

}  // namespace corvane
