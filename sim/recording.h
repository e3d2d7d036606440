// A session written down as a corvane-sim script, event by event, so that the
// simulator can replay it and anyone can read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "sim/simulator.h"

namespace corvane {

class RecordingWriter {
 public:
  // The first lines: a comment naming the program and the date, the seed of
  // the session's gaps, and the version of the rules it was played under.
  RecordingWriter(std::string_view program, std::string_view date, std::uint64_t seed);

  void Key(std::uint16_t code);
  // One more period in which the tick ran; runs are held back and written as
  // one `tick N`.
  void Tick() { ++heldTicks_; }
  void Close();
  // Writes the held ticks out, so that everything so far is in Text().
  void EndTickRun();
  void Add(const ScriptEvent& e);

  bool HoldsTicks() const { return heldTicks_ > 0; }
  // The lines written since the last Take, and forgets them.
  std::string Take() { return std::exchange(text_, {}); }

 private:
  std::string text_;
  std::uint64_t heldTicks_ = 0;
};

}  // namespace corvane
