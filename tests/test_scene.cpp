// The scene as the window creates it, and the plain-data rules of its objects.
#include <gtest/gtest.h>

#include "scene/scene.h"
#include "sim_helpers.h"

namespace corvane {
namespace {

// Checks the scene as it stands after creation, then a few rules its objects must keep. The first
// test finds each expected sprite by trace name in kSceneTable and reads it from the live scene
// through the row's member pointer, so table and scene are tested together. The order test reads
// the table alone. The caption and picture tests change objects, so they work on ones of their
// own.
struct Expected {
  const char* name;
  int left, top;
  bool visible;
  Picture picture;
};

// After creation: the table's start values, the pictures shared out by the
// creation handler, and the rocket placed at 250 by the game state's set-up.
TEST(Scene, AtCreationMatchesTheTable) {
  testing::Sim sim;
  const Scene& s = sim.scene();
  const Expected sprites[] = {
      {"Image18", 0, 0, true, Picture::Backdrop},     {"Image15", 0, 0, true, Picture::Stars2},
      {"Image16", 600, 0, true, Picture::Stars2},     {"Image14", 600, 0, true, Picture::Stars1},
      {"Image13", 0, 0, true, Picture::Stars1},       {"Image2", -890, 0, true, Picture::Obstacle},
      {"Image3", -890, 440, true, Picture::Obstacle}, {"Image4", -490, 0, true, Picture::Obstacle},
      {"Image5", -490, 439, true, Picture::Obstacle}, {"Image6", -90, 439, true, Picture::Obstacle},
      {"Image7", -90, 0, true, Picture::Obstacle},    {"Image8", 120, 176, false, Picture::Boost},
      {"Image9", 272, 168, false, Picture::Glide},    {"Image10", 448, 80, false, Picture::Dive},
      {"Image1", 40, 250, true, Picture::Glide},      {"Image12", 240, 88, false, Picture::Explosion},
      {"Image11", 0, 0, true, Picture::Start},        {"Image17", 0, 0, false, Picture::GameOver},
  };
  for (const Expected& e : sprites) {
    const SceneRow* row = nullptr;
    for (const SceneRow& r : kSceneTable) {
      if (r.traceName == e.name) row = &r;
    }
    // ASSERT ends the test here, since the lines below dereference the row; the EXPECT checks
    // after them carry on, so one run reports every wrong field.
    ASSERT_NE(row, nullptr) << e.name;
    ASSERT_NE(row->sprite, nullptr) << e.name;
    // The row holds a pointer to member, not an object, so it must be applied to this scene to
    // reach the sprite.
    const Sprite& sp = s.*(row->sprite);
    EXPECT_EQ(sp.Left, e.left) << e.name;
    EXPECT_EQ(sp.Top, e.top) << e.name;
    EXPECT_EQ(sp.Visible, e.visible) << e.name;
    EXPECT_EQ(sp.picture, e.picture) << e.name;
  }
  // Transparent sprites: every layer that shows what lies below.
  for (const Sprite* t :
       {&s.fastStarsA, &s.fastStarsB, &s.slowStarsB, &s.slowStarsA, &s.pair1Upper, &s.pair1Lower, &s.pair2Upper,
        &s.pair2Lower, &s.pair3Lower, &s.pair3Upper, &s.shuttle, &s.explosion, &s.gameOver}) {
    EXPECT_TRUE(t->Transparent);
  }
  // The 13 sprites above and these 5 add up to the 18 in the list.
  for (const Sprite* o : {&s.backdrop, &s.boostStore, &s.glideStore, &s.diveStore, &s.startScreen}) {
    EXPECT_FALSE(o->Transparent);
  }
  EXPECT_EQ(s.scoreLabel.Caption(), "");
  EXPECT_TRUE(s.scoreLabel.Visible);
  EXPECT_EQ(s.bestScoreValue.Caption(), "0");
  EXPECT_EQ(s.bestScoreCaption.Caption(), "Record:");
  // The OR is false only when all three labels are hidden.
  EXPECT_FALSE(s.messageLabel.Visible || s.bestScoreValue.Visible || s.bestScoreCaption.Visible);
  EXPECT_FALSE(s.messageLabel.Transparent);
  EXPECT_EQ(s.messageLabel.Caption().size(), 23u);
  EXPECT_EQ(s.Color, kBlack);
  EXPECT_TRUE(s.DoubleBuffered);
  EXPECT_EQ(s.bestScoreValue.font.Name, "Fixedsys");
  EXPECT_TRUE(s.bestScoreValue.font.Bold);
  EXPECT_EQ(s.messageLabel.font.Name, "MS Sans Serif");
  EXPECT_EQ(s.messageLabel.font.Height, 20);
}

TEST(Scene, PaintingOrderPutsTheOverlaysOnTop) {
  std::vector<std::string_view> order;
  order.reserve(kSceneTable.size());
  for (const SceneRow& r : kSceneTable) order.push_back(r.traceName);
  const std::vector<std::string_view> expected{"Image18", "Image15", "Image16", "Image14", "Image13", "Image2",
                                               "Image3",  "Image4",  "Image5",  "Image6",  "Image7",  "Label1",
                                               "Image8",  "Image9",  "Image10", "Image1",  "Image12", "Image11",
                                               "Label2",  "Image17", "Label3",  "Label4"};
  // Vector equality compares length and position, so an added, missing or swapped row fails, even
  // if every name is present.
  EXPECT_EQ(order, expected);
}

TEST(Scene, CaptionStopsAtItsFirstByteZero) {
  TextLabel label;
  // The explicit length 5 keeps the zero and "cd" in the string; without it the constructor would
  // stop at "ab" and the test would prove nothing.
  label.SetCaption(std::string("ab\0cd", 5));
  EXPECT_EQ(label.Caption(), "ab");
  // A leading zero must also replace the earlier "ab" with an empty caption.
  label.SetCaption(std::string("\0x", 2));
  EXPECT_EQ(label.Caption(), "");
}

TEST(Scene, AssigningAPictureKeepsTheReceiversTransparency) {
  Scene s = Scene::Create();
  s.shuttle.AssignPicture(s.boostStore);  // the opaque store's boost picture
  EXPECT_EQ(s.shuttle.picture, Picture::Boost);
  EXPECT_TRUE(s.shuttle.Transparent);
  EXPECT_FALSE(s.boostStore.Transparent);
  // The reverse case: a transparent source must not make an opaque receiver transparent.
  s.glideStore.AssignPicture(s.shuttle);
  EXPECT_FALSE(s.glideStore.Transparent);
}

}  // namespace
}  // namespace corvane
