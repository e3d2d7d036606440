// Frame composition against one plain 600 x 600 frame copy: the start frame and
// a mid-round frame with every layer showing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "scene/painter.h"
#include "sim/simulator.h"

namespace {

using corvane::Painter;
using corvane::Simulator;

Painter& SharedPainter() {
  static Painter painter;
  return painter;
}

void BM_ComposeStartFrame(benchmark::State& st) {
  std::ostringstream quiet;
  Simulator sim({.gaps = std::vector<std::int32_t>{225}}, quiet);
  Painter& p = SharedPainter();
  for (auto _ : st) benchmark::DoNotOptimize(p.Paint(sim.scene()));
}

void BM_ComposeMidRoundFrame(benchmark::State& st) {
  std::ostringstream quiet;
  Simulator sim({.gaps = std::vector<std::int32_t>{225}}, quiet);
  sim.Auto(200);  // columns on screen, stars mid-scroll, score and record shown
  sim.Key(65);
  Painter& p = SharedPainter();
  for (auto _ : st) benchmark::DoNotOptimize(p.Paint(sim.scene()));
}

void BM_MemcpyFrame(benchmark::State& st) {
  std::vector<std::uint32_t> a(600 * 600, 0x123456), b(600 * 600);
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ComposeStartFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMidRoundFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemcpyFrame)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
