// The autopilot passes 42 pairs of columns in one round on any gap sequence, replays
// recorded games, and answers as a fresh one would whatever it kept. The
// benchmark program plays 1,000 seeds and prints its record.
#include <gtest/gtest.h>

#include "sim_helpers.h"

namespace corvane {
namespace {

int PassesInOneRound(const SimOptions& options, int ticks) {
  testing::Sim sim(options);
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
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    EXPECT_EQ(PassesInOneRound(testing::Seed(seed), 1378), 42) << "seed " << seed;
  }
}

// Recorded games: one letter a period of `auto 20000`, k for a space press and t
// for a tick, as FNV-1a digests. Like a demo that must replay identically, they
// catch any change in what the autopilot does or in the rules it looks ahead with.
TEST(Autopilot, ReplaysRecordedGames) {
  const struct {
    SimOptions options;
    std::uint64_t digest;
    int events;
  } games[] = {
      {testing::Seed(1), 0xb46f78e0bf94ad3a, 22983},
      {testing::Seed(2), 0x157e571dcb42603e, 23041},
      {testing::Gaps({50, 399}), 0x401566f0c0b83509, 26582},
      {testing::Gaps({399, 50, 225, 77}), 0x9b00690e1ed63c5b, 25014},
  };
  for (const auto& game : games) {
    testing::Sim sim(game.options);
    Autopilot autopilot;
    std::uint64_t digest = 0xcbf29ce484222325;
    int events = 0;
    auto record = [&](char c) {
      digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3;
      ++events;
    };
    for (int period = 0; period < 20000; ++period) {
      autopilot.BeforeTick(sim.scene(), sim.state(), sim->TimerEnabled(), [&](std::uint16_t key) {
        sim->Key(key);
        record('k');
      });
      if (sim->TimerEnabled()) record('t');
      sim->Tick(1);
    }
    EXPECT_EQ(digest, game.digest) << game.events << " events recorded, " << events << " played";
    EXPECT_EQ(events, game.events);
  }
}

// The autopilot keeps what it learned between decisions; its answers must still be
// those of one that starts from nothing, whatever happens between two ticks.
TEST(Autopilot, KeptKnowledgeGivesTheFreshAnswer) {
  struct Case {
    const char* what;
    SimOptions options;
    int everyNth;                                 // 0: nothing happens besides the autopilot
    void (*meddle)(testing::Sim& sim, int tick);  // what happens then
  };
  const Case cases[] = {
      {"plain play", testing::Seed(7), 0, nullptr},
      {"hardest gaps", testing::Gaps({50, 399}), 0, nullptr},
      {"extra presses", testing::Seed(11), 23, [](testing::Sim& sim, int) { sim->Key(32); }},
      {"pairs moved", testing::Seed(12), 41,
       [](testing::Sim& sim, int tick) { sim.scene().pair2Upper.Left -= 5 + tick % 30; }},
      {"gap changed", testing::Seed(13), 37, [](testing::Sim& sim, int) { sim.state().GapY2 = 50; }},
      {"rocket moved", testing::Seed(14), 29,
       [](testing::Sim& sim, int tick) { sim.scene().shuttle.Top += tick % 2 ? 60 : -60; }},
      {"crash and restart", testing::Seed(15), 300, [](testing::Sim& sim, int) { sim.scene().shuttle.Top = 5000; }},
  };
  for (const Case& c : cases) {
    testing::Sim sim(c.options);
    Autopilot kept;
    for (int tick = 1; tick <= 2500; ++tick) {
      if (c.everyNth && tick % c.everyNth == 0) c.meddle(sim, tick);
      const bool running = sim->TimerEnabled();
      const bool answer = kept.WantsSpace(sim.scene(), sim.state(), running);
      ASSERT_EQ(answer, Autopilot().WantsSpace(sim.scene(), sim.state(), running)) << c.what << ", tick " << tick;
      ASSERT_EQ(answer, kept.WantsSpace(sim.scene(), sim.state(), running)) << c.what << ", asked again, tick " << tick;
      if (answer) sim->Key(32);
      sim->Tick(1);
    }
  }
}

TEST(Autopilot, StartsARoundWhenNoneIsRunning) {
  testing::Sim sim;
  sim->Auto(1);
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_EQ(sim.state().TickNo, 1);
  sim.scene().shuttle.Top = 5000;
  sim->Tick(1);  // crash
  ASSERT_FALSE(sim->TimerEnabled());
  sim->Auto(1);
  EXPECT_TRUE(sim->TimerEnabled());
  EXPECT_EQ(sim.state().TickNo, 1);
}

}  // namespace
}  // namespace corvane
