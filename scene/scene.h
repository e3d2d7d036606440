// The twenty-two scene objects of the game window, in one table in painting order.
#pragma once

#include <array>
#include <string_view>

#include "scene/scene_object.h"

namespace corvane {

// The side of the square frame: the window's client area, which the scene fills.
inline constexpr std::int32_t kFrameSize = 600;
// shuttle.Left for good: the shuttle never moves sideways.
inline constexpr std::int32_t kShuttleColumn = 40;

// The objects by what they are. corvane-sim's trace names them as the form did
// (Image1, Label3, ...); kSceneTable's traceName column is the one place those
// names live in the code.
struct Scene {
  Sprite shuttle;              // Image1
  Sprite pair1Upper;           // Image2: the obstacle pairs' columns, pair 1 first
  Sprite pair1Lower;           // Image3
  Sprite pair2Upper;           // Image4
  Sprite pair2Lower;           // Image5
  Sprite pair3Lower;           // Image6
  Sprite pair3Upper;           // Image7
  Sprite boostStore;           // Image8: holds the boost picture, never shown
  Sprite glideStore;           // Image9: holds the glide picture, never shown
  Sprite diveStore;            // Image10: holds the dive picture, never shown
  Sprite startScreen;          // Image11
  Sprite explosion;            // Image12
  Sprite slowStarsA;           // Image13: the slow star layer's two tiles
  Sprite slowStarsB;           // Image14
  Sprite fastStarsA;           // Image15: the fast star layer's two tiles
  Sprite fastStarsB;           // Image16
  Sprite gameOver;             // Image17: the game-over overlay
  Sprite backdrop;             // Image18: space, behind everything
  TextLabel scoreLabel;        // Label1: the current score
  TextLabel messageLabel;      // Label2: the hidden message
  TextLabel bestScoreValue;    // Label3
  TextLabel bestScoreCaption;  // Label4: "Record:"

  Rgb Color = kAqua;  // the window colour; black from creation on
  bool DoubleBuffered = false;

  // A scene exactly as the table below describes it.
  static Scene Create();
};

// One row of the scene table. Exactly one of `sprite` and `label` is set.
struct SceneRow {
  std::string_view traceName;  // the object's name in corvane-sim's trace
  Sprite Scene::*sprite;
  TextLabel Scene::*label;
  std::int32_t left, top, width, height;
  bool visible;
  bool transparent;
  Picture picture;           // sprites: the picture at start
  std::string_view caption;  // labels: the caption at start
  Font font;
};

// The scene in painting order, bottom to top.
extern const std::array<SceneRow, 22> kSceneTable;

// The scrambled start text of the hidden message, as the label starts with it.
std::string_view ScrambledStartText();

}  // namespace corvane
