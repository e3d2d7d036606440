// corvane --replay: a recording (any corvane-sim script) played back in the
// window, the same keys between the same ticks, until it ends; then live.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace corvane {

// A file that cannot be replayed; the message is corvane-sim's for it.
struct BadReplay : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Replay {
 public:
  // Reads the script and runs it through the simulator, which checks every
  // line as corvane-sim does and notes what the window is to be given. Throws
  // BadReplay.
  static Replay Load(const std::string& path);

  // The seed of the gaps: the script's own, or a fresh one when it has none.
  std::uint64_t Seed() const { return seed_; }

  // Still playing: events are left, and the recording's close has not come.
  bool Playing() const { return next_ < events_.size() && events_[next_].kind != ScriptEvent::Close; }
  bool NextIsKey() const { return Playing() && events_[next_].kind == ScriptEvent::Key; }
  std::uint16_t TakeKey() { return static_cast<std::uint16_t>(events_[next_++].value); }
  // Takes one tick of the recording, if the next event is one.
  bool TakeTick();

 private:
  std::uint64_t seed_ = 0;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace corvane
