// The obstacle course: three pairs of asteroid columns, passes and collisions.
#include <array>
#include <charconv>
#include <utility>

#include "game/game.h"
#include "game/hidden_message.h"
#include "game/physics.h"
#include "game/tuning.h"

namespace corvane {

namespace {

struct PairRef {
  Sprite& upper;
  Sprite& lower;
  std::int32_t& gap;
};

std::array<PairRef, 3> Pairs(Scene& s, GameState& g) {
  return {
      PairRef{s.Image2, s.Image3, g.GapY1},
      PairRef{s.Image4, s.Image5, g.GapY2},
      PairRef{s.Image7, s.Image6, g.GapY3},
  };
}

void SetLeft(PairRef p, std::int32_t left) { p.upper.Left = p.lower.Left = left; }

}  // namespace

void Game::LayOutPairs() {
  auto pairs = Pairs(scene, state);
  state.GapY1 = gaps.DrawGap();
  SetLeft(pairs[0], tuning.Pair1Entry);
  state.GapY2 = gaps.DrawGap();
  SetLeft(pairs[1], Add32(scene.Image2.Left, tuning.PairSpacing));
  state.GapY3 = gaps.DrawGap();
  SetLeft(pairs[2], Add32(scene.Image4.Left, tuning.PairSpacing));
}

void Game::PassAndScore() {
  const std::int32_t rocket = scene.Image1.Left;
  bool passed = false;
  for (const Sprite* upper : {&scene.Image2, &scene.Image4, &scene.Image7}) {
    if (upper->Left > rocket && upper->Left < rocket + tuning.ScoringWindow) {
      passed = true;
      break;
    }
  }
  if (!passed) return;
  state.Score = Add32(state.Score, 1);
  // The best score lives only in its label; read it back as the number it shows.
  const std::string& best = scene.Label3.Caption();
  std::int64_t shown = 0;
  std::from_chars(best.data(), best.data() + best.size(), shown);
  if (shown < state.Score) scene.Label3.SetCaption(Decimal(state.Score));
  MessagePassStep(scene.Label2, state);
}

bool Game::HitsObstacle() const {
  const Sprite& rocket = scene.Image1;
  const std::array<std::pair<const Sprite*, std::int32_t>, 3> pairs{{
      {&scene.Image2, state.GapY1}, {&scene.Image4, state.GapY2}, {&scene.Image7, state.GapY3}}};
  for (const auto& [upper, gap] : pairs) {
    if (HitsPair(rocket.Left, rocket.Top, upper->Left, upper->Top, gap)) return true;
  }
  return false;
}

void Game::PlaceAndMovePairs() {
  scene.Image2.Top = UpperTop(state.GapY1);
  scene.Image3.Top = LowerTop(state.GapY1);
  scene.Image4.Top = UpperTop(state.GapY2);
  scene.Image5.Top = LowerTop(state.GapY2);
  scene.Image7.Top = UpperTop(state.GapY3);
  scene.Image6.Top = LowerTop(state.GapY3);
  for (Sprite* s : {&scene.Image2, &scene.Image3, &scene.Image4, &scene.Image5, &scene.Image6,
                    &scene.Image7}) {
    s->Left = Sub32(s->Left, tuning.ObstacleSpeed);
  }
}

void Game::RecyclePairs() {
  auto pairs = Pairs(scene, state);
  if (scene.Image2.Left < tuning.RecycleEdge) {
    state.GapY1 = gaps.DrawGap();
    SetLeft(pairs[0], tuning.Pair1Entry);
  }
  if (scene.Image4.Left < tuning.RecycleEdge) {
    state.GapY2 = gaps.DrawGap();
    SetLeft(pairs[1], Add32(scene.Image2.Left, tuning.PairSpacing));
  }
  if (scene.Image6.Left < tuning.RecycleEdge) {
    state.GapY3 = gaps.DrawGap();
    SetLeft(pairs[2], Add32(scene.Image4.Left, tuning.PairSpacing));
  }
}

}  // namespace corvane
