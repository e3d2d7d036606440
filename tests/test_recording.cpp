// Recordings: sessions written as corvane-sim scripts, and played back exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/recording.h"
#include "sim/simulator.h"

namespace corvane {
namespace {

TEST(Recording, WritesHeaderKeysTickRunsAndClose) {
  RecordingWriter w("corvane 1.0.0,", "2026-12-15 12:00:00 UTC", 18446744073709551615u);
  w.Key(65);
  w.Key(32);
  for (int i = 0; i < 3; ++i) w.Tick();
  EXPECT_TRUE(w.HoldsTicks());
  w.Key(32);
  w.Tick();
  w.EndTickRun();  // a flush splits a run; the script means the same
  w.Tick();
  w.Close();
  EXPECT_EQ(w.Take(),
            "# recorded by corvane 1.0.0, 2026-12-15 12:00:00 UTC\n"
            "seed 18446744073709551615\n"
            "rules 1\n"
            "key 65\nkey 32\ntick 3\nkey 32\ntick 1\ntick 1\nclose\n");
  EXPECT_EQ(w.Take(), "");
  // A run longer than one line may count is written over several.
  w.Add({ScriptEvent::Ticks, 2'500'000'000u});
  w.EndTickRun();
  EXPECT_EQ(w.Take(), "tick 1000000000\ntick 1000000000\ntick 500000000\n");
}

// Random sessions, noted as the simulator handles them and written down, run
// again from the written script: the same trace, line for line, and the same
// events.
TEST(Recording, WrittenSessionsReplayLineForLine) {
  std::mt19937_64 rng(19);
  for (int session = 0; session < 16; ++session) {
    const std::uint64_t seed = rng();
    SimOptions o;
    o.seed = seed;
    o.seeded = true;
    o.trace = true;
    std::ostringstream played;
    std::vector<ScriptEvent> events;
    Simulator sim(o, played);
    sim.LogEventsTo(&events);
    for (int step = 0; step < 60 && sim.Open(); ++step) {
      switch (rng() % 5) {
        case 0:
          sim.Key(32);
          break;
        case 1:
          sim.Key(static_cast<std::uint16_t>(rng() % 65536));
          break;
        case 2:
          sim.Tick(rng() % 40);
          break;
        default:
          sim.Auto(rng() % 200);
          break;
      }
    }
    if (rng() % 2) sim.CloseWindow();

    RecordingWriter w("test", "now", seed);
    for (const ScriptEvent& e : events) w.Add(e);
    w.EndTickRun();
    const std::string script = w.Take();

    std::istringstream in(script);
    std::ostringstream replayed;
    std::vector<ScriptEvent> again;
    SimOptions traced;
    traced.trace = true;
    const ScriptRun run = RunScriptFromStart(traced, in, replayed, &again);
    ASSERT_FALSE(run.error) << run.error->message;
    EXPECT_EQ(replayed.str(), played.str()) << "session " << session << ":\n" << script;
    EXPECT_EQ(again, events) << "session " << session;
    EXPECT_EQ(run.sim->SummaryLine(), sim.SummaryLine());
  }
}

// A check in shares (a page checking a long recording between its frames)
// comes to what the run in one go comes to, wherever the shares end: the same
// refusal on the same line, the same seed, the same events, nothing read past
// a refusal or the close.
TEST(Recording, ARunInSharesComesToWhatTheWholeRunComesTo) {
  const std::string blanks(40, '\n');
  const std::string scripts[] = {
      "",
      "\n\n# only comments\n",
      "seed 7\nrules 1\nkey 32\ntick 3\nauto 2\nkey 32\ntick 1\nclose\nnot a command\n",
      blanks + "seed 7\n" + blanks + "key 32\ntick 9",
      "key 32\ntick 2\nkey 32\n" + blanks + "jump 3\ntick 1\n",
      "seed 7\nseed 8\n",
      "seed x\nkey 32\n",
      "seed 1 2\n",
      "rules 2\nkey 32\n",
      "tick " + std::string(5000, '1') + "\nkey 32\n",
      blanks + std::string(5000, '#') + "\n",
      "key 32\nclose\njump\n",
  };
  const auto run = [](const std::string& script, std::size_t share, std::vector<ScriptEvent>& events) {
    std::istringstream in(script);
    std::ostringstream trace;
    SimOptions check;
    check.checkOnly = true;
    ScriptRunner runner(check, in, trace, &events);
    std::uint64_t read = 0;
    while (runner.Run(share)) {
      EXPECT_GT(runner.BytesRead(), read) << "a share reads at least a line";
      read = runner.BytesRead();
    }
    EXPECT_FALSE(runner.Run(share)) << "over is over";
    return runner.Take();
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script.substr(0, 60));
    std::vector<ScriptEvent> whole;
    const ScriptRun once = run(script, SIZE_MAX, whole);
    for (const std::size_t share : {std::size_t{1}, std::size_t{6}, std::size_t{7}, std::size_t{41}}) {
      SCOPED_TRACE(share);
      std::vector<ScriptEvent> events;
      const ScriptRun shared = run(script, share, events);
      ASSERT_EQ(shared.error.has_value(), once.error.has_value());
      if (once.error) {
        EXPECT_EQ(shared.error->line, once.error->line);
        EXPECT_EQ(shared.error->message, once.error->message);
      }
      ASSERT_TRUE(shared.sim);
      EXPECT_EQ(shared.seedLine, once.seedLine);
      if (once.seedLine) {
        EXPECT_EQ(shared.sim->Seed(), once.sim->Seed());
      }
      EXPECT_EQ(events, whole);
    }
  }
}

}  // namespace
}  // namespace corvane
