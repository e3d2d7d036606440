// A held space bar climbs: while the space bar, the left mouse button (a
// held tap on the page) or a pad's space button stays down in a round, the
// window renews the boost itself on the tick's schedule, so holding works the
// same whatever the desktop's key repeat is set to, or with none.
#pragma once

#include <cstdint>

namespace corvane {

// What holds the space bar down; each is let go on its own.
enum class SpaceHolder : std::uint8_t { Keyboard = 1, Mouse = 2, Pad = 4 };

class HeldSpace {
 public:
  // A renewal every two ticks: the first 33-66 ms after the press, and the
  // boost's eight ticks never run out while the space is held.
  static constexpr int kRenewTicks = 2;

  // A fresh press that reached the game.
  void Press(SpaceHolder by) {
    held_ |= Bit(by);
    ticks_ = 0;
  }
  void LetGo(SpaceHolder by) { held_ &= static_cast<std::uint8_t>(~Bit(by)); }
  // A pause or the focus gone: a fresh press holds again.
  void LetGoAll() { held_ = 0; }
  // Any space key reached the game (the autopilot's too): the boost is full again.
  void Boosted() { ticks_ = 0; }
  // After a tick of a round in play: whether the boost is to be renewed now.
  bool RenewAfterTick() { return held_ != 0 && ++ticks_ >= kRenewTicks; }

 private:
  static std::uint8_t Bit(SpaceHolder by) { return static_cast<std::uint8_t>(by); }
  std::uint8_t held_ = 0;
  int ticks_ = 0;  // ticks since the last space key reached the game
};

}  // namespace corvane
