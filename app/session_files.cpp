/*
 * Prepares the session's files in two steps, with the replay's check between them: OpenReplay
 * opens the script, OpenRecording takes its seed and creates the recording. SessionFiles owns both
 * objects and the options get plain pointers, so it must outlive their use.
 */
#include "app/session_files.h"

#include <system_error>

#include "game/gaps.h"
#include "platform/os/quoted.h"

namespace corvane {

SessionFiles OpenReplay(const std::string& replayPath, const FormOptions& options) {
  SessionFiles files;
  if (replayPath.empty()) return files;
  if (options.autopilot) throw std::runtime_error("--replay and --autopilot exclude each other");
  files.replay = Replay::Open(replayPath);
  return files;
}

void OpenRecording(SessionFiles& files, const std::string& recordPath, FormOptions& options) {
  if (files.replay) {
    // Seed() is still 0 until the check has finished.
    options.seed = files.replay->Seed();
    options.replay = files.replay.get();
  }
  if (!recordPath.empty()) {
    // With a replay, the recording is that session and the live play after it.
    const std::uint64_t seed = files.replay ? files.replay->Seed() : RandomGaps().Seed();
    try {
      files.recorder = std::make_unique<Recorder>(recordPath, seed);
    } catch (const std::system_error& e) {
      if (e.code() == std::errc::file_exists) {
        throw std::runtime_error(Quoted(recordPath) + " already exists; a recording never replaces a file");
      }
      throw std::runtime_error("cannot create the recording " + Quoted(recordPath) + ": " + e.code().message());
    }
    // Without a replay, this gives the game the same fresh seed the recorder was given.
    options.seed = seed;
    options.recorder = files.recorder.get();
  }
}

}  // namespace corvane
