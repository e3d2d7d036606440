// The painter: key-colour transparency, clipping to the sprite's box, labels,
// painting onto any surface, and the start frame as corvane-sim writes it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "render/artwork.h"
#include "render/marks.h"
#include "render/painter.h"
#include "sim/simulator.h"

namespace corvane {
namespace {

// A picture or frame as 0xRRGGBB values; converted once.
struct Pixels {
  explicit Pixels(SDL_Surface* s) : rgb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_XRGB8888, 0)) {}
  ~Pixels() { SDL_FreeSurface(rgb); }
  Uint32 at(int x, int y) const { return static_cast<const Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF; }
  SDL_Surface* rgb;
};

Uint32 PixelAt(SDL_Surface* s, int x, int y) { return Pixels(s).at(x, y); }

class PainterTest : public ::testing::Test {
 protected:
  // A running-game scene: the start screen gone, the rocket at 40, 250.
  void SetUp() override {
    sim.Key(32);
    scene().startScreen.Visible = false;
  }
  Scene& scene() { return sim.game().scene; }
  // A fresh frame each time, painted over a colour the scene never has, so
  // nothing can pass for painted that was not.
  SDL_Surface* Paint(Uint32 format = SDL_PIXELFORMAT_XRGB8888, int w = 600, int h = 600) {
    owned.emplace_back(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    SDL_Surface* f = owned.back().get();
    SDL_FillRect(f, nullptr, SDL_MapRGB(f->format, 1, 2, 3));
    painter.Paint(scene(), f);
    return f;
  }

  std::ostringstream out;
  Simulator sim{SimOptions{.gaps = std::vector<std::int32_t>{225}}, out};
  Painter painter;
  std::vector<SurfacePtr> owned;
};

// The rocket shows the glide picture under its own Transparent flag: black
// picture pixels (its key) let the scene through; the opaque store draws them.
TEST_F(PainterTest, KeyColourIsTheBottomLeftPixelAndTheSpritesOwnFlag) {
  const SurfacePtr glideOwned = LoadEmbeddedBmp("glide");
  SDL_Surface* glide = glideOwned.get();
  const Uint32 key = PixelAt(glide, 0, glide->h - 1);
  ASSERT_EQ(key, 0u);
  scene().shuttle.AssignPicture(scene().glideStore);
  scene().shuttle.Visible = false;
  SDL_Surface* without = Paint();
  scene().shuttle.Visible = true;
  SDL_Surface* with = Paint();
  const Pixels pic(glide), on(with), off(without);
  int keyed = 0, drawn = 0;
  for (int y = 0; y < 49; ++y) {
    for (int x = 0; x < 49; ++x) {
      const Uint32 p = pic.at(x, y);
      const Uint32 got = on.at(40 + x, 250 + y);
      if (p == key) {
        EXPECT_EQ(got, off.at(40 + x, 250 + y)) << x << "," << y;
        ++keyed;
      } else {
        EXPECT_EQ(got, p) << x << "," << y;
        ++drawn;
      }
    }
  }
  EXPECT_GT(keyed, 100);
  EXPECT_GT(drawn, 100);

  // The store itself is opaque: the same shared picture, key pixels included,
  // is drawn exactly as loaded, after having been drawn keyed.
  scene().glideStore.Visible = true;
  const Pixels store(Paint());
  int differing = 0;
  for (int y = 0; y < 49; ++y) {
    for (int x = 0; x < 49; ++x) differing += store.at(272 + x, 168 + y) != pic.at(x, y);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(store.at(272, 168 + 48), 0u);
}

// A keyed picture is drawn band by band; wherever its box lies, cut by the
// frame's edges or its own box across a band's edge, the frame is what one
// keyed blit of the whole picture gives.
TEST_F(PainterTest, KeyedPicturesDrawAsOneWholeKeyedBlit) {
  for (const SceneRow& row : kSceneTable) {
    if (row.label) (scene().*row.label).Visible = false;
    if (row.sprite && row.sprite != &Scene::backdrop) (scene().*row.sprite).Visible = false;
  }
  Sprite& stars = scene().slowStarsA;
  SurfacePtr loaded = LoadEmbeddedBmp(PictureName(stars.picture).data());
  SurfacePtr whole(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
  ASSERT_EQ(SDL_SetColorKey(whole.get(), SDL_TRUE, PixelAt(whole.get(), 0, whole->h - 1)), 0);
  const struct {
    int left, top, width, height;
  } boxes[] = {
      {0, 0, 600, 600}, {-37, -101, 600, 600}, {13, 250, 600, 600},    {0, 0, 600, 55},    {0, 0, 600, 111},
      {5, -53, 200, 2}, {5, -109, 200, 2},     {-599, -599, 600, 600}, {0, 540, 600, 600}, {300, -1, 1, 600},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(::testing::Message() << "box " << b.left << "," << b.top << " " << b.width << "x" << b.height);
    stars.Visible = false;
    SDL_Surface* want = Paint();
    SDL_Rect src{0, 0, std::min(whole->w, b.width), std::min(whole->h, b.height)}, at{b.left, b.top, 0, 0};
    ASSERT_EQ(SDL_BlitSurface(whole.get(), &src, want, &at), 0) << SDL_GetError();
    stars.Visible = true;
    stars.Left = b.left;
    stars.Top = b.top;
    stars.Width = b.width;
    stars.Height = b.height;
    const Pixels got(Paint()), expected(want);
    int differing = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 600; ++x) differing += got.at(x, y) != expected.at(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

// A 50 x 50 picture in a 49 x 49 box shows its top-left 49 x 49; a backdrop
// narrowed to 100 x 50 shows only that part and the window colour elsewhere.
TEST_F(PainterTest, PicturesAreClippedToTheSpritesBox) {
  scene().glideStore.Visible = false;
  SDL_Surface* before = Paint();
  scene().glideStore.Visible = true;  // opaque: every picture pixel would show
  SDL_Surface* after = Paint();
  const Pixels a(after), b(before);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(a.at(272 + 49, 168 + i), b.at(272 + 49, 168 + i)) << i;
    EXPECT_EQ(a.at(272 + i, 168 + 49), b.at(272 + i, 168 + 49)) << i;
  }
  for (Sprite* s : {&scene().fastStarsA, &scene().fastStarsB, &scene().slowStarsA, &scene().slowStarsB,
                    &scene().shuttle, &scene().glideStore}) {
    s->Visible = false;
  }
  scene().scoreLabel.Visible = false;
  scene().backdrop.Width = 100;
  scene().backdrop.Height = 50;
  SDL_Surface* narrow = Paint();
  const SurfacePtr backdrop = LoadEmbeddedBmp("backdrop");
  EXPECT_EQ(PixelAt(narrow, 99, 49), PixelAt(backdrop.get(), 99, 49));
  EXPECT_EQ(PixelAt(narrow, 100, 49), 0u);
  EXPECT_EQ(PixelAt(narrow, 99, 50), 0u);
  // Moved up and left past the frame's edges: the picture's hidden part is
  // skipped, the uncovered strips show the window colour.
  scene().backdrop.Width = scene().backdrop.Height = 600;
  scene().backdrop.Left = -50;
  scene().backdrop.Top = -30;
  const Pixels shifted(Paint()), pic(backdrop.get());
  EXPECT_EQ(shifted.at(0, 0), pic.at(50, 30));
  EXPECT_EQ(shifted.at(549, 569), pic.at(599, 599));
  EXPECT_EQ(shifted.at(123, 45), pic.at(173, 75));
  EXPECT_EQ(shifted.at(550, 10), 0u);
  EXPECT_EQ(shifted.at(10, 570), 0u);
}

// The window's surface is whatever SDL gives: another pixel layout or a larger
// surface gets the same 600 x 600 frame in its top-left corner and nothing
// beyond it. (Labels are left out: SDL rounds alpha blending differently from
// one layout to another.)
TEST_F(PainterTest, PaintsTheSameFrameOntoAnySurface) {
  sim.Auto(200);  // every picture layer showing
  for (TextLabel* l : {&scene().scoreLabel, &scene().bestScoreValue, &scene().bestScoreCaption}) l->Visible = false;
  const Pixels want(Paint());
  for (Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XBGR8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    const Pixels got(Paint(format, 640, 610));
    int differing = 0, beyond = 0;
    for (int y = 0; y < 610; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (x < 600 && y < 600) {
          differing += got.at(x, y) != want.at(x, y);
        } else {
          beyond += got.at(x, y) != 0x010203u;
        }
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(beyond, 0);
  }
}

// The page's canvas is XBGR8888. A frame composed there holds the XRGB8888
// frame's pixels in the canvas' own order, labels and the window's marks
// included (SDL's own blending into XBGR8888 rounds differently), and the
// painter goes from one order to the other and back without a stale picture,
// caption or colour.
TEST_F(PainterTest, CanvasOrderFramesHoldTheXrgbFramesPixels) {
  struct Case {
    const char* scene;
    std::function<void(Scene&)> change;
    bool paused = false, muted = false, replay = false;
  };
  const Case cases[] = {
      {"the start screen", [](Scene& s) { s.startScreen.Visible = true; }},
      {"mid-round, score and record shown, a label in colour on a coloured box",
       [](Scene& s) {
         s.Color = Rgb{10, 40, 200};
         s.messageLabel.SetCaption("Hi 42");
         s.messageLabel.Visible = true;
         s.messageLabel.Transparent = false;
         s.messageLabel.font.Color = Rgb{255, 128, 0};
         s.bestScoreCaption.Visible = s.bestScoreValue.Visible = true;
       }},
      {"game over, paused, muted, in a replay",
       [](Scene& s) { s.explosion.Visible = s.gameOver.Visible = s.bestScoreCaption.Visible = true; }, true, true,
       true},
      {"the window colour with no backdrop",
       [](Scene& s) {
         s.Color = Rgb{200, 30, 90};
         s.backdrop.Visible = false;
       }},
  };
  Marks marks(painter.Fonts());
  sim.Auto(200);  // columns and every star layer on screen
  const Scene base = scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    scene() = base;
    c.change(scene());
    const auto frame = [&](Uint32 format) {
      SDL_Surface* f = Paint(format);
      marks.Paint(f, c.paused, c.muted, c.replay);
      return std::make_unique<Pixels>(f);
    };
    const auto want = frame(SDL_PIXELFORMAT_XRGB8888);
    const auto canvas = frame(SDL_PIXELFORMAT_XBGR8888);
    const auto again = frame(SDL_PIXELFORMAT_XRGB8888);
    int differing = 0, changedBack = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 600; ++x) {
        if (canvas->at(x, y) != want->at(x, y) && differing++ == 0) {
          ADD_FAILURE() << "first at " << x << "," << y << std::hex << ": " << canvas->at(x, y) << ", not "
                        << want->at(x, y);
        }
        changedBack += again->at(x, y) != want->at(x, y);
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(changedBack, 0);
  }
}

// Pictures are converted when a frame first shows them, and an opaque one that
// a frame no longer shows is let go: shown again, it comes back the same, as a
// new painter draws it.
TEST_F(PainterTest, PicturesLetGoComeBackTheSame) {
  auto same = [&](const char* what) {
    Painter fresh;
    EXPECT_TRUE(painter.FrameBmp(scene()) == fresh.FrameBmp(scene())) << what;
  };
  scene().startScreen.Visible = true;
  same("the start screen");
  scene().startScreen.Visible = false;
  sim.Auto(200);
  same("a round with every layer: the start picture goes, the others come");
  scene().startScreen.Visible = true;
  same("the start screen again");
  scene().startScreen.Visible = false;
  same("the round again");
}

// The star layers are drawn from their pictures' dots; every other keyed
// picture, and every frame in another pixel layout, through SDL's blit. Over
// awkward scenes, on frames of several sizes and layouts, the dots give every
// byte the blits give, and each scene draws the layers expected as dots.
TEST_F(PainterTest, SparseLayersDrawnAsDotsMatchTheBlits) {
  sim.Auto(200);  // columns on screen, all four star tiles partly showing
  constexpr std::int32_t kFar = std::numeric_limits<std::int32_t>::max();
  // A star of the slow layer's picture (not its key colour), to stand just
  // past an edge of a box or the frame.
  const SurfacePtr stars = LoadEmbeddedBmp("stars1");
  const Pixels starPixels(stars.get());
  std::int32_t sx = 0, sy = 0;
  while (starPixels.at(sx, sy) == starPixels.at(0, stars->h - 1)) {
    if (++sx == stars->w) sx = 0, ++sy;
  }
  struct Case {
    const char* scene;
    std::function<void(Scene&)> change;
    int dots;  // sprites drawn as dots on a 600 x 600 frame of the pictures' format
  };
  const Case cases[] = {
      {"mid-round, every tile partly in the frame", [](Scene&) {}, 4},
      {"A tiles at 0, B tiles just past the right edge",
       [](Scene& s) {
         s.slowStarsA.Left = s.fastStarsA.Left = 0;
         s.slowStarsB.Left = s.fastStarsB.Left = 600;
       },
       2},
      {"one column left at each edge",
       [](Scene& s) {
         s.slowStarsA.Left = s.fastStarsA.Left = -599;
         s.slowStarsB.Left = s.fastStarsB.Left = 599;
       },
       4},
      {"every tile past an edge, up to the farthest positions",
       [](Scene& s) {
         s.slowStarsA.Left = -600;
         s.fastStarsA.Left = -kFar - 1;
         s.slowStarsB.Left = kFar;
         s.fastStarsB.Top = 600;
       },
       0},
      {"tiles moved up and down, partly out",
       [](Scene& s) {
         s.slowStarsA.Top = -300;
         s.fastStarsB.Top = 599;
         s.fastStarsA.Top = -599;
       },
       4},
      {"a star just past the right and bottom edges of the boxes",
       [=](Scene& s) {
         s.slowStarsA.Left = s.slowStarsA.Top = s.slowStarsB.Left = s.slowStarsB.Top = 0;
         s.slowStarsA.Width = sx;
         s.slowStarsB.Height = sy;
       },
       4},
      {"a star just past the frame's right and bottom edges",
       [=](Scene& s) {
         s.slowStarsA.Left = 600 - sx;
         s.slowStarsA.Top = 0;
         s.slowStarsB.Left = 0;
         s.slowStarsB.Top = 600 - sy;
       },
       4},
      {"a star just past the frame's left and top edges",
       [=](Scene& s) {
         s.slowStarsA.Left = -sx - 1;
         s.slowStarsA.Top = 0;
         s.slowStarsB.Left = 0;
         s.slowStarsB.Top = -sy - 1;
       },
       4},
      {"hidden tiles", [](Scene& s) { s.fastStarsA.Visible = s.slowStarsB.Visible = false; }, 2},
      {"boxes smaller than the pictures, and one of no size",
       [](Scene& s) {
         s.slowStarsA.Left = 250;
         s.slowStarsA.Width = 100;
         s.slowStarsA.Height = 50;
         s.fastStarsB.Width = s.fastStarsB.Height = 1;
         s.slowStarsB.Width = 0;
       },
       3},
      {"a full keyed picture between the star layers", [](Scene& s) { s.fastStarsB.AssignPicture(s.pair1Upper); }, 3},
      {"a star tile showing the backdrop keyed", [](Scene& s) { s.fastStarsA.picture = Picture::Backdrop; }, 3},
      {"a star tile opaque over the whole frame, its picture keyed above it",
       [](Scene& s) {
         s.slowStarsB.Transparent = false;
         s.slowStarsB.Left = 0;
       },
       1},
      {"a star tile opaque, partly in the frame",
       [](Scene& s) {
         s.slowStarsB.Transparent = false;
         s.slowStarsB.Left = -10;
       },
       3},
      {"the backdrop off its corner, the window colour beside it",
       [](Scene& s) {
         s.backdrop.Left = -50;
         s.backdrop.Top = -30;
       },
       4},
      {"the start screen over everything", [](Scene& s) { s.startScreen.Visible = true; }, 0},
      {"game over: explosion and overlay",
       [](Scene& s) { s.explosion.Visible = s.gameOver.Visible = s.bestScoreCaption.Visible = true; }, 4},
  };
  struct Frame {
    Uint32 format;
    int w, h;
  };
  const Frame frames[] = {{SDL_PIXELFORMAT_XRGB8888, 600, 600},
                          {SDL_PIXELFORMAT_XRGB8888, 640, 610},
                          {SDL_PIXELFORMAT_XRGB8888, 300, 200},
                          {SDL_PIXELFORMAT_ARGB8888, 600, 600}};
  Painter blits(Painter::Sparse::Blits);
  const Scene base = scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    scene() = base;
    c.change(scene());
    for (const Frame& f : frames) {
      SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(f.format) << " " << f.w << " x " << f.h);
      const SurfacePtr want(SDL_CreateRGBSurfaceWithFormat(0, f.w, f.h, 32, f.format));
      const SurfacePtr got(SDL_CreateRGBSurfaceWithFormat(0, f.w, f.h, 32, f.format));
      for (SDL_Surface* target : {want.get(), got.get()}) SDL_FillRect(target, nullptr, 0x10203);
      blits.Paint(scene(), want.get());
      painter.Paint(scene(), got.get());
      EXPECT_EQ(blits.DrawnAsDots(), 0);
      if (f.format != SDL_PIXELFORMAT_XRGB8888) {
        EXPECT_EQ(painter.DrawnAsDots(), 0);
      } else if (f.w == 600) {
        EXPECT_EQ(painter.DrawnAsDots(), c.dots);
      }
      int differing = 0;
      for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
          const Uint32 w = static_cast<const Uint32*>(want->pixels)[y * want->pitch / 4 + x];
          const Uint32 g = static_cast<const Uint32*>(got->pixels)[y * got->pitch / 4 + x];
          if (g != w && differing++ == 0)
            ADD_FAILURE() << "first at " << x << "," << y << std::hex << ": " << g << ", not " << w;
        }
      }
      EXPECT_EQ(differing, 0) << "pixels differ";
    }
  }
}

