// Where the window goes and how large the frame is drawn: plain arithmetic on
// rectangles, so the rules can be checked without a display.
#pragma once

namespace corvane {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

// The outer frame moved the least that puts it inside `usable`. A frame larger
// than the area keeps its top-left corner (and so its title bar) inside.
Box KeepInside(Box frame, Box usable);

// The largest whole scale, 1 to kMaxScale, at which a client area of `client`
// pixels square plus the frame's borders fits `usable`; 1 when none does.
inline constexpr int kMaxScale = 8;
int AutoScale(int client, int borderW, int borderH, Box usable);

// How a square frame of `frame` pixels fills a fullscreen `screen`: square
// pixels, centred. Where a whole multiple fills at least 90 % of the shorter
// side it is used as it is; otherwise the frame is scaled up to the next whole
// multiple, crisp, and that picture smoothed down to fit (`smoothFrom` is
// that multiple; 0 when no smoothing is needed).
struct Fit {
  Box picture;         // where the frame goes on the screen
  int smoothFrom = 0;  // the whole multiple scaled to before smoothing, or 0
  bool operator==(const Fit&) const = default;
};
Fit FitFullscreen(int frame, int screenW, int screenH);

}  // namespace corvane
