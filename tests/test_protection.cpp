// The two protective checks: they close the window when the tuning constants or
// the crash state have been tampered with, and never in legitimate play.
#include <gtest/gtest.h>

#include <random>

#include "game/tuning.h"
#include "sim_helpers.h"

namespace corvane {
namespace {

using testing::Sim;

TEST(Protection, IntegrityCheckClosesOnAlteredConstants) {
  struct Case {
    std::int32_t Tuning::*field;
    std::int32_t value;
  };
  const Case cases[] = {{&Tuning::BoostRise, 30}, {&Tuning::Floor, 9000}, {&Tuning::ObstacleSpeed, 1}};
  for (const Case& c : cases) {
    SimOptions traced = testing::Gaps({225});
    traced.trace = true;
    Sim sim(traced);
    const std::int32_t saved = tuning.*c.field;
    tuning.*c.field = c.value;
    sim->Key(65);
    tuning.*c.field = saved;
    EXPECT_FALSE(sim->Open());
    EXPECT_NE(sim.out.str().find("\"ev\":\"close\""), std::string::npos);
  }
  Sim untouched;
  untouched->Key(65);
  EXPECT_TRUE(untouched->Open());
}

TEST(Protection, TamperGuardClosesOnAnImpossibleCrashState) {
  Sim sim;
  sim->Key(32);
  sim->Tick(2);
  sim.state().CrashMarker = 99;
  sim->Tick(1);
  EXPECT_FALSE(sim->Open());

  Sim moved;
  moved->Key(32);
  moved.scene().shuttle.Left = 60;
  moved->Tick(1);
  EXPECT_FALSE(moved->Open());
}

// Long random sequences of keys, ticks and autopilot play never trip either check.
TEST(Protection, NeverFiresInLegitimatePlay) {
  std::mt19937_64 rng(20261215);
  for (int run = 0; run < 120; ++run) {
    Sim sim(testing::Seed(rng()));
    for (int step = 0; step < 600 && sim->Open(); ++step) {
      switch (rng() % 6) {
        case 0:
        case 1:
          sim->Key(32);
          break;
        case 2:
          sim->Key(static_cast<std::uint16_t>(rng() % 65536));
          break;
        case 3:
          sim->Auto(rng() % 200);
          break;
        default:
          sim->Tick(rng() % 40);
          break;
      }
    }
    ASSERT_TRUE(sim->Open()) << "run " << run;
  }
}

}  // namespace
}  // namespace corvane
