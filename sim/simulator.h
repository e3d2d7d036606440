// The game without a window: the creation handler, key messages and timer
// periods driven by a script, with a JSON trace line per event.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/autopilot.h"
#include "game/game.h"
#include "render/motion.h"

namespace corvane {

// The most periods one script command (`tick N`, `auto N`) takes.
inline constexpr std::uint64_t kMaxScriptCount = 1'000'000'000;

struct SimOptions {
  std::optional<std::vector<std::int32_t>> gaps;  // --gaps
  std::uint64_t seed = 0;                         // --seed, when no --gaps
  bool seeded = false;
  bool seedFromScript = false;  // the seed came from the script's `seed` line
  bool trace = false;
  // Each command is checked and noted, but the game does not run: what a
  // replay's check needs, at the cost of reading the script and no more. (No
  // key or tick closes the window in play; only `close` does.)
  bool checkOnly = false;
  // Told of every tick, for a frame drawn between the last two (--fraction).
  Motion* motion = nullptr;
};

// One thing the simulated window handled, for playing a script back in the
// real window: a key-down, a run of `count` periods in which the tick ran, or
// the close. A simulator that only checks notes `tick N` as N periods whether
// or not the tick runs in them, and `auto N` as N periods for the autopilot.
struct ScriptEvent {
  enum Kind : std::uint8_t { Key, Ticks, Close, Auto } kind;
  std::uint64_t value;  // the key code, or the number of periods
  bool operator==(const ScriptEvent&) const = default;
};

// A script line that cannot be run: the message names what was wrong.
struct ScriptError {
  std::uint64_t line;  // 64 bits: a script read from a pipe may be endless
  std::string message;
};

// The longest script line, newline not counted; a longer one is bad input.
inline constexpr std::size_t kMaxLineBytes = 4096;

// One script line at a time through a bounded buffer: an endless line (a stream
// of zeros) is refused once it is too long, never gathered in memory.
class LineReader {
 public:
  enum Result { kLine, kEnd, kTooLong };
  explicit LineReader(std::istream& in) : in_(in), buffer_(kMaxLineBytes + 1) {}

  // kEnd also on a read error: the caller asks the stream's buffer.
  Result Next(std::string& line);

 private:
  std::istream& in_;
  std::vector<char> buffer_;
};

// A line too long to be a script line.
ScriptError TooLong(std::uint64_t lineNo);

class Simulator : private FormHost {
 public:
  Simulator(const SimOptions& options, std::ostream& traceOut);
  ~Simulator() override;

  // Runs one script line (comments and blank lines allowed). Returns an error
  // for bad input; after the window has closed, lines are neither run nor checked.
  std::optional<ScriptError> RunLine(const std::string& line, std::uint64_t lineNo);

  // Notes every key, run of ticks and close from now on in `log`.
  void LogEventsTo(std::vector<ScriptEvent>* log) { log_ = log; }

  void Key(std::uint16_t code);
  void Tick(std::uint64_t periods);
  void Auto(std::uint64_t periods);
  void CloseWindow();

  bool Open() const { return open_; }
  bool TimerEnabled() const override { return timer_; }
  const Scene& scene() const { return scene_; }
  const GameState& state() const { return game_.state; }
  Game& game() { return game_; }

  // One trace line for the current state.
  std::string TraceLine(const char* ev, std::optional<std::uint16_t> key = {}) const;
  // What the run came to, as one JSON line: ticks run, rounds started, the
  // best score and whether the message was revealed.
  std::string SummaryLine() const;
  // The seed of the random gaps; none with a list of gaps.
  std::optional<std::uint64_t> Seed() const { return seed_; }

 private:
  void SetTimerEnabled(bool on) override;
  void Close() override;
  void Emit(const char* ev, std::optional<std::uint16_t> key = {});
  void RunTick();
  // Room in the trail for `periods` more ticks, ahead of a long run.
  void ReserveTrail(std::uint64_t periods);
  void Log(ScriptEvent::Kind kind, std::uint64_t value);
  // A `rules N` line: refused unless N is this game's rules.
  std::optional<ScriptError> TakeRules(const std::string& arg, std::uint64_t lineNo);
  void WriteTraceLine(const char* ev, std::optional<std::uint16_t> key = {});
  void AppendTraceLine(std::string& out, const char* ev, std::optional<std::uint16_t> key) const;

  std::optional<std::uint64_t> seed_;
  const char* seedRefusal_;  // why a `seed` line cannot be taken now
  std::unique_ptr<GapSource> gaps_;
  Scene scene_;
  Game game_;
  Autopilot autopilot_;  // plays `auto` periods
  std::ostream& out_;
  bool trace_;
  bool checkOnly_;
  Motion* motion_;
  bool timer_ = false;
  bool open_ = true;
  bool closeTraced_ = false;
  bool rulesOpen_ = true;  // a `rules` line may still come: no key, tick or auto yet
  std::uint64_t ticks_ = 0;
  std::uint64_t rounds_ = 0;
  std::vector<ScriptEvent>* log_ = nullptr;
  std::string line_;  // the trace line being written, reused
};

// A script run from its first line, as corvane-sim runs it. A `seed N` before
// any other command seeds the gaps before the window is created, as --seed N
// would. The simulator is made in any case, even for an empty script.
struct ScriptRun {
  std::unique_ptr<Simulator> sim;
  std::optional<ScriptError> error;
  std::uint64_t seedLine = 0;  // the script's `seed` line, 0 if it has none
};
ScriptRun RunScriptFromStart(SimOptions options, std::istream& in, std::ostream& traceOut,
                             std::vector<ScriptEvent>* log = nullptr);

// The same run a share at a time, for a long script checked while a page goes
// on drawing: each Run reads about `bytes` more of the script.
class ScriptRunner {
 public:
  ScriptRunner(SimOptions options, std::istream& in, std::ostream& traceOut, std::vector<ScriptEvent>* log = nullptr)
      : options_(std::move(options)), traceOut_(traceOut), log_(log), reader_(in) {}
  // Reads and runs lines until `bytes` more are read (at least one line), the
  // script ends or a line is bad. Returns whether more is to come.
  bool Run(std::size_t bytes);
  // The bytes read so far, newlines counted.
  std::uint64_t BytesRead() const { return bytesRead_; }
  // The simulator running the script, once its start is read; null before.
  const Simulator* sim() const { return run_.sim.get(); }
  // What the run came to, once Run has returned false.
  ScriptRun Take() { return std::move(run_); }

 private:
  // The start's lines up to the first command; a `seed` there seeds the gaps.
  bool RunStart(std::size_t& bytes);
  // The next line into line_, counted against `bytes`; false at the end or a
  // line too long (then run_.error says so).
  bool NextLine(std::size_t& bytes);
  void MakeSimulator();

  SimOptions options_;
  std::ostream& traceOut_;
  std::vector<ScriptEvent>* log_;
  LineReader reader_;
  ScriptRun run_;
  std::string line_;
  std::uint64_t lineNo_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool done_ = false;
};

}  // namespace corvane
