// The hidden message: the scramble, its schedule in a round, and the reveal.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "message/scramble.h"
#include "scene/scene.h"
#include "sim_helpers.h"

namespace corvane {
namespace {

using testing::Sim;

constexpr std::string_view kPlainMessage = "Stars remember you, ace";

TEST(Scramble, Properties) {
  struct Case {
    std::string text, key;
  };
  const Case cases[] = {
      {"Hello", "k"},               // one character: every byte changes by it
      {"Hello, world", "abc"},      // shorter key repeats from its start
      {"Hi", "a much longer key"},  // longer key is used up to the text's length
      {"", "key"},                  // empty text
      {std::string("\x80\xff\x01", 3), "\x7f"},
  };
  for (const Case& c : cases) {
    const std::string once = Scramble(c.text, c.key);
    ASSERT_EQ(once.size(), c.text.size()) << c.text;
    for (std::size_t i = 0; i < once.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(once[i]),
                static_cast<unsigned char>(c.text[i]) ^ static_cast<unsigned char>(c.key[i % c.key.size()]))
          << c.text << " at " << i;
    }
    EXPECT_EQ(Scramble(once, c.key), c.text);
  }
}

// Plays one round with the autopilot until the 42nd pass; returns the caption
// and visibility on each tick.
TEST(HiddenMessage, AFullRoundRevealsThePlainMessageOnTheFortySecondPass) {
  Sim sim;
  sim->Auto(1);
  while (sim.state().Score < 41) {
    ASSERT_TRUE(sim->TimerEnabled());
    sim->Auto(1);
    EXPECT_FALSE(sim.scene().messageLabel.Visible);
    EXPECT_FALSE(sim.state().MessageRevealed);
  }
  while (sim.state().Score < 42) sim->Auto(1);
  EXPECT_EQ(sim.state().TickNo, 1378);
  EXPECT_TRUE(sim.state().MessageRevealed);
  EXPECT_TRUE(sim.scene().messageLabel.Visible);  // in the same tick
  EXPECT_EQ(sim.scene().messageLabel.Caption(), kPlainMessage);

  // From now on nothing changes it: more play, crashes, new rounds.
  sim->Auto(500);
  sim.scene().shuttle.Top = 5000;  // force a crash at the floor
  sim->Tick(1);
  ASSERT_FALSE(sim->TimerEnabled());
  sim->Key(32);
  sim->Tick(30);
  EXPECT_TRUE(sim.scene().messageLabel.Visible);
  EXPECT_EQ(sim.scene().messageLabel.Caption(), kPlainMessage);
  EXPECT_TRUE(sim.state().MessageRevealed);
}

TEST(HiddenMessage, TrailGrowsEveryThirdTickEvenAfterTheReveal) {
  Sim sim;
  sim->Auto(1378);
  ASSERT_TRUE(sim.state().MessageRevealed);
  const std::string trail = sim.state().TickTrail;
  EXPECT_EQ(trail.substr(0, 6), "369121");
  sim->Auto(3);  // ticks 1379..1381: 1380 is a multiple of 3
  EXPECT_EQ(sim.state().TickTrail, trail + "1380");
  sim->Key(32);  // not crashed: a boost, the trail stays
  EXPECT_EQ(sim.state().TickTrail, trail + "1380");
}

TEST(HiddenMessage, ACrashBeforeTheRevealLeavesItHiddenAndTheNextRoundRestoresIt) {
  Sim sim;
  sim->Key(32);
  sim->Tick(100);  // falls to the floor
  ASSERT_FALSE(sim->TimerEnabled());
  const std::string left = sim.scene().messageLabel.Caption();
  EXPECT_NE(left, ScrambledStartText());
  EXPECT_FALSE(sim.scene().messageLabel.Visible);
  sim->Key(65);
  EXPECT_EQ(sim.scene().messageLabel.Caption(), left);
  sim->Key(32);
  EXPECT_EQ(sim.scene().messageLabel.Caption(), ScrambledStartText());
  EXPECT_EQ(sim.state().TickTrail, "");
}

TEST(HiddenMessage, AStepThatMakesAByteZeroShortensTheCaption) {
  Sim sim;
  sim->Key(32);
  // Tick 1 scrambles with the key "11": the fourth character '1' becomes 0.
  sim.scene().messageLabel.SetCaption("abc1xyz");
  sim->Tick(1);
  EXPECT_EQ(sim.scene().messageLabel.Caption(), Scramble("abc", "11"));
  // Tick 2 (key "24") works on the shorter text.
  sim->Tick(1);
  EXPECT_EQ(sim.scene().messageLabel.Caption(), Scramble(Scramble("abc", "11"), "24"));
}

// The start text in the scene is our generator's output for our message.
TEST(HiddenMessage, StartTextIsTheGeneratorsOutput) {
  const std::string cmd = std::string(CORVANE_MSGTOOL_PATH) + " --header '" + std::string(kPlainMessage) + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string generated;
  std::array<char, 512> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) generated.append(buf.data(), n);
  ASSERT_EQ(pclose(p), 0) << generated;
  std::ifstream committed(CORVANE_SOURCE_DIR "/message/start_text.h");
  std::stringstream text;
  text << committed.rdbuf();
  EXPECT_EQ(generated, text.str());
}

}  // namespace
}  // namespace corvane
