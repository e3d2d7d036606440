// Round control and the keyboard: the waiting state, boosts, starting rounds.
#include "game/game.h"
#include "game/hidden_message.h"
#include "game/pairs.h"
#include "game/tuning.h"

namespace corvane {

void Game::FormCreate() {
  scene.slowStarsB.AssignPicture(scene.slowStarsA);
  scene.fastStarsB.AssignPicture(scene.fastStarsA);
  InitGameState();
  scene.Color = kBlack;
  scene.DoubleBuffered = true;
  // Every column shows the one obstacle picture, which pair1Upper carries from the start.
  for (const ObstaclePair& p : kPairs) {
    (scene.*p.upper).AssignPicture(scene.pair1Upper);
    (scene.*p.lower).AssignPicture(scene.pair1Upper);
  }
}

// The counters, the rocket and the trail as every round begins; shared by the
// window's creation and each round start, which reset them in the same order.
void Game::ResetRound() {
  state.CrashMarker = state.FallSpeed = state.BoostTicks = state.Score = 0;
  scene.explosion.Visible = false;
  scene.shuttle.Visible = true;
  scene.shuttle.Top = tuning.RocketStartTop;
  state.TickTrail.clear();
  state.TickNo = 0;
}

void Game::InitGameState() {
  ResetRound();
  state.WaitingForStart = true;
  for (const ObstaclePair& p : kPairs) state.*p.gap = gaps.DrawGap();
}

void Game::FormKeyDown(std::uint16_t key) {
  const bool space = key == tuning.SpaceKey;
  scene.bestScoreValue.Visible = scene.bestScoreCaption.Visible = true;
  if (space) {
    state.BoostTicks = tuning.BoostLength;  // restarts a running boost
    scene.shuttle.AssignPicture(scene.boostStore);
    scene.startScreen.Visible = false;
  }
  if (!TuningIntact()) {
    host.Close();
    return;
  }
  if (space && SpaceStartsRound()) StartRound();
}

bool Game::SpaceStartsRound() const { return state.CrashMarker >= tuning.CrashBeforeMove || state.WaitingForStart; }

void Game::StartRound() {
  state.WaitingForStart = false;
  LayOutPairs();
  scene.gameOver.Visible = false;
  ResetRound();
  MessageRoundStart(scene.messageLabel, state);
  host.SetTimerEnabled(true);
}

}  // namespace corvane
