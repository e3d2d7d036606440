// The three pairs of asteroid columns, as data: which sprites make each pair,
// which gap it keeps, and which sprite tells when it has left the window. Every
// rule over the course walks this table in course order, pair 1 first.
#pragma once

#include <array>
#include <cstdint>

#include "game/game_state.h"
#include "scene/scene.h"

namespace corvane {

struct ObstaclePair {
  Sprite Scene::*upper;
  Sprite Scene::*lower;
  std::int32_t GameState::*gap;
  // The sprite whose left is compared with the recycle edge. Pair 3 reads its
  // lower column; upper and lower always share a left, so either would do.
  Sprite Scene::*recycleProbe;
};

inline constexpr std::array<ObstaclePair, 3> kPairs{{
    {&Scene::pair1Upper, &Scene::pair1Lower, &GameState::GapY1, &Scene::pair1Upper},
    {&Scene::pair2Upper, &Scene::pair2Lower, &GameState::GapY2, &Scene::pair2Upper},
    {&Scene::pair3Upper, &Scene::pair3Lower, &GameState::GapY3, &Scene::pair3Lower},
}};

}  // namespace corvane
