// An opt-in record of the window's timing, for `make bench` and the tests: with
// CORVANE_TICK_LOG naming a file, every timer start and expiry, the moment the
// first frame was shown, and every frame presented go there, one line each.
// Steady-clock times in ns; the first frame (`shown`) also in wall-clock ns, to
// compare with the moment the process was started, and the process's CPU time
// up to it. A presented frame is `frame TICK FRACTION NS`: the round's tick
// number, how far the picture stood from the tick before to that tick, and when. The space bar's keys
// come too, for the tests of holding it: `key CODE KIND NS`.
#pragma once

#include <chrono>
#include <cstdint>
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
  // What the frame being drawn shows: the round's tick and the fraction in
  // thousandths (1000: the tick itself).
  void Drawing(std::int32_t tick, int thousandths) {
    tick_ = tick;
    thousandths_ = thousandths;
  }
  // A frame reached the window.
  void Presented();
  // kind: "press", "repeat" (the desktop's, dropped for space), "renew" (the
  // window's own, of a held space) or "up" (space let go).
  void Key(int code, const char* kind);

 private:
  TimingLog();
  std::FILE* file_ = nullptr;
  bool shown_ = false;
  std::int32_t tick_ = 0;
  int thousandths_ = 1000;
};

}  // namespace corvane
