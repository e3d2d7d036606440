// The game window: the scene, the tick timer, the music player, and the eight
// handlers that route the window's events to the game and the music.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/held_space.h"
#include "app/recorder.h"
#include "app/replay.h"
#include "audio/music.h"
#include "game/autopilot.h"
#include "game/game.h"
#include "game/gaps.h"
#include "platform/sound/media_player.h"
#include "platform/window/form.h"
#include "platform/window/gamepad.h"
#include "render/marks.h"
#include "render/motion.h"
#include "render/painter.h"
#include "scene/scene.h"

namespace corvane {

struct FormOptions {
  bool autopilot = false;             // the game plays itself
  std::optional<std::uint64_t> seed;  // of the gaps; else from the system's entropy
  Recorder* recorder = nullptr;       // --record: the session goes there
  Replay* replay = nullptr;           // --replay: played before the player takes over
  bool mute = false;                  // the music starts muted
  int scale = 1;                      // the window this many times as large; 0: the largest that fits
  bool fullscreen = false;
  bool smooth = true;  // frames between the ticks at the display's rate; false: one a tick
};

class GameWindow : public TForm, private FormHost {
 public:
  explicit GameWindow(const FormOptions& options);
  ~GameWindow() override;

  void FormCreate();
  void FormClose();
  void FormShown();
  void FormKeyDown(std::uint16_t key);
  void Tick();
  void MusicPlayerNotify();
  // The window's own keys (pause, mute, fullscreen) first, then the game's.
  void WindowKeyDown(std::uint16_t key, KeyShift shift);
  void FormDeactivate();

  // A paused round holds tickTimer; P, Pause or Space resume it.
  bool Paused() const { return paused_; }

  Scene scene;
  Timer tickTimer;
  TMediaPlayer musicPlayer;

 private:
  // A paused round still runs as far as the rules can tell.
  bool TimerEnabled() const override { return tickTimer.Enabled() || paused_; }
  void SetTimerEnabled(bool on) override {
    if (on) atTick_ = true;
    tickTimer.SetEnabled(on);
  }
  void Close() override { TForm::Close(); }
  void AutopilotIdle();
  // A key for the game itself, recorded; the player's, the autopilot's or the replay's.
  void GameKey(std::uint16_t key);
  // A key-down from the keyboard, the mouse or a pad: the window's keys, then the game's.
  void PressKey(std::uint16_t key, KeyShift shift, SpaceHolder by);
  void LetGoKey(std::uint16_t key, SpaceHolder by);
  // After a tick: the boost of a held space renewed, as a space key of its own.
  void RenewHeldSpace();
  bool Replaying() const { return options_.replay != nullptr; }
  void ReplayIdle();
  // One period of a replayed `auto N`: the autopilot decides before the tick.
  void ReplayAutopilot();
  // The tick itself, and what follows from a round's end.
  void RunTick();
  void EndReplay();
  void Pause();
  void Resume();
  // How far, in thousandths, the picture at `at` stands from the tick before
  // the last to the last: the part of the tick period gone by, held while
  // paused; 1000 (the last tick itself) at rest, without smooth motion, and
  // until a new round's first tick.
  int FractionAt(Timer::Clock::time_point at) const;
  void PaintFrame(SDL_Surface* target);

  FormOptions options_;
  Music music_{musicPlayer};
  RandomGaps gaps_;
  Game game_;
  Painter painter_;
  Marks marks_{painter_.Fonts()};
  Gamepads gamepads_;
  HeldSpace heldSpace_;
  Motion motion_;
  // The picture stands at the last tick: a round started and has had no tick
  // yet, or a replay's period is still waiting for its file.
  bool atTick_ = false;
  int shownFraction_ = 1000;  // of the last frame drawn, in thousandths
  int heldFraction_ = 1000;   // the picture's while paused
  bool paused_ = false;
  Autopilot autopilot_;  // plays with --autopilot
  Timer autopilotTimer_;
  int idlePeriods_ = 0;
  Timer replayTimer_;            // paces the replay's keys while no round runs
  std::string musicLeftBehind_;  // what a music file call that never returns leaves undone
  int replayIdle_ = 0;
};

}  // namespace corvane
