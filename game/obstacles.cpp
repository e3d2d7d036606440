// The obstacle course: three pairs of asteroid columns, passes and collisions.
#include <charconv>
#include <cstddef>

#include "game/game.h"
#include "game/hidden_message.h"
#include "game/pairs.h"
#include "game/physics.h"
#include "game/tuning.h"

namespace corvane {

namespace {

// Where pair i enters: pair 1 at its own entry, each other pair a spacing
// behind the pair ahead of it as that pair stands now.
std::int32_t EntryLeft(const Scene& s, std::size_t i) {
  return i == 0 ? tuning.Pair1Entry : Add32((s.*kPairs[i - 1].upper).Left, tuning.PairSpacing);
}

// A new gap for pair i, and both its columns to the entry.
void Enter(Scene& s, GameState& g, GapSource& gaps, std::size_t i) {
  const ObstaclePair& p = kPairs[i];
  g.*p.gap = gaps.DrawGap();
  (s.*p.upper).Left = (s.*p.lower).Left = EntryLeft(s, i);
}

}  // namespace

void Game::LayOutPairs() {
  for (std::size_t i = 0; i < kPairs.size(); ++i) Enter(scene, state, gaps, i);
}

void Game::PassAndScore() {
  const std::int32_t rocket = scene.shuttle.Left;
  bool passed = false;
  for (const ObstaclePair& p : kPairs) {
    const std::int32_t left = (scene.*p.upper).Left;
    if (left > rocket && left < rocket + tuning.ScoringWindow) {
      passed = true;
      break;
    }
  }
  if (!passed) return;
  state.Score = Add32(state.Score, 1);
  // The best score lives only in its label; read it back as the number it shows.
  const std::string& best = scene.bestScoreValue.Caption();
  std::int64_t shown = 0;
  std::from_chars(best.data(), best.data() + best.size(), shown);
  if (shown < state.Score) scene.bestScoreValue.SetCaption(Decimal(state.Score));
  MessagePassStep(scene.messageLabel, state);
}

bool Game::HitsObstacle() const {
  const Sprite& rocket = scene.shuttle;
  for (const ObstaclePair& p : kPairs) {
    const Sprite& upper = scene.*p.upper;
    if (HitsPair(rocket.Left, rocket.Top, upper.Left, upper.Top, state.*p.gap)) return true;
  }
  return false;
}

void Game::PlaceAndMovePairs() {
  for (const ObstaclePair& p : kPairs) {
    Sprite& upper = scene.*p.upper;
    Sprite& lower = scene.*p.lower;
    upper.Top = UpperTop(state.*p.gap);
    lower.Top = LowerTop(state.*p.gap);
    upper.Left = Sub32(upper.Left, tuning.ObstacleSpeed);
    lower.Left = Sub32(lower.Left, tuning.ObstacleSpeed);
  }
}

void Game::RecyclePairs() {
  // In course order: a pair recycled here sets the entry of the pair behind it.
  for (std::size_t i = 0; i < kPairs.size(); ++i) {
    if ((scene.*kPairs[i].recycleProbe).Left < tuning.RecycleEdge) Enter(scene, state, gaps, i);
  }
}

}  // namespace corvane
