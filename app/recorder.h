// corvane --record: the session written, as it is played, as a corvane-sim
// script. Keys go to the file at once, ticks at least once a second, at a crash
// and at close, so a game killed at any moment leaves a file that replays up
// to its last line.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/record_file.h"
#include "sim/recording.h"

namespace corvane {

class Recorder {
 public:
  // Creates `path` and writes the script's first lines. Throws
  // std::system_error when the file cannot be made (or is there already).
  Recorder(const std::string& path, std::uint64_t seed);
  ~Recorder();

  void Key(std::uint16_t code);
  // A tick about to run.
  void Tick();
  // The round has ended: what it played goes to the file now.
  void RoundOver();
  void Close();
  // Everything so far to the file, held ticks too: at every exit, even one
  // that skips main's clean-up.
  void Flush();

  // Whether a key or a tick has been recorded.
  bool Played() const { return played_; }
  // The session ended before anything was played (no window could be
  // opened): the file, which would only refuse the next start, is removed,
  // and the game says so.
  void Discard();

  // Called once, when a write fails: the game plays on, unrecorded.
  std::function<void()> OnFailure;
  bool Failed() const { return failed_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Write();
  void Fail(const std::string& why);

  std::string path_;
  std::string unfinished_;  // what a write that never returns leaves undone
  RecordFile file_;
  RecordingWriter writer_;
  Clock::time_point written_ = Clock::now();
  bool failed_ = false;
  bool played_ = false;
};

// Everything the recorder alive now holds, to its file: at an exit that skips
// main's clean-up, and when the page saves the recording. Nothing without one.
void FlushLiveRecording();

}  // namespace corvane
