// The twenty-two scene objects of the game window, in one table in painting order.
#pragma once

#include <array>
#include <string_view>

#include "scene/scene_object.h"

namespace corvane {

// The side of the square frame: the window's client area, which the scene fills.
inline constexpr std::int32_t kFrameSize = 600;
// Image1.Left for good: the rocket never moves sideways.
inline constexpr std::int32_t kRocketColumn = 40;

struct Scene {
  Sprite Image1;   // the rocket
  Sprite Image2;   // pair 1, upper obstacle
  Sprite Image3;   // pair 1, lower obstacle
  Sprite Image4;   // pair 2, upper obstacle
  Sprite Image5;   // pair 2, lower obstacle
  Sprite Image6;   // pair 3, lower obstacle
  Sprite Image7;   // pair 3, upper obstacle
  Sprite Image8;   // store of the boost picture, never shown
  Sprite Image9;   // store of the glide picture, never shown
  Sprite Image10;  // store of the dive picture, never shown
  Sprite Image11;  // start screen
  Sprite Image12;  // explosion
  Sprite Image13;  // slow star layer, tile A
  Sprite Image14;  // slow star layer, tile B
  Sprite Image15;  // fast star layer, tile A
  Sprite Image16;  // fast star layer, tile B
  Sprite Image17;  // game-over overlay
  Sprite Image18;  // space backdrop
  TextLabel Label1;  // current score
  TextLabel Label2;  // hidden message
  TextLabel Label3;  // best score value
  TextLabel Label4;  // best score caption

  Rgb Color = kAqua;           // the window colour; black from creation on
  bool DoubleBuffered = false;

  // A scene exactly as the table below describes it.
  static Scene Create();
};

// One row of the scene table. Exactly one of `sprite` and `label` is set.
struct SceneRow {
  std::string_view name;
  Sprite Scene::*sprite;
  TextLabel Scene::*label;
  std::int32_t left, top, width, height;
  bool visible;
  bool transparent;
  Picture picture;          // sprites: the picture at start
  std::string_view caption; // labels: the caption at start
  Font font;
};

// The scene in painting order, bottom to top.
extern const std::array<SceneRow, 22> kSceneTable;

// The scrambled start text of the hidden message, as the label starts with it.
std::string_view ScrambledStartText();

}  // namespace corvane
