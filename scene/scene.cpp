// The scene table and the scene it creates.
#include "scene/scene.h"

#include "message/start_text.h"

namespace corvane {

namespace {

// For sprite rows: Create reads the font column only for labels, so this default value never
// reaches an object.
constexpr Font kNoFont{};
constexpr Font kScoreFont{"Fixedsys", 37, false, kWhite};
constexpr Font kMessageFont{"MS Sans Serif", 20, true, kWhite};
constexpr Font kRecordFont{"Fixedsys", 21, true, kWhite};

// The length comes from sizeof less the closing zero, not from a search, so a zero byte inside the
// text would not shorten this view. SetCaption does stop at the first zero.
constexpr std::string_view kStartText{kScrambledStartText, sizeof kScrambledStartText - 1};

using S = Scene;
// Create tests the sprite column for null to tell the two kinds of row apart. A label row must
// therefore hold kNoSprite, and a sprite row kNoLabel.
constexpr TextLabel Scene::*kNoLabel = nullptr;
constexpr Sprite Scene::*kNoSprite = nullptr;

}  // namespace

// One row an object, in painting order: the table is read by eye against the
// game, so it keeps its columns (clang-format would break some rows apart).
// clang-format off
// traceName, sprite, label, left, top, width, height, visible, transparent, picture, caption, font
const std::array<SceneRow, 22> kSceneTable{{
    {"Image18", &S::backdrop, kNoLabel, 0, 0, kFrameSize, kFrameSize, true, false, Picture::Backdrop, {}, kNoFont},
    {"Image15", &S::fastStarsA, kNoLabel, 0, 0, kFrameSize, kFrameSize, true, true, Picture::Stars2, {}, kNoFont},
    {"Image16", &S::fastStarsB, kNoLabel, kFrameSize, 0, kFrameSize, kFrameSize, true, true, Picture::None, {}, kNoFont},
    {"Image14", &S::slowStarsB, kNoLabel, kFrameSize, 0, kFrameSize, kFrameSize, true, true, Picture::None, {}, kNoFont},
    {"Image13", &S::slowStarsA, kNoLabel, 0, 0, kFrameSize, kFrameSize, true, true, Picture::Stars1, {}, kNoFont},
    {"Image2", &S::pair1Upper, kNoLabel, -890, 0, 100, 600, true, true, Picture::Obstacle, {}, kNoFont},
    {"Image3", &S::pair1Lower, kNoLabel, -890, 440, 100, 700, true, true, Picture::None, {}, kNoFont},
    {"Image4", &S::pair2Upper, kNoLabel, -490, 0, 100, 600, true, true, Picture::None, {}, kNoFont},
    {"Image5", &S::pair2Lower, kNoLabel, -490, 439, 100, 700, true, true, Picture::None, {}, kNoFont},
    {"Image6", &S::pair3Lower, kNoLabel, -90, 439, 100, 700, true, true, Picture::None, {}, kNoFont},
    {"Image7", &S::pair3Upper, kNoLabel, -90, 0, 100, 600, true, true, Picture::None, {}, kNoFont},
    {"Label1", kNoSprite, &S::scoreLabel, 264, 40, 24, 48, true, true, Picture::None, "", kScoreFont},
    {"Image8", &S::boostStore, kNoLabel, 120, 176, 49, 49, false, false, Picture::Boost, {}, kNoFont},
    {"Image9", &S::glideStore, kNoLabel, 272, 168, 49, 49, false, false, Picture::Glide, {}, kNoFont},
    {"Image10", &S::diveStore, kNoLabel, 448, 80, 65, 65, false, false, Picture::Dive, {}, kNoFont},
    {"Image1", &S::shuttle, kNoLabel, kShuttleColumn, 248, 49, 49, true, true, Picture::Glide, {}, kNoFont},
    {"Image12", &S::explosion, kNoLabel, 240, 88, 73, 73, false, true, Picture::Explosion, {}, kNoFont},
    {"Image11", &S::startScreen, kNoLabel, 0, 0, kFrameSize, kFrameSize, true, false, Picture::Start, {}, kNoFont},
    {"Label2", kNoSprite, &S::messageLabel, 184, 504, 262, 24, false, false, Picture::None, kStartText, kMessageFont},
    {"Image17", &S::gameOver, kNoLabel, 0, 0, kFrameSize, kFrameSize, false, true, Picture::GameOver, {}, kNoFont},
    {"Label3", kNoSprite, &S::bestScoreValue, 560, 8, 10, 16, false, true, Picture::None, "0", kRecordFont},
    {"Label4", kNoSprite, &S::bestScoreCaption, 496, 8, 64, 16, false, true, Picture::None, "Record:", kRecordFont},
}};
// clang-format on

Scene Scene::Create() {
  // Starts from the member defaults; Color and DoubleBuffered have no column in the table and keep
  // theirs.
  Scene scene;
  for (const SceneRow& row : kSceneTable) {
    SceneObject* obj;
    if (row.sprite != nullptr) {
      // The table stores pointers to members, not addresses, so its constant rows can fill
      // whichever Scene stands before the operator.
      Sprite& s = scene.*row.sprite;
      s.picture = row.picture;
      s.Transparent = row.transparent;
      obj = &s;
    } else {
      TextLabel& l = scene.*row.label;
      l.font = row.font;
      // Set in both branches because Sprite and TextLabel each declare their own Transparent;
      // SceneObject has none to reach through obj.
      l.Transparent = row.transparent;
      l.SetCaption(row.caption);
      obj = &l;
    }
    // Both branches have set obj, so the shared base fields are written once for either kind: the
    // Label1 row puts 264, 40, 24 and 48 into scoreLabel.
    obj->Left = row.left;
    obj->Top = row.top;
    obj->Width = row.width;
    obj->Height = row.height;
    obj->Visible = row.visible;
  }
  return scene;
}

std::string_view ScrambledStartText() { return kStartText; }

// Works as a plain index because names and enumerators are expanded from the same pictures.def,
// with the empty name at 0 for None. Nothing checks the bounds, so p must be a declared
// enumerator.
std::string_view PictureName(Picture p) { return kPictureNames[static_cast<std::size_t>(p)]; }

}  // namespace corvane
