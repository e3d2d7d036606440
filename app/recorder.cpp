#include "app/recorder.h"
#include "platform/os/close_deadline.h"
#include "platform/os/notes.h"

#include "platform/os/quoted.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

namespace corvane {

namespace {

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  // Only the loop's thread asks, once.
  if (const std::tm* utc = std::gmtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", utc);
  return text;
}

// Held ticks wait no longer than this before they are written.
constexpr auto kFlushEvery = std::chrono::seconds(1);

// The recorder alive now, for an exit that skips main's own clean-up: the
// display lost (Xlib ends the program from inside the loop) or any other
// exit(). Only the loop's thread records and exits so.
Recorder* live = nullptr;

}  // namespace

void FlushLiveRecording() {
  if (live) live->Flush();
}

Recorder::Recorder(const std::string& path, std::uint64_t seed)
    : path_(path),
      unfinished_("the recording " + Quoted(path) + " lacks its last lines"),
      file_(path),
      writer_("corvane " CORVANE_VERSION ",", UtcNow(), seed) {
  Write();
  static const bool registered = std::atexit(FlushLiveRecording) == 0;
  static_cast<void>(registered);
  live = this;
}

Recorder::~Recorder() {
  // Leaving without a close (an error that ended the game): keep what ran.
  Flush();
  if (live == this) live = nullptr;
  CloseAtTheEnd(file_.Release());  // its last close may wait on the file system
}

void Recorder::Flush() {
  writer_.EndTickRun();
  Write();
}

void Recorder::Key(std::uint16_t code) {
  played_ = true;
  writer_.Key(code);
  Write();
}

void Recorder::Tick() {
  played_ = true;
  writer_.Tick();
  if (Clock::now() - written_ >= kFlushEvery) {
    writer_.EndTickRun();
    Write();
  }
}

void Recorder::RoundOver() {
  writer_.EndTickRun();
  Write();
}

void Recorder::Close() {
  writer_.Close();
  Write();
}

void Recorder::Discard() {
  failed_ = true;  // nothing more goes to the file, nor is said of it
  if (const int error = file_.Remove(path_); error == ENOENT) {
    return;  // deleted already
  } else if (error) {
    ErrorLine() << "the recording " << Quoted(path_)
                << " holds nothing played but cannot be removed: " << std::strerror(error) << '\n';
  } else {
    ErrorLine() << "the recording " << Quoted(path_) << " was removed: nothing was played\n";
  }
}

void Recorder::Write() {
  written_ = Clock::now();
  const std::string text = writer_.Take();
  if (failed_ || text.empty()) return;
  const FileWait wait(unfinished_);
  if (const int error = file_.Append(text)) {
    Fail("cannot write " + Quoted(path_) + ": " + std::strerror(error));
  } else if (file_.Unnamed()) {
    // Written on, it would be lost at the end all the same.
    Fail(Quoted(path_) + " was deleted");
  }
}

void Recorder::Fail(const std::string& why) {
  // Once, and never in a box: a box would stop the round.
  failed_ = true;
  ErrorLine() << "recording stopped: " << why << "; the game plays on\n";
  if (OnFailure) OnFailure();
}

}  // namespace corvane
