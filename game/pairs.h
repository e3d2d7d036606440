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
    {&Scene::Image2, &Scene::Image3, &GameState::GapY1, &Scene::Image2},
    {&Scene::Image4, &Scene::Image5, &GameState::GapY2, &Scene::Image4},
    {&Scene::Image7, &Scene::Image6, &GameState::GapY3, &Scene::Image6},
}};

}  // namespace corvane
