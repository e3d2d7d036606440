// Round control and the keyboard: waiting, starting, boosting, restarting.
#include <gtest/gtest.h>

#include "sim_helpers.h"

namespace corvane {
namespace {

using testing::Sim;

TEST(Round, KeysOtherThanSpaceOnlyShowTheBestScore) {
  for (int key : {0, 13, 27, 65, 31, 33, 288, 65535}) {
    Sim sim;
    sim->Key(static_cast<std::uint16_t>(key));
    const Scene& s = sim.scene();
    EXPECT_TRUE(s.Label3.Visible && s.Label4.Visible) << key;
    EXPECT_TRUE(s.Image11.Visible) << key;
    EXPECT_TRUE(sim.state().WaitingForStart) << key;
    EXPECT_FALSE(sim->TimerEnabled()) << key;
    EXPECT_EQ(sim.state().BoostTicks, 0) << key;
    EXPECT_EQ(s.Image1.picture, Picture::Glide) << key;
  }
}

TEST(Round, FirstSpaceHidesTheStartScreenAndStartsWithoutBoost) {
  Sim sim(testing::Gaps({100, 200, 300, 110, 210, 310}));
  sim->Key(32);
  const Scene& s = sim.scene();
  const GameState& g = sim.state();
  EXPECT_FALSE(s.Image11.Visible);
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_FALSE(g.WaitingForStart);
  EXPECT_EQ(g.BoostTicks, 0);  // the round start clears the key's boost
  EXPECT_EQ(s.Image1.picture, Picture::Boost);  // until the first tick
  EXPECT_EQ(s.Image1.Top, 250);
  // Creation drew 100, 200, 300; the round draws the next three.
  EXPECT_EQ(g.GapY1, 110);
  EXPECT_EQ(g.GapY2, 210);
  EXPECT_EQ(g.GapY3, 310);
  EXPECT_EQ(s.Image2.Left, 750);
  EXPECT_EQ(s.Image3.Left, 750);
  EXPECT_EQ(s.Image4.Left, 1150);
  EXPECT_EQ(s.Image5.Left, 1150);
  EXPECT_EQ(s.Image6.Left, 1550);
  EXPECT_EQ(s.Image7.Left, 1550);
  sim->Tick(1);
  EXPECT_EQ(s.Image1.Top, 253);
  EXPECT_EQ(s.Image1.picture, Picture::Glide);
}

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
  ASSERT_FALSE(sim->TimerEnabled());
  ASSERT_GE(sim.state().CrashMarker, 572);
  sim.scene().Label3.SetCaption("7");  // as if an earlier round had scored 7
  const int slow = sim.scene().Image13.Left;
  const int fast = sim.scene().Image15.Left;

  sim->Key(65);  // not space: nothing starts
  EXPECT_FALSE(sim->TimerEnabled());
  EXPECT_TRUE(sim.scene().Image17.Visible);

  sim->Key(32);
  const Scene& s = sim.scene();
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_EQ(sim.state().CrashMarker, 0);
  EXPECT_EQ(sim.state().TickNo, 0);
  EXPECT_FALSE(s.Image17.Visible || s.Image12.Visible);
  EXPECT_TRUE(s.Image1.Visible);
  EXPECT_EQ(s.Image1.Top, 250);
  EXPECT_EQ(s.Label3.Caption(), "7");
  EXPECT_EQ(s.Image13.Left, slow);
  EXPECT_EQ(s.Image15.Left, fast);
  EXPECT_EQ(s.Image2.Left, 750);
}

TEST(Round, ScoreLabelKeepsTheLastRoundUntilTheFirstTick) {
  Sim sim;
  sim->Key(32);
  sim->Tick(100);
  sim.scene().Label1.SetCaption("5");
  sim->Key(32);
  EXPECT_EQ(sim.scene().Label1.Caption(), "5");
  sim->Tick(1);
  EXPECT_EQ(sim.scene().Label1.Caption(), "0");
}

}  // namespace
}  // namespace corvane
