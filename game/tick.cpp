// The 33 ms tick: fifteen steps in a fixed order.
#include "game/game.h"

#include <charconv>
#include <string_view>

#include "game/hidden_message.h"
#include "game/physics.h"
#include "game/tuning.h"

namespace corvane {

void Game::Tick() {
  state.TickNo = Add32(state.TickNo, 1);
  MessageTickStep(scene.messageLabel, state);
  if (state.TickNo % 3 == 0) MessageTrailStep(scene.messageLabel, state);
  PassAndScore();
  MessageRevealStep(scene.messageLabel, state);
  ScrollStars();
  if (TamperGuardFires()) {
    host.Close();
    return;
  }
  ShowScore();
  if (HitsObstacle()) state.CrashMarker = tuning.CrashBeforeMove;
  if (BelowFloor(scene.shuttle.Top)) state.CrashMarker = tuning.CrashBeforeMove;
  if (state.CrashMarker >= tuning.CrashBeforeMove) CrashRound();
  MoveRocket();
  PlaceAndMovePairs();
  if (HitsObstacle()) state.CrashMarker = tuning.CrashAfterMove;
  RecyclePairs();
}

// The score changes a few times a minute and the tick runs thirty times a
// second: while the score and its label are still as they were last written,
// nothing is formatted or copied.
void Game::ShowScore() {
  if (state.Score == shownScore_ && scene.scoreLabel.Caption() == shownCaption_ && !shownCaption_.empty()) return;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, state.Score).ptr;  // as Decimal writes it
  shownCaption_.assign(digits, end);
  shownScore_ = state.Score;
  scene.scoreLabel.SetCaption(shownCaption_);
}

void Game::ScrollStars() {
  auto step = [](Sprite& tile, std::int32_t by) { tile.Left = Sub32(tile.Left, by); };
  auto wrap = [](Sprite& tile) {
    if (tile.Left < tuning.StarWrapEdge) tile.Left = tuning.StarReentry;
  };
  step(scene.slowStarsA, tuning.SlowStarStep);
  step(scene.slowStarsB, tuning.SlowStarStep);
  wrap(scene.slowStarsA);
  wrap(scene.slowStarsB);
  step(scene.fastStarsA, tuning.FastStarStep);
  step(scene.fastStarsB, tuning.FastStarStep);
  wrap(scene.fastStarsA);
  wrap(scene.fastStarsB);
}

void Game::MoveRocket() {
  Sprite& rocket = scene.shuttle;
  // Read before the step: the last boost tick takes BoostTicks from 1 to 0 and must still keep the
  // boost picture.
  const bool boosting = state.BoostTicks > 0;
  const RocketMotion m = StepRocket({rocket.Top, state.BoostTicks, state.FallSpeed});
  rocket.Top = m.Top;
  state.BoostTicks = m.BoostTicks;
  state.FallSpeed = m.FallSpeed;
  if (boosting) return;  // a boost keeps the boost picture
  // FallSpeed has already grown here: from 0 it reaches 18 on the ninth falling tick, the first to
  // show the dive picture.
  rocket.AssignPicture(state.FallSpeed > tuning.DiveThreshold ? scene.diveStore : scene.glideStore);
}

void Game::CrashRound() {
  scene.shuttle.Visible = false;
  host.SetTimerEnabled(false);
  scene.explosion.Visible = true;
  scene.gameOver.Visible = true;
  scene.explosion.Left = scene.shuttle.Left;
  scene.explosion.Top = scene.shuttle.Top;
}

// No legitimate play leaves any other crash marker, or moves the rocket off its column.
bool Game::TamperGuardFires() const {
  // This is the marker from before this tick, whose own hit tests come later.
  const std::int32_t m = state.CrashMarker;
  const bool markerKnown = m == 0 || m == tuning.CrashBeforeMove || m == tuning.CrashAfterMove;
  return !markerKnown || scene.shuttle.Left != kShuttleColumn;
}

}  // namespace corvane
