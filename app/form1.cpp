#include "app/form1.h"

#include "audio/music.h"
#include "game/autopilot.h"
#include "game/tuning.h"
#include "platform/application.h"

namespace corvane {

TForm1::TForm1(const FormOptions& options)
    : TForm({.Caption = "Corvane", .ClientWidth = kFrameSize, .ClientHeight = kFrameSize,
             .Left = 512, .Top = 131}),
      scene(Scene::Create()),
      Timer1(*this),
      options_(options),
      game_(scene, *this, gaps_),
      autopilotTimer_(*this) {
  Timer1.Interval = tuning.TickInterval;
  Timer1.OnTimer = [this] { Timer1Timer(); };
  OnCreate = [this] { FormCreate(); };
  OnClose = [this] { FormClose(); };
  OnKeyDown = [this](std::uint16_t key) { FormKeyDown(key); };
  OnPaint = [this](SDL_Surface* target) { painter_.Paint(scene, target); };
  MediaPlayer1.OnNotify = [this] { MediaPlayer1Notify(); };
  if (options_.autopilot) {
    autopilotTimer_.Interval = tuning.TickInterval;
    autopilotTimer_.OnTimer = [this] { AutopilotIdle(); };
    autopilotTimer_.SetEnabled(true);
  }
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  // A music failure is shown, but the game still comes up, silent.
  Application.Guard([this] { music_.StartMusic(); });
  game_.FormCreate();
}

void TForm1::FormClose() {
  music_.StopMusic();
}

void TForm1::FormKeyDown(std::uint16_t key) { game_.FormKeyDown(key); }

void TForm1::Timer1Timer() {
  // The autopilot decides before each tick, like a player would.
  if (options_.autopilot) {
    autopilot_.BeforeTick(scene, game_.state, Timer1.Enabled(), [this](std::uint16_t key) { FormKeyDown(key); });
  }
  game_.Timer1Timer();
  if (options_.autopilot && !Timer1.Enabled()) autopilotTimer_.SetEnabled(true);  // crashed: wait, restart
}

void TForm1::MediaPlayer1Notify() {
  music_.MediaPlayer1Notify();
}

void TForm1::AutopilotIdle() {
  // Between rounds, pause a second so the explosion can be seen, then start the
  // next. While a round runs this timer rests, so frames come only from ticks.
  if (!Timer1.Enabled() && ++idlePeriods_ >= 30) FormKeyDown(static_cast<std::uint16_t>(tuning.SpaceKey));
  if (Timer1.Enabled()) {
    idlePeriods_ = 0;
    autopilotTimer_.SetEnabled(false);
  }
}

}  // namespace corvane
