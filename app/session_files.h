// --record and --replay, made ready before the window opens, so that a file in
// the way or a faulty script ends the program before anything shows.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/game_window.h"
#include "app/recorder.h"
#include "app/replay.h"

namespace corvane {

struct SessionFiles {
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<Replay> replay;
};

// Creates the recording or reads the replay named (an empty name: none) and
// points `options` at them. Throws std::runtime_error with the message to show.
SessionFiles OpenSessionFiles(const std::string& recordPath, const std::string& replayPath, FormOptions& options);

}  // namespace corvane
