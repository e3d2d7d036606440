#include "platform/window/timing_log.h"

#include <cstdlib>
#include <ctime>

namespace corvane {

namespace {

long long Ns(TimingLog::Clock::time_point t) {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

}  // namespace

TimingLog& TimingLog::Get() {
  static TimingLog log;
  return log;
}

TimingLog::TimingLog() {
  // Mode "w" empties an existing file. A failed open leaves file_ null, just as an unset variable
  // does.
  if (const char* path = std::getenv("CORVANE_TICK_LOG")) file_ = std::fopen(path, "w");
}

TimingLog::~TimingLog() {
  if (file_) std::fclose(file_);
}

void TimingLog::Started(int timer, Clock::time_point due) {
  if (file_) std::fprintf(file_, "start %d %lld\n", timer, Ns(due));
}

void TimingLog::Expired(int timer, Clock::time_point due, Clock::time_point now) {
  if (file_) std::fprintf(file_, "tick %d %lld %lld\n", timer, Ns(due), Ns(now));
}

void TimingLog::Key(int code, const char* kind) {
  if (file_) std::fprintf(file_, "key %d %s %lld\n", code, kind, Ns(Clock::now()));
}

void TimingLog::Presented() {
  if (!file_) return;
  const long long at = Ns(Clock::now());
  std::fprintf(file_, "frame %ld %d.%03d %lld\n", static_cast<long>(tick_), thousandths_ / 1000, thousandths_ % 1000,
               at);
  // Read while the game runs (a paused frame's fraction): each line as it comes.
  if (shown_) {
    std::fflush(file_);
    return;
  }
  shown_ = true;
  const auto wall = std::chrono::system_clock::now().time_since_epoch();
  // The process's CPU time so far too (all its threads): on a machine busy with
  // other work the wall time to the first frame mostly counts waits for a core.
  const auto cpu = static_cast<long long>(static_cast<double>(std::clock()) * (1e9 / CLOCKS_PER_SEC));
  std::fprintf(file_, "shown %lld %lld %lld\n", at,
               static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()), cpu);
  std::fflush(file_);
}

}  // namespace corvane
