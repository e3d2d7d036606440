// A timer's schedule: started on the grid of its interval, skipping what a stall missed.
#include "platform/window/timer.h"

#include <algorithm>
#include <vector>

#include "platform/window/form.h"
#include "platform/window/timing_log.h"

namespace corvane {

Timer::Timer(TForm& owner) : owner_(&owner), index_(owner.timersMade_++) { owner.timers_.push_back(this); }

Timer::~Timer() {
  if (owner_) std::erase(owner_->timers_, this);
}

void Timer::SetEnabled(bool on) {
  if (on && !enabled_) EnableWithin(std::chrono::milliseconds(Interval));
  enabled_ = on;
}

void Timer::EnableWithin(Clock::duration first) {
  due_ =
      Clock::now() + std::clamp<Clock::duration>(first, Clock::duration::zero(), std::chrono::milliseconds(Interval));
  TimingLog::Get().Started(index_, due_);
  enabled_ = true;
}

void Timer::Expired(Clock::time_point now) {
  TimingLog::Get().Expired(index_, due_, now);
  const auto period = std::chrono::milliseconds(Interval);
  due_ += period;
  // After a stall (a dragged window, a stopped process, a busy machine) the
  // periods that went by are skipped, not fired as a burst of catch-up ticks,
  // and the next tick stays on the grid that began when the timer was enabled.
  if (due_ <= now) {
    const auto missed = (now - due_) / period + 1;
    due_ += missed * period;
    skipped_ += missed;
  }
}

}  // namespace corvane
