// The autopilot passes 42 columns in one round on any gap sequence; the full
// 1,000-seed measurement is in the benchmark program.
#include <gtest/gtest.h>

#include "sim_helpers.h"

namespace corvane {
namespace {

int PassesInOneRound(SimOptions options, int ticks) {
  testing::Sim sim(std::move(options));
  sim->Auto(1);
  for (int i = 1; i < ticks && sim->TimerEnabled(); ++i) sim->Auto(1);
  return sim->TimerEnabled() || sim.state().CrashMarker == 0 ? sim.state().Score : -sim.state().Score;
}

TEST(Autopilot, HardestSequences) {
  const std::vector<std::vector<std::int32_t>> sequences{
      {50, 399}, {399, 50}, {50}, {399}, {50, 50, 399}, {399, 399, 50}, {50, 399, 399, 50, 225}};
  for (const auto& gaps : sequences) {
    EXPECT_GE(PassesInOneRound(testing::Gaps(gaps), 1378), 42) << gaps.front() << "," << gaps.back();
  }
}

TEST(Autopilot, RandomSeeds) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    EXPECT_EQ(PassesInOneRound(testing::Seed(seed), 1378), 42) << "seed " << seed;
  }
}

TEST(Autopilot, StartsARoundWhenNoneIsRunning) {
  testing::Sim sim;
  sim->Auto(1);
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_EQ(sim.state().TickNo, 1);
  sim.scene().Image1.Top = 5000;
  sim->Tick(1);  // crash
  ASSERT_FALSE(sim->TimerEnabled());
  sim->Auto(1);
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_EQ(sim.state().TickNo, 1);
}

}  // namespace
}  // namespace corvane
