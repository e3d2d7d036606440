// corvane --replay: a recording (any corvane-sim script) played back in the
// window, the same keys between the same ticks, until it ends; then live.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace corvane {

// A file that cannot be replayed; the message is corvane-sim's for it.
struct BadReplay : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file received from anyone costs what it plays and no more: it is checked
// in one pass that keeps nothing, then read again a line at a time as the
// window's periods come, at most kBytesPerPeriod a period, so that no file
// (megabytes of blank lines between two ticks) holds up the window. `auto N`
// is played by the window's own autopilot.
class Replay {
 public:
  // Checks every line as corvane-sim would, without running the game. Only a
  // regular file: it is read twice. Throws BadReplay.
  static std::unique_ptr<Replay> Load(const std::string& path);
  // The same a share at a time: Open, then Check until it returns false (each
  // reads about kBytesPerCheck more), so that a page goes on drawing between.
  static std::unique_ptr<Replay> Open(const std::string& path);
  static constexpr std::size_t kBytesPerCheck = 16 * 1024;
  bool Check();
  // How much of the file is checked, from 0 to 1.
  double Checked() const;

  // The seed of the gaps: the script's own, or a fresh one when it has none.
  std::uint64_t Seed() const { return seed_; }

  // What one period may read of the file: a few milliseconds' work.
  static constexpr std::size_t kBytesPerPeriod = 64 * 1024;

  // A new period of the window's: another share of the file may be read.
  void NewPeriod() { budget_ = kBytesPerPeriod; }
  // Over: the events ran out, or the recording's close has come.
  bool Ended() { return Fill() ? event_.kind == ScriptEvent::Close : ended_; }
  // This period's share of the file is read and the next event is not in it
  // yet: the window waits for its next period, the game untouched.
  bool Waiting() { return !Fill() && !ended_; }
  bool NextIsKey() { return Fill() && event_.kind == ScriptEvent::Key; }
  bool NextIsAuto() { return Fill() && event_.kind == ScriptEvent::Auto; }
  // The next key (0 when a key is not next).
  std::uint16_t TakeKey();
  // Takes one period of a `tick N`, if that is what comes next (not when waiting).
  bool TakeTick();
  // Takes one period of an `auto N`, if that is what comes next.
  bool TakeAuto();
  // No round runs: the rest of a `tick N` passes with nothing to do (and the
  // `tick` lines after it, as far as this period reads).
  void DropTicks();

  // What ended the replay early: a line that no longer reads as it did when it
  // was checked (the file was changed meanwhile). Empty otherwise.
  const std::string& Problem() const { return problem_; }

 private:
  Replay() = default;
  // After the check: the seed taken, the file read again from its start.
  void Ready();
  bool Fill();
  void Take();

  std::string name_;
  std::string path_;
  std::uint64_t size_ = 0;
  std::unique_ptr<ScriptRunner> check_;  // until the whole file is checked
  std::string unfinished_;               // what a read that never returns leaves undone
  std::ifstream in_;
  std::unique_ptr<LineReader> reader_;
  std::unique_ptr<Simulator> checker_;  // notes each line's one event, then forgets it
  std::vector<ScriptEvent> noted_;
  std::uint64_t seed_ = 0;
  std::uint64_t seedLine_ = 0;
  std::uint64_t lineNo_ = 0;
  ScriptEvent event_{ScriptEvent::Close, 0};
  bool have_ = false;
  bool ended_ = false;
  std::size_t budget_ = kBytesPerPeriod;
  std::string problem_;
};

}  // namespace corvane
