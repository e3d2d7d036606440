// An opt-in record of the window's timing, for `make bench`: with CORVANE_TICK_LOG
// naming a file, every timer start and expiry and the moment the first frame was
// shown go there, one line each. Steady-clock times in ns; the first frame also
// in wall-clock ns, to compare with the moment the process was started, and
// the process's CPU time up to it. The space bar's keys come too, for the
// tests of holding it: `key CODE KIND NS`.
#pragma once

#include <chrono>
#include <cstdio>

namespace corvane {

class TimingLog {
 public:
  using Clock = std::chrono::steady_clock;

  static TimingLog& Get();
  ~TimingLog();
  TimingLog(const TimingLog&) = delete;
  TimingLog& operator=(const TimingLog&) = delete;

  void Started(int timer, Clock::time_point due);
  void Expired(int timer, Clock::time_point due, Clock::time_point now);
  // Only the first frame is written.
  void Presented();
  // kind: "press", "repeat" (the desktop's, dropped for space), "renew" (the
  // window's own, of a held space) or "up" (space let go).
  void Key(int code, const char* kind);

 private:
  TimingLog();
  std::FILE* file_ = nullptr;
  bool shown_ = false;
};

}  // namespace corvane
