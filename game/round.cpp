// Round control and the keyboard: the waiting state, boosts, starting rounds.
#include "game/game.h"
#include "game/hidden_message.h"
#include "game/pairs.h"
#include "game/tuning.h"

namespace corvane {

void Game::FormCreate() {
  scene.Image14.AssignPicture(scene.Image13);
  scene.Image16.AssignPicture(scene.Image15);
  InitGameState();
  scene.Color = kBlack;
  scene.DoubleBuffered = true;
  // Every column shows the one obstacle picture, which Image2 carries from the start.
  for (const ObstaclePair& p : kPairs) {
    (scene.*p.upper).AssignPicture(scene.Image2);
    (scene.*p.lower).AssignPicture(scene.Image2);
  }
}

// The counters, the rocket and the trail as every round begins; shared by the
// window's creation and each round start, which reset them in the same order.
void Game::ResetRound() {
  state.CrashMarker = state.FallSpeed = state.BoostTicks = state.Score = 0;
  scene.Image12.Visible = false;
  scene.Image1.Visible = true;
  scene.Image1.Top = tuning.RocketStartTop;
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
  scene.Label3.Visible = scene.Label4.Visible = true;
  if (space) {
    state.BoostTicks = tuning.BoostLength;  // restarts a running boost
    scene.Image1.AssignPicture(scene.Image8);
    scene.Image11.Visible = false;
  }
  if (!TuningIntact()) {
    host.Close();
    return;
  }
  if (space && (state.CrashMarker >= tuning.CrashBeforeMove || state.WaitingForStart)) StartRound();
}

void Game::StartRound() {
  state.WaitingForStart = false;
  LayOutPairs();
  scene.Image17.Visible = false;
  ResetRound();
  MessageRoundStart(scene.Label2, state);
  host.SetTimerEnabled(true);
}

}  // namespace corvane
