/*
 * Turns a session's events into script text for replay. Ticks only raise a counter; a key or a
 * close first writes the held count out, which keeps the events in order. EndTickRun must precede
 * the last Take, or a trailing run of ticks is lost.
 */
#include "sim/recording.h"

#include <utility>

#include "game/tuning.h"

namespace corvane {

RecordingWriter::RecordingWriter(std::string_view program, std::string_view date, std::uint64_t seed) {
  text_ = "# recorded by ";
  text_ += program;
  text_ += ' ';
  text_ += date;
  // The seed line goes before the rules line because the script runner takes a seed only as the
  // first command.
  text_ += "\nseed " + std::to_string(seed) + '\n';
  text_ += "rules " + std::to_string(kRulesVersion) + '\n';
}

void RecordingWriter::EndTickRun() {
  if (heldTicks_ == 0) return;
  // The script's counts stop at kMaxScriptCount; a longer run takes more lines.
  for (; heldTicks_ > kMaxScriptCount; heldTicks_ -= kMaxScriptCount) {
    text_ += "tick " + std::to_string(kMaxScriptCount) + '\n';
  }
  // The loop leaves between 1 and kMaxScriptCount, so "tick 0" is never written.
  text_ += "tick " + std::to_string(heldTicks_) + '\n';
  heldTicks_ = 0;
}

void RecordingWriter::Key(std::uint16_t code) {
  EndTickRun();
  text_ += "key " + std::to_string(code) + '\n';
}

void RecordingWriter::Close() {
  EndTickRun();
  text_ += "close\n";
}

void RecordingWriter::Add(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptEvent::Key:
      Key(static_cast<std::uint16_t>(e.value));
      break;
    case ScriptEvent::Ticks:
      heldTicks_ += e.value;
      break;
    case ScriptEvent::Close:
      Close();
      break;
    case ScriptEvent::Auto:
      break;  // only a checking simulator notes these; a recording has none
  }
}

}  // namespace corvane
