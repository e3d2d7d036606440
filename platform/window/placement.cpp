/*
 * Places and sizes the window and its picture with integer arithmetic alone, keeping no state.
 */
#include "platform/window/placement.h"

#include <algorithm>

namespace corvane {

namespace {
int Clamp(int at, int size, int lo, int room) {
  // Returning early keeps the upper bound below from falling under lo, which std::clamp does not
  // allow.
  if (size >= room) return lo;
  return std::clamp(at, lo, lo + room - size);
}
}  // namespace

Box KeepInside(Box frame, Box usable) {
  frame.x = Clamp(frame.x, frame.w, usable.x, usable.w);
  frame.y = Clamp(frame.y, frame.h, usable.y, usable.h);
  return frame;
}

int AutoScale(int client, int borderW, int borderH, Box usable) {
  if (client <= 0) return 1;
  const int across = (usable.w - borderW) / client;
  const int down = (usable.h - borderH) / client;
  return std::clamp(std::min(across, down), 1, kMaxScale);
}

// A 300 pixel frame on 1920 x 1080 gives whole 3 and size 900; 9000 < 9720, so smoothFrom is 4 and
// the picture is 1080 square at (420, 0). frame must not be 0.
Fit FitFullscreen(int frame, int screenW, int screenH) {
  const int side = std::max(1, std::min(screenW, screenH));
  const int whole = side / frame;
  Fit fit;
  int size = whole * frame;
  // "Fills well": the whole multiple leaves less than a tenth of the side empty.
  if (whole < 1 || size * 10 < side * 9) {
    fit.smoothFrom = whole + 1;
    size = side;
  }
  fit.picture = {(screenW - size) / 2, (screenH - size) / 2, size, size};
  return fit;
}

}  // namespace corvane
