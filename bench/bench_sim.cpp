// corvane-sim's two loads beside their floors, over the same 100,000 periods of
// seed 1: the autopilot playing, against the rules replaying the presses it made;
// and the same traced into 64 KB writes to /dev/null, against those lines
// formatted from the replay and written the same way.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace {

using corvane::SimOptions;
using corvane::Simulator;

constexpr std::uint64_t kPeriods = 100'000;

SimOptions SeedOne(bool trace = false) {
  SimOptions o;
  o.seed = 1;
  o.seeded = true;
  o.trace = trace;
  return o;
}

// Whether the autopilot pressed space before each period.
const std::vector<bool>& Presses() {
  static const std::vector<bool> presses = [] {
    std::ostringstream quiet;
    Simulator sim(SeedOne(), quiet);
    corvane::Autopilot probe;  // sees what the simulator's own sees, so answers alike
    std::vector<bool> p;
    p.reserve(kPeriods);
    for (std::uint64_t i = 0; i < kPeriods; ++i) {
      p.push_back(probe.WantsSpace(sim.scene(), sim.state(), sim.TimerEnabled()));
      sim.Auto(1);
    }
    return p;
  }();
  return presses;
}

// /dev/null written 64 KB at a time, as corvane-sim writes standard output.
class NullSink : public std::streambuf {
 public:
  NullSink() : fd_(::open("/dev/null", O_WRONLY | O_CLOEXEC)) { setp(chunk_, chunk_ + sizeof chunk_); }
  ~NullSink() override {
    sync();
    ::close(fd_);
  }

 protected:
  int_type overflow(int_type c) override {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override {
    if (pptr() > pbase()) benchmark::DoNotOptimize(::write(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase())));
    setp(chunk_, chunk_ + sizeof chunk_);
    return 0;
  }

 private:
  int fd_;
  char chunk_[1 << 16];
};

void SimAuto(benchmark::State& st, bool trace) {
  for (auto _ : st) {
    NullSink sink;
    std::ostream out(&sink);
    Simulator sim(SeedOne(trace), out);
    sim.Auto(kPeriods);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(kPeriods));
}

// The floor: the same presses and periods through the rules, with no decisions;
// traced, each line formatted and written as the simulator does.
void ReplayPresses(benchmark::State& st, bool trace) {
  const std::vector<bool>& presses = Presses();
  for (auto _ : st) {
    NullSink sink;
    std::ostream out(&sink);
    Simulator sim(SeedOne(trace), out);
    for (bool press : presses) {
      if (press) sim.Key(32);
      sim.Tick(1);
    }
  }
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(kPeriods));
}

void BM_SimAuto(benchmark::State& st) { SimAuto(st, false); }
void BM_ReplayPresses(benchmark::State& st) { ReplayPresses(st, false); }
void BM_SimAutoTraced(benchmark::State& st) { SimAuto(st, true); }
void BM_ReplayPressesTraced(benchmark::State& st) { ReplayPresses(st, true); }

BENCHMARK(BM_SimAuto)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayPresses)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimAutoTraced)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayPressesTraced)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
