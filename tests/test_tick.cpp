// The tick: the rocket's fall and boost, the floor, the crash and the stars.
#include <gtest/gtest.h>

#include "sim_helpers.h"

namespace corvane {
namespace {

using testing::Sim;

TEST(Tick, UnboostedFallAndTheFloor) {
  Sim sim;
  sim->Key(32);
  std::vector<int> tops;
  int crashTick = 0;
  while (sim->TimerEnabled()) {
    const int before = sim.scene().shuttle.Top;
    sim->Tick(1);
    if (!sim->TimerEnabled()) {
      crashTick = sim.state().TickNo;
      EXPECT_GT(before, 572);
      EXPECT_EQ(sim.scene().explosion.Top, before);  // the explosion takes the top before the move
      EXPECT_EQ(sim.scene().explosion.Left, 40);
    } else {
      tops.push_back(sim.scene().shuttle.Top);
    }
  }
  // 3, 5, 7, ... px per tick: 250 + n (n + 2).
  for (std::size_t n = 1; n <= tops.size(); ++n) EXPECT_EQ(tops[n - 1], 250 + static_cast<int>(n * (n + 2))) << n;
  EXPECT_EQ(tops[0], 253);
  EXPECT_EQ(tops[1], 258);
  EXPECT_EQ(tops[2], 265);
  EXPECT_EQ(tops.back(), 573);
  EXPECT_EQ(crashTick, 18);
  const Scene& s = sim.scene();
  EXPECT_FALSE(s.shuttle.Visible);
  EXPECT_TRUE(s.explosion.Visible && s.gameOver.Visible);
  EXPECT_EQ(sim.state().CrashMarker, 572);
  // The rest of the crash tick still ran: the hidden rocket moved on.
  EXPECT_EQ(s.shuttle.Top, 573 + 37);
}

TEST(Tick, DivePictureFromTheNinthFallingTick) {
  Sim sim;
  sim->Key(32);
  for (int n = 1; n <= 10; ++n) {
    sim->Tick(1);
    EXPECT_EQ(sim.scene().shuttle.picture, n >= 9 ? Picture::Dive : Picture::Glide) << n;
  }
}

TEST(Tick, BoostLiftsOneHundredTwentyAndTheFallRestartsAtThree) {
  Sim sim;
  sim->Key(32);
  sim->Tick(4);  // falling, FallSpeed 8
  const int top = sim.scene().shuttle.Top;
  sim->Key(32);
  for (int i = 1; i <= 8; ++i) {
    sim->Tick(1);
    EXPECT_EQ(sim.scene().shuttle.Top, top - 15 * i);
    EXPECT_EQ(sim.state().FallSpeed, 0);
    EXPECT_EQ(sim.scene().shuttle.picture, Picture::Boost);
  }
  sim->Tick(1);
  EXPECT_EQ(sim.scene().shuttle.Top, top - 120 + 3);
  EXPECT_EQ(sim.scene().shuttle.picture, Picture::Glide);
}

// The star tiles jump once their left is below -600, landing on 600. The tick's
// star step is run directly, so no round has to last 1201 ticks to show it.
TEST(Tick, StarTilesJumpOnTheirOwnSchedule) {
  Sim sim;
  const Scene& s = sim.scene();
  struct Check {
    int tick, slowA, slowB, fastA, fastB;
  };
  const Check checks[] = {
      {300, -300, 300, -600, 0}, {301, -301, 299, 600, -2},  // fast A jumps; B stands 602 to its left
      {600, -600, 0, 2, -600},   {601, 600, -1, 0, 600},     // slow A jumps from -601; B at -1
      {1200, 1, -600, 4, -598},  {1201, 0, 600, 2, -600},    // slow B jumps: 600 apart again
  };
  int done = 0;
  for (const Check& c : checks) {
    for (; done < c.tick; ++done) sim->game().ScrollStars();
    EXPECT_EQ(s.slowStarsA.Left, c.slowA) << c.tick;
    EXPECT_EQ(s.slowStarsB.Left, c.slowB) << c.tick;
    EXPECT_EQ(s.fastStarsA.Left, c.fastA) << c.tick;
    EXPECT_EQ(s.fastStarsB.Left, c.fastB) << c.tick;
  }
}

TEST(Tick, IdlePeriodsChangeNothing) {
  Sim sim;
  const std::string before = sim->TraceLine("tick");
  sim->Tick(1000000);
  EXPECT_EQ(sim->TraceLine("tick"), before);
}

}  // namespace
}  // namespace corvane
