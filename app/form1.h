// The game window: the scene, Timer1, the music player, and the five handlers
// that route the window's events to the game.
#pragma once

#include <memory>

#include "game/autopilot.h"
#include "game/game.h"
#include "game/gaps.h"
#include "audio/music.h"
#include "platform/media_player.h"
#include "platform/form.h"
#include "render/painter.h"
#include "scene/scene.h"

namespace corvane {

struct FormOptions {
  bool autopilot = false;  // the game plays itself
};

class TForm1 : public TForm, private FormHost {
 public:
  explicit TForm1(const FormOptions& options);
  ~TForm1() override;

  void FormCreate();
  void FormClose();
  void FormKeyDown(std::uint16_t key);
  void Timer1Timer();
  void MediaPlayer1Notify();

  Scene scene;
  Timer Timer1;
  TMediaPlayer MediaPlayer1;

 private:
  bool TimerEnabled() const override { return Timer1.Enabled(); }
  void SetTimerEnabled(bool on) override { Timer1.SetEnabled(on); }
  void Close() override { TForm::Close(); }
  void AutopilotIdle();

  FormOptions options_;
  Music music_{MediaPlayer1};
  RandomGaps gaps_;
  Game game_;
  Painter painter_;
  Autopilot autopilot_;  // plays with --autopilot
  Timer autopilotTimer_;
  int idlePeriods_ = 0;
};

}  // namespace corvane
