// A periodic timer on the window's message loop, keeping a drift-free schedule.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace corvane {

class TForm;

// A periodic timer owned by a form; its event runs on the message loop. The
// form lists it from construction to destruction, so it can be neither copied
// nor moved; a handler may make or destroy timers, its own included.
class Timer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Timer(TForm& owner);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  std::int32_t Interval = 1000;  // ms
  std::function<void()> OnTimer;
  bool Redraws = true;  // the window is redrawn after each expiry

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enables the timer with its first expiry `first` from now (0 to Interval),
  // the rest Interval apart: a period interrupted part-way goes on from there.
  void EnableWithin(Clock::duration first);

  // The next expiry. Expiries keep the phase of the moment the timer was
  // enabled: expiry n is due at enable + Interval x (n + periods skipped), so
  // neither the handler's run time nor a stall makes the schedule drift.
  Clock::time_point Due() const { return due_; }
  // Called by the loop once the timer is due, at `now`: advances the schedule
  // to its next deadline after `now`, skipping the periods that went by.
  void Expired(Clock::time_point now);
  // Periods skipped since the timer was made.
  std::int64_t Skipped() const { return skipped_; }

 private:
  friend class TForm;
  TForm* owner_;  // null once the form is gone
  int index_;     // among the owner's timers, in the order they were made
  bool enabled_ = false;
  Clock::time_point due_{};
  std::int64_t skipped_ = 0;
};

}  // namespace corvane
