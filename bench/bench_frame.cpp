// Frame composition against one plain 600 x 600 frame copy: the start frame and
// a mid-round frame with every layer showing, composed off-screen (the mid-round
// one also with the stars through SDL's keyed blit, not from their dots), and the
// mid-round frame composed and presented through a real window surface the way
// the game's window does it (SDL's offscreen video driver stands in for X).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/form.h"
#include "render/painter.h"
#include "sim/simulator.h"

namespace {

using corvane::Painter;
using corvane::Simulator;

Painter& SharedPainter() {
  static Painter painter;
  return painter;
}

// A frame of the benchmark's own, as corvane-sim paints into.
SDL_Surface* OwnFrame() {
  static corvane::SurfacePtr frame(
      SDL_CreateRGBSurfaceWithFormat(0, corvane::kFrameSize, corvane::kFrameSize, 32, SDL_PIXELFORMAT_XRGB8888));
  return frame.get();
}

// A round in full swing: columns on screen, stars mid-scroll, score and record shown.
Simulator& MidRound() {
  static std::ostringstream quiet;
  static std::unique_ptr<Simulator> sim;
  if (!sim) {
    sim = std::make_unique<Simulator>(corvane::SimOptions{.gaps = std::vector<std::int32_t>{225}}, quiet);
    sim->Auto(200);
    sim->Key(65);
  }
  return *sim;
}

void BM_ComposeStartFrame(benchmark::State& st) {
  std::ostringstream quiet;
  Simulator sim({.gaps = std::vector<std::int32_t>{225}}, quiet);
  Painter& p = SharedPainter();
  for (auto _ : st) p.Paint(sim.scene(), OwnFrame());
}

void BM_ComposeMidRoundFrame(benchmark::State& st) {
  Painter& p = SharedPainter();
  for (auto _ : st) p.Paint(MidRound().scene(), OwnFrame());
}

// Into the page canvas' byte order (XBGR8888), composed in place; beside it,
// the old way there: composed in XRGB8888 and converted by SDL's blit.
void BM_ComposeMidRoundFrameCanvasOrder(benchmark::State& st) {
  static Painter p;
  static corvane::SurfacePtr canvas(
      SDL_CreateRGBSurfaceWithFormat(0, corvane::kFrameSize, corvane::kFrameSize, 32, SDL_PIXELFORMAT_XBGR8888));
  for (auto _ : st) p.Paint(MidRound().scene(), canvas.get());
}

void BM_ComposeMidRoundFrameThenConvert(benchmark::State& st) {
  static corvane::SurfacePtr canvas(
      SDL_CreateRGBSurfaceWithFormat(0, corvane::kFrameSize, corvane::kFrameSize, 32, SDL_PIXELFORMAT_XBGR8888));
  Painter& p = SharedPainter();
  for (auto _ : st) {
    p.Paint(MidRound().scene(), OwnFrame());
    SDL_BlitSurface(OwnFrame(), nullptr, canvas.get(), nullptr);
  }
}

void BM_ComposeMidRoundFrameBlits(benchmark::State& st) {
  static Painter p(Painter::Sparse::Blits);
  for (auto _ : st) p.Paint(MidRound().scene(), OwnFrame());
}

// The window's own redraw: paint, then SDL_UpdateWindowSurface; at --scale 2
// the frame is painted into a frame of the form's own and scaled into the
// window's surface on the way (compare with four memcpy: the window is 4 x larger).
// Each redraw shows the next tick's frame, as the game's do, from a round
// recorded beforehand (the tick itself is not measured).
void ComposePresentMidRound(benchmark::State& st, int scale) {
  static std::vector<corvane::Scene> ticks = [] {
    std::ostringstream quiet;
    Simulator sim(corvane::SimOptions{.gaps = std::vector<std::int32_t>{225}}, quiet);
    sim.Auto(200);
    sim.Key(65);
    std::vector<corvane::Scene> scenes;
    for (int i = 0; i < 60; ++i, sim.Auto(1)) scenes.push_back(sim.scene());
    return scenes;
  }();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  corvane::Application.Initialize();
  {
    corvane::TForm form(
        {.Caption = "bench", .ClientWidth = corvane::kFrameSize, .ClientHeight = corvane::kFrameSize, .Scale = 1});
    Painter& p = SharedPainter();
    std::size_t next = 0;
    form.OnPaint = [&](SDL_Surface* target) { p.Paint(ticks[next++ % ticks.size()], target); };
    form.Create("icon");
    form.Show();
    // The offscreen driver's display is 1024 x 768, too small for --scale 2:
    // the window is given the scaled size afterwards, and the form told as the
    // loop tells it. The frame then fills it just as at --scale 2.
    SDL_SetWindowSize(form.Handle(), corvane::kFrameSize * scale, corvane::kFrameSize * scale);
    SDL_Event e;
    while (SDL_PollEvent(&e)) form.Dispatch(e);
    form.Invalidate();
    form.Update();
    const SDL_Surface* shown = SDL_GetWindowSurface(form.Handle());
    if (!shown || shown->w != corvane::kFrameSize * scale) {
      st.SkipWithError("the window did not take the scaled size");
    } else {
      for (auto _ : st) {
        form.Invalidate();
        form.Update();
      }
    }
  }
  corvane::Application.Finalize();
}

void BM_ComposePresentMidRound(benchmark::State& st) { ComposePresentMidRound(st, 1); }
void BM_ComposeScalePresentMidRoundScale2(benchmark::State& st) { ComposePresentMidRound(st, 2); }

void BM_MemcpyFrame(benchmark::State& st) {
  constexpr std::size_t kPixels = std::size_t{corvane::kFrameSize} * corvane::kFrameSize;
  std::vector<std::uint32_t> a(kPixels, 0x123456), b(kPixels);
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_MemcpyFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeStartFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMidRoundFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMidRoundFrameBlits)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMidRoundFrameCanvasOrder)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeMidRoundFrameThenConvert)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposePresentMidRound)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeScalePresentMidRoundScale2)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
