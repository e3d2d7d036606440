// libFuzzer target: arbitrary bytes, first as a script for the simulator's
// reader, then decoded as key and tick events sent straight to the game. After
// every event (every trace line) the game's invariants are checked; a broken
// one aborts with its name, which libFuzzer reports with the input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "game/tuning.h"
#include "sim/simulator.h"

namespace {

using corvane::Simulator;

// Enough for a round past its 42nd pass (about 1400 ticks), few enough that
// an input stays quick: the autopilot is the costly part under the sanitizers.
constexpr int kMaxEvents = 2000;

struct EventLimit {};

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

#define EXPECT_INVARIANT(cond) \
  if (!(cond)) Broken(#cond)

// Receives the trace and checks the game at each line's end.
class Checker : public std::streambuf {
 public:
  // The simulator checked: one of its own, or the one a script runner makes;
  // none while it is being built.
  const Simulator* own = nullptr;
  const corvane::ScriptRunner* runner = nullptr;

  void Check(std::string_view ev) {
    if (++events_ > kMaxEvents) throw EventLimit{};
    const Simulator* sim = own ? own : runner ? runner->sim() : nullptr;
    if (!sim) return;
    const corvane::Scene& sc = sim->scene();
    const corvane::GameState& s = sim->state();
    EXPECT_INVARIANT(sc.pair1Upper.Left == sc.pair1Lower.Left);
    EXPECT_INVARIANT(sc.pair2Upper.Left == sc.pair2Lower.Left);
    EXPECT_INVARIANT(sc.pair3Lower.Left == sc.pair3Upper.Left);
    if (ev == "tick") {
      EXPECT_INVARIANT(s.Score == score_ || s.Score == score_ + 1);
    } else if (ev == "key") {
      EXPECT_INVARIANT(s.Score == score_ || s.Score == 0);  // a key may start a round
    } else {
      EXPECT_INVARIANT(s.Score == score_);
    }
    score_ = s.Score;
    // Only the script's close ends the window; the protective checks never fire in play.
    if (ev == "key" || ev == "tick") EXPECT_INVARIANT(sim->Open());
    EXPECT_INVARIANT(sc.messageLabel.Caption().find('\0') == std::string::npos);
    const bool timer = sim->TimerEnabled();
    const bool waiting = s.WaitingForStart && !timer;
    const bool crashed = s.CrashMarker >= corvane::tuning.CrashBeforeMove && !timer;
    EXPECT_INVARIANT(waiting + timer + crashed == 1);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) Put(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::string_view rest(s, static_cast<std::size_t>(n)); !rest.empty();) {
      const std::size_t nl = rest.find('\n');
      const std::string_view part = rest.substr(0, nl);
      head_.append(part.substr(0, kHead - std::min(kHead, head_.size())));
      if (nl == std::string_view::npos) break;
      LineEnd();
      rest.remove_prefix(nl + 1);
    }
    return n;
  }

 private:
  static constexpr std::size_t kHead = 16;

  // Keeps the head of each line, enough to read its event: {"ev":"tick",...
  void Put(char c) {
    if (c == '\n') {
      LineEnd();
    } else if (head_.size() < kHead) {
      head_ += c;
    }
  }
  void LineEnd() {
    const std::string_view h = head_;
    EXPECT_INVARIANT(h.substr(0, 7) == "{\"ev\":\"");
    const std::string_view rest = h.substr(7);
    Check(rest.substr(0, rest.find('"')));
    head_.clear();
  }

  std::string head_;
  int events_ = 0;
  std::int32_t score_ = 0;
};

// A simulator whose trace goes through a checker.
struct Checked {
  explicit Checked(std::uint64_t seed) : out(&checker), sim(Options(seed), out) {
    checker.own = &sim;
    checker.Check("create");
  }
  static corvane::SimOptions Options(std::uint64_t seed) {
    corvane::SimOptions o;
    o.seed = seed;
    o.seeded = true;
    o.trace = true;
    return o;
  }
  Checker checker;
  std::ostream out;
  Simulator sim;
};

// As corvane-sim reads a script given --seed.
void RunAsScript(const std::string& text, std::uint64_t seed) {
  Checker checker;
  std::ostream out(&checker);
  out.exceptions(std::ios::badbit);  // lets EventLimit through
  std::istringstream in(text);
  corvane::ScriptRunner runner(Checked::Options(seed), in, out);
  checker.runner = &runner;
  while (runner.Run(SIZE_MAX)) {
  }
  if (const auto err = runner.Take().error) {
    // An error line is short and safe to print whatever the input held.
    EXPECT_INVARIANT(err->line >= 1 && err->message.size() < 200);
    for (unsigned char ch : err->message) EXPECT_INVARIANT(ch >= 0x20 && ch < 0x7f);
  }
}

// One byte an event: mostly space and short runs of ticks, so rounds get going.
void RunAsEvents(const std::uint8_t* data, std::size_t size, std::uint64_t seed) {
  Checked c(seed);
  c.out.exceptions(std::ios::badbit);
  for (std::size_t i = 0; i < size && c.sim.Open(); ++i) {
    const std::uint8_t b = data[i];
    const unsigned arg = b & 31;
    switch (b >> 5) {
      case 0:
      case 1:
        c.sim.Key(32);
        break;
      case 2:  // any key code, from the next two bytes
        c.sim.Key(static_cast<std::uint16_t>(i + 2 < size ? data[i + 1] << 8 | data[i + 2] : arg));
        i += 2;
        break;
      case 3:
      case 4:
      case 5:
        c.sim.Tick(arg + 1);
        break;
      case 6:
        c.sim.Auto(arg * 50);
        break;
      default:
        if (arg == 31) {
          c.sim.CloseWindow();
        } else {
          c.sim.Tick(0);
        }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t seed = size;
  try {
    RunAsScript(std::string(reinterpret_cast<const char*>(data), size), seed);
  } catch (const EventLimit&) {
  }
  try {
    RunAsEvents(data, size, seed);
  } catch (const EventLimit&) {
  }
  return 0;
}
