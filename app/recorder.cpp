#include "app/recorder.h"
#include "platform/os/notes.h"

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

}  // namespace

Recorder::Recorder(const std::string& path, std::uint64_t seed)
    : path_(path), file_(path), writer_("corvane " CORVANE_VERSION ",", UtcNow(), seed) {
  Write();
}

Recorder::~Recorder() {
  // Leaving without a close (an error that ended the game): keep what ran.
  writer_.EndTickRun();
  Write();
}

void Recorder::Key(std::uint16_t code) {
  writer_.Key(code);
  Write();
}

void Recorder::Tick() {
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

void Recorder::Write() {
  written_ = Clock::now();
  const std::string text = writer_.Take();
  if (failed_ || text.empty()) return;
  if (const int error = file_.Append(text)) {
    // Once, and never in a box: a box would stop the round.
    failed_ = true;
    ErrorLine() << "recording stopped: cannot write " << path_ << ": " << std::strerror(error)
              << "; the game plays on\n";
    if (OnFailure) OnFailure();
  }
}

}  // namespace corvane
