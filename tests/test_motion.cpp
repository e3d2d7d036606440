// The picture between two ticks: what moves part-way, what shows its new state
// at once, and corvane-sim's --fraction, which draws it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/motion.h"
#include "sim_helpers.h"
#include "sim_program.h"

namespace corvane {
namespace {

using testing::Gaps;

// A simulator that tells a Motion of every tick, as corvane-sim --fraction does.
struct MovingSim {
  MovingSim() : sim(WithMotion(), out) {}
  SimOptions WithMotion() {
    SimOptions o = Gaps({225, 120, 330, 80});
    o.motion = &motion;
    return o;
  }
  // Ticks, by the autopilot or with no key, until `until` holds after a tick
  // (at most 2000); whether it came.
  bool TickUntil(const std::function<bool(const Scene& before, const Scene& after)>& until, bool autopilot = true) {
    for (int i = 0; i < 2000 && sim.TimerEnabled(); ++i) {
      const Scene before = sim.scene();
      autopilot ? sim.Auto(1) : sim.Tick(1);
      if (until(before, sim.scene())) return true;
    }
    return false;
  }
  Motion motion;
  std::ostringstream out;
  Simulator sim;
};

TEST(Motion, BetweenRoundsToWholePixelsHalvesUp) {
  struct Case {
    std::int32_t before, after;
    double fraction;
    std::int32_t shown;
  };
  const Case cases[] = {
      {100, 87, 0, 100},
      {100, 87, 1, 87},
      {100, 87, 0.5, 94},  // -6.5 rounds up to -6
      {100, 113, 0.5, 107},
      {5, 4, 0.5, 5},
      {5, 4, 0.501, 4},
      {0, 2, 0.25, 1},
      {-601, -602, 0.75, -602},
      {250, 235, 0.333, 245},
      {2147483600, -2147483600, 0.5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Motion::Between(c.before, c.after, c.fraction), c.shown)
        << c.before << " -> " << c.after << " at " << c.fraction;
  }
}

// Mid-round every mover is part-way, by the same rounding, at each fraction;
// 1 is the tick itself.
TEST(Motion, MidRoundEveryMoverIsPartWay) {
  MovingSim m;
  m.sim.Key(32);
  m.sim.Auto(30);
  const Scene before = m.sim.scene();
  m.sim.Auto(1);
  const Scene& after = m.sim.scene();
  ASSERT_TRUE(m.sim.TimerEnabled());
  for (const double f : {0.0, 0.25, 0.5, 0.999, 1.0}) {
    SCOPED_TRACE(f);
    const Scene shown = m.motion.At(after, f);
    for (Sprite Scene::*s : {&Scene::pair1Upper, &Scene::pair1Lower, &Scene::pair2Upper, &Scene::slowStarsA,
                             &Scene::fastStarsB, &Scene::shuttle}) {
      EXPECT_EQ((shown.*s).Left, Motion::Between((before.*s).Left, (after.*s).Left, f));
      EXPECT_EQ((shown.*s).Top, Motion::Between((before.*s).Top, (after.*s).Top, f));
    }
    EXPECT_EQ(shown.backdrop.Left, after.backdrop.Left);
    EXPECT_EQ(shown.scoreLabel.Caption(), after.scoreLabel.Caption());
  }
  EXPECT_EQ(m.motion.At(after, 0).pair1Upper.Left, after.pair1Upper.Left + 13);
  EXPECT_EQ(m.motion.At(after, 0).fastStarsA.Left, after.fastStarsA.Left + 2);
}

// What jumped in the last tick stands where the tick left it at every
// fraction, while the rest still moves part-way.
TEST(Motion, WhatJumpsShowsItsNewStateAtOnce) {
  struct Case {
    const char* what;
    std::function<bool(const Scene&, const Scene&)> jumps;  // the tick to stop after
    Sprite Scene::*jumped;
    Sprite Scene::*moving;  // part-way meanwhile
    bool autopilot = true;  // played, or left to fall
  };
  int gapChanges = 0;
  const Case cases[] = {
      {"a star tile wraps to the right",
       [](const Scene& b, const Scene& a) { return a.slowStarsA.Left > b.slowStarsA.Left; }, &Scene::slowStarsA,
       &Scene::fastStarsA},
      {"a fast star tile wraps to the right",
       [](const Scene& b, const Scene& a) { return a.fastStarsB.Left > b.fastStarsB.Left; }, &Scene::fastStarsB,
       &Scene::slowStarsB},
      {"a passed pair re-enters on the right",
       [](const Scene& b, const Scene& a) { return a.pair1Upper.Left > b.pair1Upper.Left; }, &Scene::pair1Upper,
       &Scene::pair2Upper},
      {"a re-entered pair takes its new gap",
       // The round's first tick gives every column its gap's top; the next change is a re-entry.
       [&](const Scene& b, const Scene& a) { return a.pair1Lower.Top != b.pair1Lower.Top && ++gapChanges == 2; },
       &Scene::pair1Lower, &Scene::pair3Lower},
      {"the crash hides the shuttle",
       [](const Scene& b, const Scene& a) { return b.shuttle.Visible && !a.shuttle.Visible; }, &Scene::shuttle,
       &Scene::pair2Lower, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovingSim m;
    m.sim.Key(32);
    Scene before;
    ASSERT_TRUE(m.TickUntil(
        [&](const Scene& b, const Scene& a) {
          before = b;
          return c.jumps(b, a);
        },
        c.autopilot));
    const Scene& after = m.sim.scene();
    for (const double f : {0.0, 0.5, 0.9}) {
      const Scene shown = m.motion.At(after, f);
      EXPECT_EQ((shown.*c.jumped).Left, (after.*c.jumped).Left) << f;
      EXPECT_EQ((shown.*c.jumped).Top, (after.*c.jumped).Top) << f;
      EXPECT_EQ((shown.*c.jumped).Visible, (after.*c.jumped).Visible) << f;
      EXPECT_EQ((shown.*c.moving).Left, Motion::Between((before.*c.moving).Left, (after.*c.moving).Left, f)) << f;
    }
  }
}

// A key after the last tick changes the scene at once: a new round's layout
// stands as laid out, a boost's picture shows while the shuttle is part-way.
TEST(Motion, AKeyAfterTheLastTickShowsAtOnce) {
  MovingSim m;
  m.sim.Key(32);
  ASSERT_TRUE(
      m.TickUntil([](const Scene& b, const Scene& a) { return b.shuttle.Visible && !a.shuttle.Visible; }, false));
  m.sim.Key(32);  // a new round, laid out by the key
  const Scene& laidOut = m.sim.scene();
  const Scene shown = m.motion.At(laidOut, 0.5);
  for (Sprite Scene::*s : {&Scene::shuttle, &Scene::pair1Upper, &Scene::pair2Lower, &Scene::pair3Upper}) {
    EXPECT_EQ((shown.*s).Left, (laidOut.*s).Left);
    EXPECT_EQ((shown.*s).Top, (laidOut.*s).Top);
    EXPECT_EQ((shown.*s).Visible, (laidOut.*s).Visible);
  }

  MovingSim b;
  b.sim.Key(32);
  b.sim.Tick(10);  // falling, with the glide picture
  const Scene beforeTick = b.sim.scene();
  b.sim.Tick(1);
  b.sim.Key(32);
  const Scene boosted = b.motion.At(b.sim.scene(), 0.5);
  EXPECT_EQ(boosted.shuttle.picture, Picture::Boost);
  EXPECT_EQ(boosted.shuttle.Top, Motion::Between(beforeTick.shuttle.Top, b.sim.scene().shuttle.Top, 0.5));
}

TEST(Motion, FewerThanTwoTicksGiveTheTickItself) {
  MovingSim m;
  m.sim.Key(32);
  EXPECT_EQ(m.motion.At(m.sim.scene(), 0).pair1Upper.Left, m.sim.scene().pair1Upper.Left);
  m.sim.Tick(1);
  EXPECT_EQ(m.motion.At(m.sim.scene(), 0).pair1Upper.Left, m.sim.scene().pair1Upper.Left);
  m.sim.Tick(1);
  EXPECT_EQ(m.motion.At(m.sim.scene(), 0).pair1Upper.Left, m.sim.scene().pair1Upper.Left + 13);
}

// The program: --fraction picks the frame --dump-frame writes; 1 and none are
// the same frame, and bad values are refused.
TEST(SimProgram, FractionChoosesTheFrameBetweenTheLastTwoTicks) {
  const std::string round = "key 32\ntick 12\n";
  const std::string plain = RunSim("--gaps 225 --dump-frame -", round).out;
  const std::string earlier = RunSim("--gaps 225 --dump-frame -", "key 32\ntick 11\n").out;
  ASSERT_EQ(plain.size(), 54u + 600 * 600 * 3);
  EXPECT_TRUE(RunSim("--gaps 225 --dump-frame - --fraction 1", round).out == plain);
  EXPECT_TRUE(RunSim("--gaps 225 --fraction=1.000 --dump-frame -", round).out == plain);
  // Nothing jumped in that tick and no caption changed: at 0 the frame before it.
  EXPECT_TRUE(RunSim("--gaps 225 --dump-frame - --fraction 0", round).out == earlier);
  const std::string half = RunSim("--gaps 225 --dump-frame - --fraction .5", round).out;
  EXPECT_EQ(half.size(), plain.size());
  EXPECT_TRUE(half != plain && half != earlier);
  // One tick only: every fraction gives it.
  EXPECT_TRUE(RunSim("--gaps 225 --dump-frame - --fraction 0", "key 32\ntick\n").out ==
              RunSim("--gaps 225 --dump-frame -", "key 32\ntick\n").out);

  for (const char* bad : {"-0.1", "1.01", "2", "abc", "nan", "inf", "1e-1", "0.5x", "0,5", "+0.5"}) {
    const SimRun r = RunSim(std::string("--dump-frame - --fraction ") + bad, round);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--fraction: '" + std::string(bad) + "' is not a decimal from 0 to 1"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << bad;
  }
  const SimRun alone = RunSim("--fraction 0.5", round);
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--fraction needs --dump-frame"), std::string::npos) << alone.err;
  EXPECT_EQ(RunSim("--fraction", round).status, 2);
}

}  // namespace
}  // namespace corvane
