// Round control and the keyboard: waiting, starting, boosting, restarting.
#include <gtest/gtest.h>

#include "sim_helpers.h"

namespace corvane {
namespace {

using testing::Sim;

TEST(Round, KeysOtherThanSpaceOnlyShowTheBestScore) {
  // 31 and 33 are the neighbours of space, 32. 288 is 256 + 32, so it would pass for space if the
  // key were cut to its low byte.
  for (int key : {0, 13, 27, 65, 31, 33, 288, 65535}) {
    // A fresh game for each key, so labels shown by one key can't satisfy the checks for the next.
    Sim sim;
    sim->Key(static_cast<std::uint16_t>(key));
    const Scene& s = sim.scene();
    EXPECT_TRUE(s.bestScoreValue.Visible && s.bestScoreCaption.Visible) << key;
    EXPECT_TRUE(s.startScreen.Visible) << key;
    EXPECT_TRUE(sim.state().WaitingForStart) << key;
    EXPECT_FALSE(sim->TimerEnabled()) << key;
    EXPECT_EQ(sim.state().BoostTicks, 0) << key;
    EXPECT_EQ(s.shuttle.picture, Picture::Glide) << key;
  }
}

TEST(Round, FirstSpaceHidesTheStartScreenAndStartsWithoutBoost) {
  Sim sim(testing::Gaps({100, 200, 300, 110, 210, 310}));
  sim->Key(32);
  // These are references, so the checks after the tick below see the updated scene.
  const Scene& s = sim.scene();
  const GameState& g = sim.state();
  EXPECT_FALSE(s.startScreen.Visible);
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_FALSE(g.WaitingForStart);
  EXPECT_EQ(g.BoostTicks, 0);                    // the round start clears the key's boost
  EXPECT_EQ(s.shuttle.picture, Picture::Boost);  // until the first tick
  EXPECT_EQ(s.shuttle.Top, 250);
  // Creation drew 100, 200, 300; the round draws the next three.
  EXPECT_EQ(g.GapY1, 110);
  EXPECT_EQ(g.GapY2, 210);
  EXPECT_EQ(g.GapY3, 310);
  // The pairs start 400 apart, at 750, 1150 and 1550, with both halves of a pair at the same Left.
  EXPECT_EQ(s.pair1Upper.Left, 750);
  EXPECT_EQ(s.pair1Lower.Left, 750);
  EXPECT_EQ(s.pair2Upper.Left, 1150);
  EXPECT_EQ(s.pair2Lower.Left, 1150);
  EXPECT_EQ(s.pair3Lower.Left, 1550);
  EXPECT_EQ(s.pair3Upper.Left, 1550);
  sim->Tick(1);
  // With no boost left from the starting key, the first tick lowers the shuttle by 3, from 250.
  EXPECT_EQ(s.shuttle.Top, 253);
  EXPECT_EQ(s.shuttle.picture, Picture::Glide);
}

// A repeated key sets the boost back to 8 rather than adding to it: after a tick leaves 7, the
// next key gives 8, not 15.
TEST(Round, HeldSpaceKeepsTheBoostAtEight) {
  Sim sim;
  sim->Key(32);
  sim->Tick(3);
  for (int repeat = 0; repeat < 4; ++repeat) {
    sim->Key(32);  // auto-repeat
    EXPECT_EQ(sim.state().BoostTicks, 8);
    sim->Tick(1);
    EXPECT_EQ(sim.state().BoostTicks, 7);
  }
}

TEST(Round, RestartAfterACrashKeepsBestScoreAndStars) {
  Sim sim;
  sim->Key(32);
  sim->Tick(100);  // falls to the floor
  // The restart needs a round that has really ended; in a running round the later space would just
  // boost.
  ASSERT_FALSE(sim->TimerEnabled());
  ASSERT_GE(sim.state().CrashMarker, 572);
  sim.scene().bestScoreValue.SetCaption("7");  // as if an earlier round had scored 7
  // Plain copies taken after the crash, to be compared once the restart has put the shuttle and
  // the pairs back at their starting places.
  const int slow = sim.scene().slowStarsA.Left;
  const int fast = sim.scene().fastStarsA.Left;

  sim->Key(65);  // not space: nothing starts
  EXPECT_FALSE(sim->TimerEnabled());
  EXPECT_TRUE(sim.scene().gameOver.Visible);

  sim->Key(32);
  const Scene& s = sim.scene();
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_EQ(sim.state().CrashMarker, 0);
  EXPECT_EQ(sim.state().TickNo, 0);
  EXPECT_FALSE(s.gameOver.Visible || s.explosion.Visible);
  EXPECT_TRUE(s.shuttle.Visible);
  EXPECT_EQ(s.shuttle.Top, 250);
  EXPECT_EQ(s.bestScoreValue.Caption(), "7");
  EXPECT_EQ(s.slowStarsA.Left, slow);
  EXPECT_EQ(s.fastStarsA.Left, fast);
  EXPECT_EQ(s.pair1Upper.Left, 750);
}

// Space after the crash starts a round but leaves the label alone; the first tick writes the new
// score. The 5 is set by hand so that an old score can be told from the new round's 0.
TEST(Round, ScoreLabelKeepsTheLastRoundUntilTheFirstTick) {
  Sim sim;
  sim->Key(32);
  sim->Tick(100);
  sim.scene().scoreLabel.SetCaption("5");
  sim->Key(32);
  EXPECT_EQ(sim.scene().scoreLabel.Caption(), "5");
  sim->Tick(1);
  EXPECT_EQ(sim.scene().scoreLabel.Caption(), "0");
}

}  // namespace
}  // namespace corvane
