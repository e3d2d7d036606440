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

// Opens the replay named (an empty name: none) for its check, which
// `replay->Check()` then makes a share at a time. Throws std::runtime_error
// with the message to show.
SessionFiles OpenReplay(const std::string& replayPath, const FormOptions& options);
// Once the replay is checked: creates the recording named (an empty name:
// none) and points `options` at both. Throws as OpenReplay does.
void OpenRecording(SessionFiles& files, const std::string& recordPath, FormOptions& options);

}  // namespace corvane
