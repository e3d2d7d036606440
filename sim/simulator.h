// The game without a window: the creation handler, key messages and timer
// periods driven by a script, with a JSON trace line per event.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/autopilot.h"
#include "game/game.h"

namespace corvane {

struct SimOptions {
  std::optional<std::vector<std::int32_t>> gaps;  // --gaps
  std::uint64_t seed = 0;                         // --seed, when no --gaps
  bool seeded = false;
  bool trace = false;
};

// A script line that cannot be run: the message names what was wrong.
struct ScriptError {
  std::uint64_t line;  // 64 bits: a script read from a pipe may be endless
  std::string message;
};

// The longest script line, newline not counted; a longer one is bad input.
inline constexpr std::size_t kMaxLineBytes = 4096;

class Simulator : private FormHost {
 public:
  Simulator(const SimOptions& options, std::ostream& traceOut);
  ~Simulator() override;

  // Runs one script line (comments and blank lines allowed). Returns an error
  // for bad input; after the window has closed, lines are neither run nor checked.
  std::optional<ScriptError> RunLine(const std::string& line, std::uint64_t lineNo);
  // Runs a whole script as it is read; stops at the first bad line. A read
  // error ends the script like its end; the caller checks the stream.
  std::optional<ScriptError> RunScript(std::istream& in);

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

 private:
  void SetTimerEnabled(bool on) override { timer_ = on; }
  void Close() override;
  void Emit(const char* ev, std::optional<std::uint16_t> key = {});

  std::unique_ptr<GapSource> gaps_;
  Scene scene_;
  Game game_;
  Autopilot autopilot_;  // plays `auto` periods
  std::ostream& out_;
  bool trace_;
  bool timer_ = false;
  bool open_ = true;
  bool closeTraced_ = false;
};

}  // namespace corvane
