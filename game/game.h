// The game rules over the scene: round control, the tick and the obstacle course.
// They see the window only through FormHost and the random gaps through GapSource.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "scene/scene.h"

namespace corvane {

// What the rules need of the window: its timer and closing it.
class FormHost {
 public:
  virtual ~FormHost() = default;
  virtual bool TimerEnabled() const = 0;
  virtual void SetTimerEnabled(bool on) = 0;
  virtual void Close() = 0;
};

// Where gap tops come from: one uniform draw 0..349 per call, plus 50.
class GapSource {
 public:
  virtual ~GapSource() = default;
  virtual std::int32_t DrawGap() = 0;
};

class Game {
 public:
  Game(Scene& scene, FormHost& host, GapSource& gaps) : scene(scene), host(host), gaps(gaps) {}

  // The creation steps of the window. The music starts later, once the window
  // has been shown (GameWindow::FormShown).
  void FormCreate();
  void FormKeyDown(std::uint16_t key);
  void Tick();
  // Whether a space now starts a round (on the start screen, after a crash)
  // rather than boosting.
  bool SpaceStartsRound() const;

  void InitGameState();
  void StartRound();
  void ResetRound();

  // Tick steps.
  void ShowScore();
  void ScrollStars();
  void MoveRocket();
  void CrashRound();
  bool TamperGuardFires() const;

  // The obstacle course.
  void LayOutPairs();
  void PassAndScore();
  bool HitsObstacle() const;
  void PlaceAndMovePairs();
  void RecyclePairs();

  Scene& scene;
  GameState state;

 private:
  FormHost& host;
  GapSource& gaps;
  // The score as last written to its label, and the caption written for it.
  std::int32_t shownScore_ = 0;
  std::string shownCaption_;
};

}  // namespace corvane