TEST_F(PainterTest, OpaqueLabelsFillTheirBoxTransparentOnesDrawOnlyText) {
  TextLabel& label = scene().messageLabel;
  label.SetCaption("Hi");
  label.Visible = true;
  label.Transparent = true;
  SDL_Surface* clear = Paint();
  label.Transparent = false;
  SDL_Surface* boxed = Paint();
  label.Visible = false;
  SDL_Surface* none = Paint();
  // The box's top-left corner holds no glyph: the scene, or the window colour.
  EXPECT_EQ(PixelAt(clear, 184, 504), PixelAt(none, 184, 504));
  EXPECT_NE(PixelAt(none, 184, 504), 0u);
  EXPECT_EQ(PixelAt(boxed, 184, 504), 0u);
  // Text was drawn: some white-ish pixel in the box.
  const Pixels box(boxed);
  bool white = false;
  for (int y = 504; y < 528 && !white; ++y) {
    for (int x = 184; x < 210 && !white; ++x) white = (box.at(x, y) & 0xFF) > 200 && box.at(x, y) >> 16 > 200;
  }
  EXPECT_TRUE(white);
  // A label sizes itself to its caption: nothing right of a short caption's box.
  EXPECT_EQ(PixelAt(boxed, 184 + 60, 510), PixelAt(none, 184 + 60, 510));
}

