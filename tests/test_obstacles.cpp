// The obstacle course: passes on fixed ticks, hits before and after the move,
// the edges of the hit tests, and recycling.
#include <gtest/gtest.h>

#include "sim_helpers.h"

namespace corvane {
namespace {

using testing::Sim;

// Ticks on which the score goes up, and the passing column's left at that test.
struct Pass {
  int tick, left;
};

std::vector<Pass> PlayPasses(const SimOptions& options, int passes) {
  Sim sim(options);
  std::vector<Pass> out;
  sim->Auto(1);  // starts the round and runs tick 1
  while (static_cast<int>(out.size()) < passes && sim->TimerEnabled()) {
    const int score = sim.state().Score;
    const Scene& s = sim.scene();
    const int lefts[] = {s.pair1Upper.Left, s.pair2Upper.Left, s.pair3Upper.Left};
    sim->Auto(1);
    if (sim.state().Score != score) {
      int left = 0;
      for (int l : lefts) {
        if (l > 40 && l < 50) left = l;
      }
      out.push_back({sim.state().TickNo, left});
    }
  }
  return out;
}

TEST(Obstacles, PassesFallOnFixedTicksWhateverTheGaps) {
  const SimOptions cases[] = {testing::Gaps({225}), testing::Gaps({50, 399}), testing::Gaps({399, 50}),
                              testing::Seed(1), testing::Seed(77)};
  for (const auto& options : cases) {
    const auto passes = PlayPasses(options, 42);
    ASSERT_EQ(passes.size(), 42u);
    // The first pass on tick 55; from there the gaps between passes repeat
    // with the three pairs: 31, 31 and 35 ticks, whatever the gaps.
    EXPECT_EQ(passes[0].tick, 55);
    const int cycle[] = {31, 31, 35};
    // Pairs 1, 2, 3 cross the scoring window at 48, 45 and 42, each exactly once.
    const int crossing[] = {48, 45, 42};
    for (std::size_t i = 0; i < passes.size(); ++i) {
      EXPECT_EQ(passes[i].left, crossing[i % 3]) << i;
      if (i > 0) {
        EXPECT_EQ(passes[i].tick - passes[i - 1].tick, cycle[(i - 1) % 3]) << i;
      }
    }
  }
}

// A fixture that places pair 1 and the rocket by hand in a running round; the
// other pairs are far to the right.
class Placed : public ::testing::Test {
 protected:
  void SetUp() override {
    sim->Key(32);
    state().GapY1 = 200;
  }
  void PlacePair1(int left) {
    Scene& s = sim.scene();
    s.pair1Upper.Left = s.pair1Lower.Left = left;
    s.pair1Upper.Top = state().GapY1 - 600;
    s.pair1Lower.Top = state().GapY1 + 200;
  }
  GameState& state() { return sim.state(); }
  Sim sim;
};

TEST_F(Placed, HitTestEdges) {
  struct Case {
    int left, top;
    bool hit;
    const char* why;
  };
  const Case cases[] = {
      {40, 200, false, "top at the gap top"},
      {40, 199, true, "top one above the gap top: upper hit"},
      {40, 360, false, "lower allowance: top at gap + 160"},
      {40, 361, true, "top at gap + 161: lower hit"},
      {40, -400, true, "above the window, pair in range"},
      {79, 100, true, "range edge: 40 > 79 - 40, so in range"},
      {80, 100, false, "range edge: 80 - 40 = 40 is not below 40"},
      {-59, 100, true, "range edge on the far side"},
      {-60, 100, false, "passed: 40 is not below -60 + 100"},
  };
  for (const Case& c : cases) {
    PlacePair1(c.left);
    sim.scene().shuttle.Top = c.top;
    EXPECT_EQ(sim->game().HitsObstacle(), c.hit) << c.why;
  }
}

TEST_F(Placed, HitAndPassOnTheSameTick) {
  PlacePair1(48);                 // in the scoring window
  sim.scene().shuttle.Top = 400;  // below the gap: a hit before the move
  sim->Tick(1);
  EXPECT_EQ(state().Score, 1);
  EXPECT_EQ(sim.scene().scoreLabel.Caption(), "1");
  EXPECT_EQ(sim.scene().bestScoreValue.Caption(), "1");
  EXPECT_FALSE(sim->TimerEnabled());  // crashed before the move
  EXPECT_TRUE(sim.scene().explosion.Visible);
  EXPECT_EQ(sim.scene().explosion.Top, 400);
}

TEST_F(Placed, CrashAfterTheMoveIsDroppedBySpaceBeforeTheNextTick) {
  PlacePair1(92);  // out of range now (92 - 40 > 40), in range after the move (79)
  state().BoostTicks = 0;
  state().FallSpeed = 0;
  sim.scene().shuttle.Top = 195;  // falls 3 to 198, above the gap top 200: an upper hit after the move
  sim->Tick(1);
  ASSERT_EQ(state().CrashMarker, 1323);
  ASSERT_TRUE(sim->TimerEnabled());
  sim->Key(32);  // a new round, with nothing shown of the crash
  EXPECT_EQ(state().CrashMarker, 0);
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_FALSE(sim.scene().explosion.Visible || sim.scene().gameOver.Visible);
  EXPECT_TRUE(sim.scene().shuttle.Visible);
}

TEST_F(Placed, CrashAfterTheMoveEndsTheRoundOnTheNextTick) {
  PlacePair1(92);
  sim.scene().shuttle.Top = 195;
  sim->Tick(1);
  ASSERT_EQ(state().CrashMarker, 1323);
  const int top = sim.scene().shuttle.Top;
  sim->Tick(1);
  EXPECT_FALSE(sim->TimerEnabled());
  EXPECT_TRUE(sim.scene().explosion.Visible);
  EXPECT_EQ(sim.scene().explosion.Top, top);
}

TEST(Obstacles, RecycledPairGetsItsGapAtOnceAndItsTopsNextTick) {
  Sim sim(testing::Gaps({100, 110, 120, 130, 140, 150, 377}));
  sim->Key(32);  // gaps 130, 140, 150
  Scene& s = sim.scene();
  s.pair1Upper.Left = s.pair1Lower.Left = -490;  // below -500 after this tick's move
  sim.scene().shuttle.Top = 230;
  sim->Tick(1);
  EXPECT_EQ(sim.state().GapY1, 377);
  EXPECT_EQ(s.pair1Upper.Left, 750);
  EXPECT_EQ(s.pair1Lower.Left, 750);
  EXPECT_EQ(s.pair1Upper.Top, 130 - 600);  // still the old gap's
  sim->Tick(1);
  EXPECT_EQ(s.pair1Upper.Top, 377 - 600);
  EXPECT_EQ(s.pair1Lower.Top, 377 + 200);
  EXPECT_EQ(s.pair1Upper.Left, 737);
}

TEST(Obstacles, BestScoreFollowsOnlyAHigherScore) {
  Sim sim;
  sim->Key(32);
  sim.scene().bestScoreValue.SetCaption("3");
  sim->Auto(152);  // four passes
  EXPECT_EQ(sim.state().Score, 4);
  EXPECT_EQ(sim.scene().bestScoreValue.Caption(), "4");
  sim.scene().bestScoreValue.SetCaption("10");
  sim->Auto(31);
  EXPECT_EQ(sim.scene().bestScoreValue.Caption(), "10");
}

}  // namespace
}  // namespace corvane
