#include "app/game_window.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/window_keys.h"
#include "audio/music.h"
#include "game/autopilot.h"
#include "game/tuning.h"
#include "platform/os/close_deadline.h"
#include "platform/os/notes.h"
#include "platform/os/quoted.h"
#include "platform/resources/fonts.h"
#include "platform/window/application.h"
#include "platform/window/timing_log.h"

namespace corvane {

namespace {

// Between rounds the autopilot and a replay wait a second, counted in their
// timers' periods (a tick interval each), so the explosion or the start screen
// can be seen.
constexpr int kPeriodsBetweenRounds = 1000 / Tuning{}.TickInterval;

}  // namespace

GameWindow::GameWindow(const FormOptions& options)
    : TForm({.Caption = "Corvane",
             .ClientWidth = kFrameSize,
             .ClientHeight = kFrameSize,
             .Left = 512,
             .Top = 131,
             .Scale = options.scale,
             .Fullscreen = options.fullscreen}),
      scene(Scene::Create()),
      tickTimer(*this),
      options_(options),
      gaps_(options.seed ? RandomGaps(*options.seed) : RandomGaps()),
      game_(scene, *this, gaps_),
      gamepads_(*this,
                [this](std::uint16_t key, bool down) {
                  if (down) {
                    PressKey(key, {}, SpaceHolder::Pad);
                  } else {
                    LetGoKey(key, SpaceHolder::Pad);
                  }
                  Invalidate();
                }),
      autopilotTimer_(*this),
      replayTimer_(*this) {
  tickTimer.Interval = tuning.TickInterval;
  tickTimer.OnTimer = [this] { Tick(); };
  OnCreate = [this] { FormCreate(); };
  OnShown = [this] { FormShown(); };
  OnClose = [this] { FormClose(); };
  OnKeyDown = [this](std::uint16_t key, KeyShift shift) { WindowKeyDown(key, shift); };
  OnKeyUp = [this](std::uint16_t key) { LetGoKey(key, SpaceHolder::Keyboard); };
  // The left button is the space bar, held too.
  OnMouseDown = [this](int button) {
    if (button == SDL_BUTTON_LEFT) PressKey(static_cast<std::uint16_t>(tuning.SpaceKey), {}, SpaceHolder::Mouse);
  };
  OnMouseUp = [this](int button) {
    if (button == SDL_BUTTON_LEFT) LetGoKey(static_cast<std::uint16_t>(tuning.SpaceKey), SpaceHolder::Mouse);
  };
  OnDeactivate = [this] { FormDeactivate(); };
  OnOtherEvent = [this](const SDL_Event& e) { gamepads_.Handle(e); };
  OnPaint = [this](SDL_Surface* target) { PaintFrame(target); };
  // Between the ticks the form paces the frames itself; a tick then only moves the scene.
  tickTimer.Redraws = !options.smooth;
  InMotion = [this] { return options_.smooth && tickTimer.Enabled(); };
  // The pointer is in the way in fullscreen and over a round in play; a
  // paused game wants it back.
  InPlay = [this](bool fullscreen) { return !paused_ && (fullscreen || tickTimer.Enabled()); };
  musicPlayer.SetMuted(options.mute);
  musicPlayer.OnNotify = [this] { MusicPlayerNotify(); };
  if (options_.autopilot) {
    autopilotTimer_.Interval = tuning.TickInterval;
    autopilotTimer_.OnTimer = [this] { AutopilotIdle(); };
    autopilotTimer_.SetEnabled(true);
  }
  if (options_.recorder) {
    // Never a box: the round goes on, and the caption says what was lost.
    options_.recorder->OnFailure = [this] { SetCaption("Corvane \u2013 not recording"); };
    if (options_.recorder->Failed()) options_.recorder->OnFailure();  // its first lines already
  }
  if (Replaying()) {
    SetCaption("Corvane \u2013 replay");
    replayTimer_.Interval = tuning.TickInterval;
    replayTimer_.OnTimer = [this] { ReplayIdle(); };
    replayTimer_.SetEnabled(true);
  }
}

GameWindow::~GameWindow() {
  // The recorder outlives the window.
  if (options_.recorder) options_.recorder->OnFailure = nullptr;
}

void GameWindow::FormCreate() { game_.FormCreate(); }

void GameWindow::FormShown() {
  // The first frame, the start picture, shows no text: the fonts (fontconfig's
  // start and the faces' files cost more than that frame) open only now, and
  // then the music starts. A missing face still ends the start-up with its
  // error, one frame later.
  painter_.OpenFonts();
  marks_.OpenFonts();
  ReleaseFontLookup();  // every face the window draws with is found
  // A music failure is shown, but the game still comes up, silent.
  std::error_code error;
  musicLeftBehind_ = "the music file " + Quoted(kMusicFileName) + " may be left behind in " +
                     PrintableName(std::filesystem::current_path(error).string());
  Application.Guard([this] {
    const FileWait wait(musicLeftBehind_);
    music_.StartMusic();
  });
}

void GameWindow::FormClose() {
  StartCloseDeadline();  // the files' last steps may wait on a file system that has stopped answering
  if (options_.recorder) options_.recorder->Close();
  const FileWait wait(musicLeftBehind_);
  music_.StopMusic();
}

void GameWindow::FormKeyDown(std::uint16_t key) {
  if (Replaying()) return;  // the recording plays; the player watches
  GameKey(key);
}

void GameWindow::GameKey(std::uint16_t key) {
  if (key == tuning.SpaceKey) heldSpace_.Boosted();
  // Written before it is handled: a key that closes the window comes before the close.
  if (options_.recorder) options_.recorder->Key(key);
  game_.FormKeyDown(key);
}

void GameWindow::WindowKeyDown(std::uint16_t key, KeyShift shift) { PressKey(key, shift, SpaceHolder::Keyboard); }

void GameWindow::PressKey(std::uint16_t key, KeyShift shift, SpaceHolder by) {
  const bool space = key == tuning.SpaceKey;
  if (space) TimingLog::Get().Key(key, shift.Repeat ? "repeat" : "press");
  const KeyRoute route = RouteKey(key, shift.Alt, shift.Repeat, tickTimer.Enabled(), paused_, Fullscreen());
  if (route.toGame) {
    // Held from a press the game took: the one that resumed a pause is
    // swallowed, and a replay's viewer only watches.
    if (space && !Replaying()) heldSpace_.Press(by);
    FormKeyDown(key);
  }
  switch (route.action) {
    case WindowAction::None:
      break;
    case WindowAction::Pause:
      Pause();
      break;
    case WindowAction::Resume:
      Resume();
      break;
    case WindowAction::ToggleMute:
      musicPlayer.SetMuted(!musicPlayer.Muted());
      break;
    case WindowAction::ToggleFullscreen:
      SetFullscreen(!Fullscreen());
      break;
  }
}

void GameWindow::LetGoKey(std::uint16_t key, SpaceHolder by) {
  if (key != tuning.SpaceKey) return;
  TimingLog::Get().Key(key, "up");
  heldSpace_.LetGo(by);
}

void GameWindow::FormDeactivate() {
  // A button let go elsewhere may never be told.
  heldSpace_.LetGoAll();
  // Switching away must not end the round in a crash nobody saw.
  if (tickTimer.Enabled() && !paused_) Pause();
}

void GameWindow::Pause() {
  // The timer holds, so the round's state stays as it is until the resume;
  // the resumed timer starts a fresh 33 ms schedule. A space held on through
  // the pause boosts again only from a fresh press.
  heldSpace_.LetGoAll();
  // The picture where it stands now, between the ticks as they are (one may
  // have run since the last frame was drawn).
  heldFraction_ = FractionAt(Timer::Clock::now());
  paused_ = true;
  tickTimer.SetEnabled(false);
  // Written now: a paused session's file replays to the picture on the screen.
  if (options_.recorder) options_.recorder->Flush();
}

void GameWindow::Resume() {
  paused_ = false;
  // The period the pause interrupted goes on from where the picture stood, so
  // that it moves on from there; without smooth motion a fresh 33 ms one.
  if (!options_.smooth) {
    tickTimer.SetEnabled(true);
    return;
  }
  const auto period = std::chrono::duration_cast<Timer::Clock::duration>(std::chrono::milliseconds(tickTimer.Interval));
  tickTimer.EnableWithin(period * (1000 - heldFraction_) / 1000);
}

int GameWindow::FractionAt(Timer::Clock::time_point at) const {
  if (!options_.smooth) return 1000;
  if (paused_) return heldFraction_;
  if (!tickTimer.Enabled() || atTick_) return 1000;
  const auto period = std::chrono::duration_cast<Timer::Clock::duration>(std::chrono::milliseconds(tickTimer.Interval));
  const auto gone = std::clamp(period - (tickTimer.Due() - at), Timer::Clock::duration::zero(), period);
  return static_cast<int>(gone * 1000 / period);
}

void GameWindow::PaintFrame(SDL_Surface* target) {
  shownFraction_ = FractionAt(FrameTime());
  TimingLog::Get().Drawing(game_.state.TickNo, shownFraction_);
  if (shownFraction_ < 1000) {
    painter_.Paint(motion_.At(scene, shownFraction_ / 1000.0), target);
  } else {
    painter_.Paint(scene, target);
  }
  if (paused_ || musicPlayer.Muted() || Replaying()) {
    marks_.Paint(target, paused_, musicPlayer.Muted(), Replaying());
  }
}

void GameWindow::Tick() {
  if (Replaying()) {
    // The keys recorded between the last tick and this one, then this tick:
    // one of a `tick N`, or one of an `auto N`, which the autopilot plays.
    options_.replay->NewPeriod();
    while (options_.replay->NextIsKey()) GameKey(options_.replay->TakeKey());
    if (Closed()) return;
    // The period's share of the file ends before the tick: the round holds
    // until the next period reads on, and the picture at the last tick (no
    // tick ran, so there is nothing to move between).
    if (options_.replay->Waiting()) {
      atTick_ = true;
      return;
    }
    if (options_.replay->TakeAuto()) {
      ReplayAutopilot();
      if (Closed()) return;
    } else if (!options_.replay->TakeTick()) {
      EndReplay();  // from here on the player plays
    }
  }
  // The autopilot decides before each tick, like a player would.
  if (options_.autopilot) {
    autopilot_.BeforeTick(scene, game_.state, tickTimer.Enabled(), [this](std::uint16_t key) { FormKeyDown(key); });
  }
  RunTick();
  RenewHeldSpace();
}

void GameWindow::RenewHeldSpace() {
  // Only ever a boost: a renewal never starts a round, so a crash stays on the
  // screen until a fresh press (a crash found after the move waits for the
  // next tick with the timer still on).
  if (Closed() || !tickTimer.Enabled() || game_.SpaceStartsRound() || !heldSpace_.RenewAfterTick()) return;
  const auto space = static_cast<std::uint16_t>(tuning.SpaceKey);
  TimingLog::Get().Key(space, "renew");
  GameKey(space);  // recorded as a press, which the rules take it for
}

void GameWindow::ReplayAutopilot() {
  autopilot_.BeforeTick(scene, game_.state, tickTimer.Enabled(), [this](std::uint16_t key) { GameKey(key); });
}

void GameWindow::RunTick() {
  if (options_.recorder) options_.recorder->Tick();
  motion_.BeforeTick(scene);
  game_.Tick();
  motion_.AfterTick(scene);
  atTick_ = false;
  if (Replaying()) {
    // A round that ended leaves the rest of its `tick N` with nothing to do.
    if (!tickTimer.Enabled()) options_.replay->DropTicks();
    if (options_.replay->Ended()) {
      EndReplay();  // the recording ends with this tick
    } else if (!tickTimer.Enabled()) {
      replayIdle_ = 0;
      replayTimer_.SetEnabled(true);  // the keys after the crash
    }
  }
  if (tickTimer.Enabled() || Closed()) return;
  // The round ended: its last frame, the tick's own, as the motion stops.
  Invalidate();
  if (options_.recorder) options_.recorder->RoundOver();
  if (options_.autopilot) autopilotTimer_.SetEnabled(true);  // wait, then restart
}

void GameWindow::MusicPlayerNotify() { music_.MusicPlayerNotify(); }

void GameWindow::AutopilotIdle() {
  // Between rounds, wait, then start the next. While a round runs this timer
  // rests, so frames come only from ticks.
  if (!tickTimer.Enabled() && !paused_ && ++idlePeriods_ >= kPeriodsBetweenRounds)
    FormKeyDown(static_cast<std::uint16_t>(tuning.SpaceKey));
  if (tickTimer.Enabled()) {
    idlePeriods_ = 0;
    autopilotTimer_.SetEnabled(false);
  }
}

void GameWindow::ReplayIdle() {
  // No round runs: ticks pass with nothing to do, and the recording's next
  // event is a key, a period of the autopilot's, or its end.
  options_.replay->NewPeriod();
  options_.replay->DropTicks();
  if (options_.replay->Waiting()) return;
  if (options_.replay->TakeAuto()) {
    // One period each: the autopilot may start a round, whose first tick then
    // runs in this same period; tickTimer takes over from the next.
    ReplayAutopilot();
    if (Closed()) return;
    if (tickTimer.Enabled()) {
      replayTimer_.SetEnabled(false);
      RunTick();
    } else if (options_.replay->Ended()) {
      EndReplay();
    }
    return;
  }
  if (!options_.replay->NextIsKey()) {
    EndReplay();
    return;
  }
  // A second to see the start screen or the explosion, then the keys up to the
  // one that starts a round, together: keys between ticks need no period of
  // their own (a file of idle keys would hold the player for as many
  // periods). tickTimer takes over from the round's start.
  if (++replayIdle_ < kPeriodsBetweenRounds) return;
  while (options_.replay->NextIsKey() && !tickTimer.Enabled() && !Closed()) GameKey(options_.replay->TakeKey());
  if (Closed()) return;
  if (options_.replay->Ended()) EndReplay();
  else if (tickTimer.Enabled()) replayTimer_.SetEnabled(false);
}

void GameWindow::EndReplay() {
  replayTimer_.SetEnabled(false);
  // A file changed after its check: said, and the player plays from here.
  if (!options_.replay->Problem().empty()) {
    ErrorLine() << "replay ended early: " << options_.replay->Problem() << '\n';
  }
  options_.replay = nullptr;
  SetCaption("Corvane");
}

}  // namespace corvane
