// The 33 ms tick: fifteen steps in a fixed order.
#include "game/game.h"

#include <charconv>
#include <string_view>

#include "game/hidden_message.h"
#include "game/physics.h"
#include "game/tuning.h"

namespace corvane {

void Game::Timer1Timer() {
  state.TickNo = Add32(state.TickNo, 1);
  MessageTickStep(scene.Label2, state);
  if (state.TickNo % 3 == 0) MessageTrailStep(scene.Label2, state);
  PassAndScore();
  MessageRevealStep(scene.Label2, state);
  ScrollStars();
  if (TamperGuardFires()) {
    host.Close();
    return;
  }
  ShowScore();
  if (HitsObstacle()) state.CrashMarker = tuning.CrashBeforeMove;
  if (BelowFloor(scene.Image1.Top)) state.CrashMarker = tuning.CrashBeforeMove;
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
  if (state.Score == shownScore_ && scene.Label1.Caption() == shownCaption_ && !shownCaption_.empty()) return;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, state.Score).ptr;  // as Decimal writes it
  shownCaption_.assign(digits, end);
  shownScore_ = state.Score;
  scene.Label1.SetCaption(shownCaption_);
}

void Game::ScrollStars() {
  auto step = [](Sprite& tile, std::int32_t by) {
    tile.Left = Sub32(tile.Left, by);
  };
  auto wrap = [](Sprite& tile) {
    if (tile.Left < tuning.StarWrapEdge) tile.Left = tuning.StarReentry;
  };
  step(scene.Image13, tuning.SlowStarStep);
  step(scene.Image14, tuning.SlowStarStep);
  wrap(scene.Image13);
  wrap(scene.Image14);
  step(scene.Image15, tuning.FastStarStep);
  step(scene.Image16, tuning.FastStarStep);
  wrap(scene.Image15);
  wrap(scene.Image16);
}

void Game::MoveRocket() {
  Sprite& rocket = scene.Image1;
  const bool boosting = state.BoostTicks > 0;
  const RocketMotion m = StepRocket({rocket.Top, state.BoostTicks, state.FallSpeed});
  rocket.Top = m.Top;
  state.BoostTicks = m.BoostTicks;
  state.FallSpeed = m.FallSpeed;
  if (boosting) return;  // a boost keeps the boost picture
  rocket.AssignPicture(state.FallSpeed > tuning.DiveThreshold ? scene.Image10 : scene.Image9);
}

void Game::CrashRound() {
  scene.Image1.Visible = false;
  host.SetTimerEnabled(false);
  scene.Image12.Visible = true;
  scene.Image17.Visible = true;
  scene.Image12.Left = scene.Image1.Left;
  scene.Image12.Top = scene.Image1.Top;
}

// No legitimate play leaves any other crash marker, or moves the rocket off its column.
bool Game::TamperGuardFires() const {
  const std::int32_t m = state.CrashMarker;
  const bool markerKnown = m == 0 || m == tuning.CrashBeforeMove || m == tuning.CrashAfterMove;
  return !markerKnown || scene.Image1.Left != kRocketColumn;
}

}  // namespace corvane
