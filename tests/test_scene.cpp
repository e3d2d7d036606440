// The scene as the window creates it, and the plain-data rules of its objects.
#include <gtest/gtest.h>

#include "scene/scene.h"
#include "sim_helpers.h"

namespace corvane {
namespace {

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
      if (r.name == e.name) row = &r;
    }
    ASSERT_NE(row, nullptr) << e.name;
    ASSERT_NE(row->sprite, nullptr) << e.name;
    const Sprite& sp = s.*(row->sprite);
    EXPECT_EQ(sp.Left, e.left) << e.name;
    EXPECT_EQ(sp.Top, e.top) << e.name;
    EXPECT_EQ(sp.Visible, e.visible) << e.name;
    EXPECT_EQ(sp.picture, e.picture) << e.name;
  }
  // Transparent sprites: every layer that shows what lies below.
  for (const Sprite* t : {&s.Image15, &s.Image16, &s.Image14, &s.Image13, &s.Image2, &s.Image3, &s.Image4,
                          &s.Image5, &s.Image6, &s.Image7, &s.Image1, &s.Image12, &s.Image17}) {
    EXPECT_TRUE(t->Transparent);
  }
  for (const Sprite* o : {&s.Image18, &s.Image8, &s.Image9, &s.Image10, &s.Image11}) {
    EXPECT_FALSE(o->Transparent);
  }
  EXPECT_EQ(s.Label1.Caption(), "");
  EXPECT_TRUE(s.Label1.Visible);
  EXPECT_EQ(s.Label3.Caption(), "0");
  EXPECT_EQ(s.Label4.Caption(), "Record:");
  EXPECT_FALSE(s.Label2.Visible || s.Label3.Visible || s.Label4.Visible);
  EXPECT_FALSE(s.Label2.Transparent);
  EXPECT_EQ(s.Label2.Caption().size(), 23u);
  EXPECT_EQ(s.Color, kBlack);
  EXPECT_TRUE(s.DoubleBuffered);
  EXPECT_EQ(s.Label3.font.Name, "Fixedsys");
  EXPECT_TRUE(s.Label3.font.Bold);
  EXPECT_EQ(s.Label2.font.Name, "MS Sans Serif");
  EXPECT_EQ(s.Label2.font.Height, 20);
}

TEST(Scene, PaintingOrderPutsTheOverlaysOnTop) {
  std::vector<std::string_view> order;
  for (const SceneRow& r : kSceneTable) order.push_back(r.name);
  const std::vector<std::string_view> expected{
      "Image18", "Image15", "Image16", "Image14", "Image13", "Image2",  "Image3",  "Image4",
      "Image5",  "Image6",  "Image7",  "Label1",  "Image8",  "Image9",  "Image10", "Image1",
      "Image12", "Image11", "Label2",  "Image17", "Label3",  "Label4"};
  EXPECT_EQ(order, expected);
}

TEST(Scene, CaptionStopsAtItsFirstByteZero) {
  TextLabel label;
  label.SetCaption(std::string("ab\0cd", 5));
  EXPECT_EQ(label.Caption(), "ab");
  label.SetCaption(std::string("\0x", 2));
  EXPECT_EQ(label.Caption(), "");
}

TEST(Scene, AssigningAPictureKeepsTheReceiversTransparency) {
  Scene s = Scene::Create();
  s.Image1.AssignPicture(s.Image8);  // the opaque store's boost picture
  EXPECT_EQ(s.Image1.picture, Picture::Boost);
  EXPECT_TRUE(s.Image1.Transparent);
  EXPECT_FALSE(s.Image8.Transparent);
  s.Image9.AssignPicture(s.Image1);
  EXPECT_FALSE(s.Image9.Transparent);
}

}  // namespace
}  // namespace corvane
