// The window's own marks over the frame, which are not part of the scene: a
// "Paused" band naming the window's keys while a round is paused, a small
// "Muted" mark while the music is muted and a "Replay" mark while a recording
// plays. Drawn after the scene, into the same 600 x 600 frame, so fullscreen
// shows them too.
#pragma once

#include <memory>

struct SDL_Surface;

namespace corvane {

class LabelFonts;

class Marks {
 public:
  Marks();  // finds the fonts now; throws std::runtime_error naming what is missing
  ~Marks();
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;

  // Draws the marks that are on; with none on, the frame is left untouched.
  void Paint(SDL_Surface* target, bool paused, bool muted, bool replay);

 private:
  struct Drawn;
  std::unique_ptr<LabelFonts> fonts_;
  std::unique_ptr<Drawn> drawn_;
};

}  // namespace corvane
