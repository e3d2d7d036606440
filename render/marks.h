// The window's own marks over the frame, which are not part of the scene: a
// "Paused" band naming the window's keys while a round is paused, a small
// "Muted" mark while the music is muted and a "Replay" mark while a recording
// plays. Drawn after the scene, into the same 600 x 600 frame, so fullscreen
// shows them too.
#pragma once

#include <memory>

#include "render/frame_view.h"

struct SDL_Surface;

namespace corvane {

class LabelFonts;

class Marks {
 public:
  // Draws with `fonts` (the painter's), which must outlive the marks. Opens
  // nothing yet.
  explicit Marks(LabelFonts& fonts);
  ~Marks();
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;

  // Finds the marks' faces, so that a missing face is reported before a mark
  // is needed; throws std::runtime_error naming it.
  void OpenFonts();
  // Draws the marks that are on; with none on, the frame is left untouched.
  // Each mark's text is rendered the first time it shows, and kept.
  void Paint(SDL_Surface* target, bool paused, bool muted, bool replay);

 private:
  struct Drawn;
  LabelFonts& fonts_;
  std::unique_ptr<Drawn> drawn_;
  FrameView view_;  // the marks are white and black: the same in either byte order
};

}  // namespace corvane
