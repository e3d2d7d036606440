// The music's own facts about the embedded track: the Info frame the player
// reads in front of it, made without reading the track through, is the one a
// walk of every frame gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/mp3_frames.h"
#include "audio/music.h"
#include "platform/resources/resources.h"

namespace corvane {
namespace {

TEST(IntroPreamble, IsTheInfoFrameAWalkOfTheWholeTrackGives) {
  const auto track = Resource("Intro");
  const std::vector<std::uint8_t> walked = Mp3InfoFrame(track, kIntroEncoderDelay, kIntroEncoderPadding);
  ASSERT_FALSE(walked.empty()) << "the embedded track is not a bare Layer III stream";
  EXPECT_EQ(IntroPreamble(track), walked);
  EXPECT_EQ(WalkMp3Frames(track).frames, kIntroFrames);
}

}  // namespace
}  // namespace corvane
