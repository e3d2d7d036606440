// The rules' own cost: one tick, one autopilot decision; then the autopilot's
// record over many random gap sequences and the hardest ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/autopilot.h"
#include "sim/simulator.h"

namespace {

using corvane::SimOptions;
using corvane::Simulator;

void BM_Tick(benchmark::State& st) {
  std::ostringstream quiet;
  Simulator sim({.gaps = std::vector<std::int32_t>{225}}, quiet);
  sim.Key(32);
  const auto scene = sim.scene();
  const auto state = sim.state();
  for (auto _ : st) {
    sim.game().Tick();
    if (sim.state().TickNo > 10) {  // keep the rocket in the air, as in play
      sim.game().scene = scene;
      sim.game().state = state;
    }
  }
}

// A decision on a course the autopilot has not seen before: the whole search.
// It alternates between two rounds, so nothing learned on one applies to the other.
void BM_AutopilotFreshDecision(benchmark::State& st) {
  std::ostringstream quiet;
  Simulator a({.gaps = std::vector<std::int32_t>{50, 399}}, quiet);
  Simulator b({.gaps = std::vector<std::int32_t>{399, 50}}, quiet);
  a.Auto(700);
  b.Auto(700);
  corvane::Autopilot autopilot;
  bool flip = false;
  for (auto _ : st) {
    const Simulator& sim = (flip = !flip) ? a : b;
    benchmark::DoNotOptimize(autopilot.WantsSpace(sim.scene(), sim.state(), true));
  }
}

// corvane-sim's own work with the autopilot: a decision, then a tick; round after
// round, since the autopilot starts the next one after a crash.
void BM_SimAutopilotTick(benchmark::State& st) {
  std::ostringstream quiet;
  Simulator sim({.gaps = std::vector<std::int32_t>{225, 120, 330, 80, 380}}, quiet);
  for (auto _ : st) sim.Auto(1);
  st.SetItemsProcessed(st.iterations());
}

BENCHMARK(BM_Tick)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AutopilotFreshDecision)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SimAutopilotTick)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

// One round played by the autopilot until 42 passes or a crash; returns passes.
int AutopilotRound(const SimOptions& o) {
  std::ostringstream quiet;
  Simulator sim(o, quiet);
  sim.Auto(1);
  while (sim.TimerEnabled() && sim.state().Score < 42) sim.Auto(1);
  return sim.state().Score;
}

// Collects the medians of the repeated benchmarks and prints the frame ratios.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedCPUTime();
      if (r.aggregate_name == "stddev") spreads[r.run_name.function_name] = r.GetAdjustedCPUTime();
    }
  }
  std::map<std::string, double> medians, spreads;
};

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Every figure beside the frame copy measured in this same run. CPU time: on a
  // machine shared with other work, wall time also counts the waits for a core.
  auto& m = reporter.medians;
  if (m.count("BM_MemcpyFrame")) {
    const double copy = m["BM_MemcpyFrame"];
    std::printf(
        "\nmedians (CPU time) with their standard deviation, and their ratio to one 600 x 600\n"
        "frame memcpy (%.0f ns) of the same run, beside the goal for that ratio:\n",
        copy);
    struct Figure {
      const char* name;
      const char* label;
      const char* goal;
    };
    for (const Figure& f : std::vector<Figure>{
             {"BM_ComposeStartFrame", "compose start frame", ""},
             {"BM_ComposeMidRoundFrame", "compose mid-round frame", ""},
             {"BM_ComposeMidRoundFrameBlits", "  the same, the stars blitted, not drawn as dots", ""},
             {"BM_ComposePresentMidRound", "compose + present mid-round, window surface", ""},
             {"BM_ComposeScalePresentMidRoundScale2", "the same at --scale 2 (compose + scale + present)", "<= 6"},
             {"BM_Tick", "one tick of the rules", ""},
             {"BM_AutopilotFreshDecision", "one autopilot decision from nothing", ""},
             {"BM_SimAutopilotTick", "corvane-sim tick with the autopilot", ""}}) {
      if (!m.count(f.name)) continue;
      const double t = m[f.name];
      std::printf("  %-50s %10.0f ns +- %4.1f %%  %6.2f x memcpy", f.label, t,
                  t > 0 ? 100 * reporter.spreads[f.name] / t : 0.0, t / copy);
      if (*f.goal) std::printf("  (goal %s x)", f.goal);
      if (std::string_view(f.name) == "BM_SimAutopilotTick") std::printf("  (%.0f ticks/s)", 1e9 / t);
      std::printf("\n");
    }
  }

  // corvane-sim beside its floors: the rules replaying the autopilot's presses,
  // and those replayed lines formatted and written 64 KB at a time.
  for (const auto& [name, floor, label] : std::vector<std::tuple<std::string, std::string, const char*>>{
           {"BM_SimAuto", "BM_ReplayPresses", "corvane-sim auto, no trace"},
           {"BM_SimAutoTraced", "BM_ReplayPressesTraced", "corvane-sim auto, traced"}}) {
    if (!m.count(name) || !m.count(floor)) continue;
    if (name == "BM_SimAuto")
      std::printf("\ncorvane-sim, 100,000 periods of seed 1 (median CPU time), beside its floor:\n");
    // The benchmarks time whole runs of 100,000 periods, in milliseconds.
    const double perSecond = 1e5 / (m[name] / 1e3), floorPerSecond = 1e5 / (m[floor] / 1e3);
    std::printf("  %-28s %6.2f M periods/s; floor %6.2f M/s; ratio %.2f\n", label, perSecond / 1e6,
                floorPerSecond / 1e6, m[name] / m[floor]);
  }

  // The autopilot's record: 1,000 random seeds and the hardest sequences.
  const int seeds = 1000;
  int won = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int s = 1; s <= seeds; ++s) {
    SimOptions o;
    o.seed = static_cast<std::uint64_t>(s);
    o.seeded = true;
    won += AutopilotRound(o) >= 42;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\nautopilot: %d of %d random seeds passed 42 pairs of columns in one round (%.1f s)\n", won, seeds,
              secs);
  const std::vector<std::vector<std::int32_t>> hard{{50, 399}, {399, 50}, {50}, {399}, {50, 50, 399}, {399, 399, 50}};
  for (const auto& g : hard) {
    SimOptions o;
    o.gaps = g;
    std::string name;
    for (auto v : g) name += std::to_string(v) + ",";
    std::printf("autopilot on gaps %-14s %d passes\n", name.c_str(), AutopilotRound(o));
  }
  return 0;
}
