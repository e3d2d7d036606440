/*
 * Reads one script twice through the same stream: first a check made in shares, then playback that
 * turns lines into events as the window asks. The Check call that finishes the first pass runs
 * Ready, which rewinds the stream and builds the reader and simulator Fill needs, so playback must
 * wait for it. Fill holds at most one event, marked by have_, and Take uses it up.
 */
#include "app/replay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <streambuf>

#include "platform/os/close_deadline.h"
#include "platform/os/quoted.h"

namespace corvane {

namespace {
// The simulator's trace is off; it writes nothing here.
struct NoOutput : std::streambuf {};
NoOutput none;
std::ostream quiet(&none);
}  // namespace

std::unique_ptr<Replay> Replay::Load(const std::string& path) {
  std::unique_ptr<Replay> replay = Open(path);
  while (replay->Check()) {
  }
  return replay;
}

std::unique_ptr<Replay> Replay::Open(const std::string& path) {
  const std::string name = "replay " + Quoted(path);
  // Not a folder (which opens as an empty stream), nor a FIFO or device, which
  // could not be read twice and whose open could wait for ever for a writer.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) throw BadReplay("cannot read " + name + ": " + std::strerror(EISDIR));
  if (!error && !std::filesystem::is_regular_file(status)) {
    throw BadReplay("cannot replay " + Quoted(path) +
                    ": not a regular file (a replay is read twice, to check it and to play it)");
  }
  std::unique_ptr<Replay> replay(new Replay);
  replay->name_ = name;
  replay->path_ = path;
  replay->unfinished_ = "the " + name + " was still being read";
  std::ifstream& in = replay->in_;
  // check_ reads in_ across later Check calls, so the stream lives in the heap object, whose
  // address stays put when the unique_ptr moves.
  in.open(path, std::ios::binary);
  if (!in) throw BadReplay("cannot open " + name + ": " + std::strerror(errno));
  replay->size_ = std::filesystem::file_size(path, error);
  SimOptions check;
  check.checkOnly = true;
  replay->check_ = std::make_unique<ScriptRunner>(check, in, quiet);
  return replay;
}

// The call that finishes the check also runs Ready, so a faulty script throws from here.
bool Replay::Check() {
  if (!check_) return false;
  if (check_->Run(kBytesPerCheck)) return true;
  Ready();
  return false;
}

double Replay::Checked() const {
  if (!check_) return 1;
  // 16384 bytes read of 65536 gives 0.25; the cap holds if the file grew after size_ was taken.
  return size_ == 0 ? 0 : std::min(1.0, static_cast<double>(check_->BytesRead()) / static_cast<double>(size_));
}

void Replay::Ready() {
  const ScriptRun run = check_->Take();
  check_.reset();
  if (in_.bad()) throw BadReplay("cannot read " + name_ + ": " + std::strerror(errno));
  if (run.error) {
    // Named as a compiler names a file: plainly, unless it holds bytes a terminal would act on.
    const std::string quoted = Quoted(path_);
    const std::string file = quoted == "'" + path_ + "'" ? path_ : quoted;
    throw BadReplay(file + ": line " + std::to_string(run.error->line) + ": " + run.error->message);
  }
  seed_ = *run.sim->Seed();
  seedLine_ = run.seedLine;
  // Played from the start, through the same stream: the file checked is the
  // file played, whatever is renamed meanwhile.
  in_.clear();
  // A seek fails while failbit is set, so the state is cleared first.
  in_.seekg(0);
  if (!in_) throw BadReplay("cannot read " + name_ + " again: " + std::strerror(errno));
  reader_ = std::make_unique<LineReader>(in_);
  SimOptions play;
  play.checkOnly = true;
  play.seeded = true;
  play.seed = seed_;
  checker_ = std::make_unique<Simulator>(play, quiet);
  checker_->LogEventsTo(&noted_);
}

bool Replay::Fill() {
  if (have_ || ended_ || budget_ == 0) return have_;
  std::string line;
  const FileWait wait(unfinished_);
  while (!have_ && !ended_ && budget_ > 0) {
    const LineReader::Result got = reader_->Next(line);
    // The 1 stands for the line's end, so blank lines use up the budget too. With 10 left, a
    // 40-character line takes 10, not 41, as the unsigned budget would wrap.
    budget_ -= std::min(budget_, line.size() + 1);
    ++lineNo_;
    if (got == LineReader::kEnd) {
      ended_ = true;
      if (in_.bad()) problem_ = "cannot read " + name_ + ": " + std::strerror(errno);
      break;
    }
    if (got == LineReader::kTooLong) {
      problem_ = name_ + " line " + std::to_string(lineNo_) + ": " + TooLong(lineNo_).message;
      ended_ = true;
      break;
    }
    if (lineNo_ <= seedLine_) continue;  // taken before the window was made
    noted_.clear();
    if (const auto bad = checker_->RunLine(line, lineNo_)) {
      problem_ = name_ + " line " + std::to_string(bad->line) + ": " + bad->message;
      ended_ = true;
      break;
    }
    if (!noted_.empty()) {
      event_ = noted_.front();
      have_ = true;
    }
    // A closing line that noted an event keeps it, so that Ended can still see the Close.
    if (!checker_->Open() && !have_) ended_ = true;
  }
  return have_;
}

void Replay::Take() {
  // A key or close is used up at once, and its value is not counted down. Otherwise value is the
  // periods left: `tick 3` goes 2, 1, 0 and is dropped on the third take.
  if (event_.kind == ScriptEvent::Key || event_.kind == ScriptEvent::Close || --event_.value == 0) have_ = false;
}

std::uint16_t Replay::TakeKey() {
  if (!NextIsKey()) return 0;
  const auto code = static_cast<std::uint16_t>(event_.value);
  Take();
  return code;
}

bool Replay::TakeTick() {
  if (!Fill() || event_.kind != ScriptEvent::Ticks) return false;
  Take();
  return true;
}

bool Replay::TakeAuto() {
  if (!NextIsAuto()) return false;
  Take();
  return true;
}

void Replay::DropTicks() {
  while (Fill() && event_.kind == ScriptEvent::Ticks) have_ = false;
}

}  // namespace corvane
