// The pictures artgen draws, one file each section: the shuttle, space, the
// asteroid column, the explosion, the screens; and the PNG writer for the icons.
#pragma once

#include "common.h"
#include "lettering.h"

namespace artgen {

enum class Trail { None, Flame, Smoke };

struct ShuttlePose {
  float cx, cy;  // where the shuttle's origin lands, in pixels
  float angle;   // radians, positive turns the nose down (y is down)
  float scale;   // pixels per unit
  Trail trail = Trail::None;
  float flameLength = 11.0f;
};

Px shuttleScene(const ShuttlePose& p, float px, float py);
// Draws a pose centred in the top-left 49x49 of a 50x50 sprite (the game shows only that part).
Canvas shuttleSprite(ShuttlePose pose);

Canvas nebulaCanvas(float gain);
Image backdrop();
Image starLayer(uint64_t seed, int count, float bMin, float bMax, int glowEvery, bool tints, int minGlow);

// The column of asteroids, 100 x 600, before its key colour is set.
Canvas obstacleCanvas();

Px explosionAt(float x, float y);

Canvas startScreen(const Font& font);
Canvas gameOverScreen(const Font& font);
Canvas iconCanvas(int size);

bool writePng(const std::string& path, const Canvas& c);

}  // namespace artgen