TEST(StartFrame, DumpedFrameIsTheStartScreen) {
  const std::string path = ::testing::TempDir() + "/start_frame.bmp";
  const std::string cmd = std::string(CORVANE_SIM_PATH) + " --dump-frame " + path + " </dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  SDL_Surface* frame = SDL_LoadBMP(path.c_str());
  ASSERT_NE(frame, nullptr) << SDL_GetError();
  EXPECT_EQ(frame->w, 600);
  EXPECT_EQ(frame->h, 600);
  EXPECT_EQ(frame->format->BitsPerPixel, 24);
  const SurfacePtr start = LoadEmbeddedBmp("start");
  // Golden pixels: corners, the title's middle, the prompt, and the rest of the frame.
  const Pixels got(frame), want(start.get());
  int differing = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 600; ++x) differing += got.at(x, y) != want.at(x, y);
  }
  EXPECT_EQ(differing, 0);
  SDL_FreeSurface(frame);
}

// Every picture decoded straight into the frame's format holds exactly the
// pixels SDL's loader and conversion made of it, the unused byte included (the
// key colour is read from whole pixels).
TEST(Pictures, DecodedAsSdlLoadsAndConvertsThem) {
  for (int i = 1; i < kPictureCount; ++i) {
    const std::string name(PictureName(static_cast<Picture>(i)));
    SCOPED_TRACE(name);
    const SurfacePtr loaded = LoadEmbeddedBmp(name.c_str());
    const SurfacePtr want(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
    const SurfacePtr got = DecodeEmbeddedBmp(name.c_str());
    ASSERT_EQ(got->format->format, want->format->format);
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    int differing = 0;
    for (int y = 0; y < got->h; ++y) {
      for (int x = 0; x < got->w; ++x) {
        const Uint32 g = static_cast<const Uint32*>(got->pixels)[y * got->pitch / 4 + x];
        const Uint32 w = static_cast<const Uint32*>(want->pixels)[y * want->pitch / 4 + x];
        if (g != w && differing++ == 0)
          ADD_FAILURE() << "first at " << x << "," << y << std::hex << ": " << g << ", not " << w;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels differ";
  }
}

}  // namespace
}  // namespace corvane
