#include "audio/mp3_frames.h"
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The game loops this stream, so its layout is part of the game: a tag or a
// Xing frame would be decoded as a burst of noise or silence at every loop.
TEST(Mp3Frames, EmbeddedIntroIsBareMonoCbrStreamOfExpectedLength) {
  const auto data = Resource("Intro");
  ASSERT_EQ(data.size(), ReadFile(CORVANE_SOURCE_DIR "/assets/Intro.mp3").size());

  const Mp3StreamInfo info = WalkMp3Frames(data);
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.version, 1);
  EXPECT_EQ(info.layer, 3);
  EXPECT_EQ(info.bitrateKbps, 128);
  EXPECT_TRUE(info.constantBitrate);
  EXPECT_EQ(info.sampleRate, 44100);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.frames, 9797u);
  EXPECT_FALSE(info.hasId3v2);
  EXPECT_FALSE(info.hasId3v1);
  EXPECT_FALSE(info.hasXingOrInfo);
  EXPECT_EQ(info.bytesWalked, data.size());
}

// ---- constructed streams

// MPEG-1 Layer III, 44.1 kHz, mono; 128 kbit/s frames are 417 bytes, 418
// with the padding bit, exactly as LAME alternates them.
constexpr std::uint8_t kMono128[4] = {0xFF, 0xFB, 0x90, 0xC4};

Bytes Frame(const std::uint8_t (&header)[4], std::size_t length) {
  Bytes f(length, 0);
  std::memcpy(f.data(), header, 4);
  return f;
}

Bytes Frame128(bool padded) {
  Bytes f = Frame(kMono128, padded ? 418 : 417);
  if (padded) f[2] |= 0x02;
  return f;
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Six frames; frame `replaced` (if any) is swapped for `other`.
Bytes Stream(int replaced = -1, const Bytes& other = {}) {
  Bytes s;
  for (int i = 0; i < 6; ++i) Append(s, i == replaced ? other : Frame128(i % 2 == 1));
  return s;
}

std::size_t OffsetOfFrame(int index) {
  std::size_t off = 0;
  for (int i = 0; i < index; ++i) off += i % 2 == 1 ? 418 : 417;
  return off;
}

struct StreamCase {
  const char* name;
  std::function<Bytes()> build;
  bool ok;
  std::uint32_t frames;
  const char* errorContains;  // checked when !ok
  std::size_t walked;         // kWhole = the full input
  bool cbr = true, id3v2 = false, id3v1 = false, xing = false;
};
constexpr std::size_t kWhole = ~std::size_t{0};

// Test names and ctest's listing show the case's name, not its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class Mp3StreamCases : public testing::TestWithParam<StreamCase> {};

TEST_P(Mp3StreamCases, WalkerReportsWhatTheStreamContains) {
  const StreamCase& c = GetParam();
  const Bytes data = c.build();
  const Mp3StreamInfo info = WalkMp3Frames(data);
  EXPECT_EQ(info.ok, c.ok) << info.error;
  if (!c.ok) {
    EXPECT_NE(info.error.find(c.errorContains), std::string::npos) << info.error;
  }
  EXPECT_EQ(info.frames, c.frames);
  EXPECT_EQ(info.bytesWalked, c.walked == kWhole ? data.size() : c.walked);
  EXPECT_EQ(info.constantBitrate, c.cbr);
  EXPECT_EQ(info.hasId3v2, c.id3v2);
  EXPECT_EQ(info.hasId3v1, c.id3v1);
  EXPECT_EQ(info.hasXingOrInfo, c.xing);
}

Bytes WithId3v2() {
  // 10-byte header declaring a 300-byte body in synchsafe form (2 * 128 + 44).
  Bytes s = {'I', 'D', '3', 4, 0, 0, 0, 0, 2, 44};
  s.resize(10 + 300, 0);
  Append(s, Stream());
  return s;
}

Bytes WithId3v1() {
  Bytes s = Stream();
  Bytes tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  Append(s, tag);
  return s;
}

Bytes WithVbrTag(const char* tag) {
  Bytes first = Frame128(false);
  std::memcpy(first.data() + 4 + 17, tag, 4);  // after MPEG-1 mono side info
  return Stream(0, first);
}

Bytes Truncated() {
  Bytes s = Stream();
  s.resize(s.size() - 100);
  return s;
}

Bytes WithFrame(const std::uint8_t (&header)[4], std::size_t length) { return Stream(3, Frame(header, length)); }

Bytes WithGarbageAfterFrame2() {
  Bytes s = Stream();
  s.insert(s.begin() + std::ptrdiff_t(OffsetOfFrame(2)), 0x00);
  return s;
}

constexpr std::uint8_t kMono160[4] = {0xFF, 0xFB, 0xA0, 0xC4};       // 522 bytes
constexpr std::uint8_t kMono128At48k[4] = {0xFF, 0xFB, 0x94, 0xC4};  // 384 bytes
constexpr std::uint8_t kJoint128[4] = {0xFF, 0xFB, 0x90, 0x44};      // 417 bytes

INSTANTIATE_TEST_SUITE_P(
    Streams, Mp3StreamCases,
    testing::Values(
        StreamCase{"Clean", [] { return Stream(); }, true, 6, "", kWhole},
        StreamCase{"Id3v2InFront", WithId3v2, true, 6, "", kWhole, true, true},
        StreamCase{"Id3v1AtEnd", WithId3v1, true, 6, "", kWhole, true, false, true},
        StreamCase{"XingFrame", [] { return WithVbrTag("Xing"); }, true, 6, "", kWhole, true, false, false, true},
        StreamCase{"InfoFrame", [] { return WithVbrTag("Info"); }, true, 6, "", kWhole, true, false, false, true},
        StreamCase{"OtherBitrate", [] { return WithFrame(kMono160, 522); }, true, 6, "", kWhole, false},
        StreamCase{"TruncatedLastFrame", Truncated, false, 5, "truncated", OffsetOfFrame(5)},
        StreamCase{"BadSync", WithGarbageAfterFrame2, false, 2, "sync", OffsetOfFrame(2)},
        StreamCase{"SampleRateChanges", [] { return WithFrame(kMono128At48k, 384); }, false, 3, "sample rate",
                   OffsetOfFrame(3)},
        StreamCase{"ChannelModeChanges", [] { return WithFrame(kJoint128, 417); }, false, 3, "channel mode",
                   OffsetOfFrame(3)},
        StreamCase{"Empty", [] { return Bytes{}; }, false, 0, "no audio frames", 0}),
    [](const testing::TestParamInfo<StreamCase>& p) { return std::string(p.param.name); });

// Header decoding and frame length for the other versions and layers: a
// wrong table entry or length formula makes the second frame lose sync.
struct HeaderCase {
  const char* name;
  std::uint8_t header[4];
  std::size_t length;
  int version, layer, kbps, rate, channels;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class Mp3HeaderCases : public testing::TestWithParam<HeaderCase> {};

TEST_P(Mp3HeaderCases, DecodesFieldsAndFrameLength) {
  const HeaderCase& c = GetParam();
  Bytes s = Frame(c.header, c.length);
  Append(s, Frame(c.header, c.length));
  const Mp3StreamInfo info = WalkMp3Frames(s);
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.frames, 2u);
  EXPECT_EQ(info.bytesWalked, s.size());
  EXPECT_EQ(info.version, c.version);
  EXPECT_EQ(info.layer, c.layer);
  EXPECT_EQ(info.bitrateKbps, c.kbps);
  EXPECT_EQ(info.sampleRate, c.rate);
  EXPECT_EQ(info.channels, c.channels);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, Mp3HeaderCases,
    testing::Values(HeaderCase{"Mpeg1L3Joint320At48k", {0xFF, 0xFB, 0xE4, 0x44}, 960, 1, 3, 320, 48000, 2},
                    HeaderCase{"Mpeg2L3Stereo64At22k", {0xFF, 0xF3, 0x80, 0x04}, 208, 2, 3, 64, 22050, 2},
                    HeaderCase{"Mpeg25L3Mono8At8kPadded", {0xFF, 0xE3, 0x1A, 0xC4}, 73, 25, 3, 8, 8000, 1},
                    HeaderCase{"Mpeg1L2Stereo192At48k", {0xFF, 0xFD, 0xA4, 0x04}, 576, 1, 2, 192, 48000, 2},
                    HeaderCase{"Mpeg1L1Stereo448At44k", {0xFF, 0xFF, 0xE0, 0x04}, 484, 1, 1, 448, 44100, 2}),
    [](const testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

// The Info frame written for a bare stream: a frame of the stream's own kind
// that a walker (and a decoder) takes as the stream's Info frame, carrying the
// frame count, the byte count and the delay and padding in LAME's 12-bit fields.
TEST(Mp3InfoFrame, DescribesTheStreamInFrontOfIt) {
  const Bytes stream = Stream();
  const Bytes info = Mp3InfoFrame(stream, 576, 1234);
  ASSERT_EQ(info.size(), 417u);
  Bytes whole = info;
  Append(whole, stream);
  const Mp3StreamInfo walked = WalkMp3Frames(whole);
  ASSERT_TRUE(walked.ok) << walked.error;
  EXPECT_EQ(walked.frames, 7u);
  EXPECT_TRUE(walked.hasXingOrInfo);
  EXPECT_TRUE(walked.constantBitrate);
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(info[at]) << 24 | std::uint32_t(info[at + 1]) << 16 | std::uint32_t(info[at + 2]) << 8 |
           info[at + 3];
  };
  const std::size_t tag = 4 + 17;  // after the header and mono side information
  EXPECT_EQ(std::string(info.begin() + tag, info.begin() + tag + 4), "Info");
  EXPECT_EQ(be32(tag + 8), 6u) << "frames";
  EXPECT_EQ(be32(tag + 12), whole.size()) << "bytes";
  const std::size_t counts = tag + 16 + 21;
  EXPECT_EQ(info[counts] << 4 | info[counts + 1] >> 4, 576);
  EXPECT_EQ((info[counts + 1] & 0xF) << 8 | info[counts + 2], 1234);
}

TEST(Mp3InfoFrame, NoneForWhatIsNotABareStreamOrCountsThatDoNotFit) {
  const struct {
    const char* name;
    Bytes stream;
    int delay, padding;
  } cases[] = {
      {"ID3v2 tag", WithId3v2(), 576, 576},
      {"ID3v1 tag", WithId3v1(), 576, 576},
      {"an Info frame of its own", WithVbrTag("Info"), 576, 576},
      {"truncated", Truncated(), 576, 576},
      {"empty", Bytes{}, 576, 576},
      {"negative delay", Stream(), -1, 576},
      {"delay over 12 bits", Stream(), 4096, 576},
      {"padding over 12 bits", Stream(), 576, 4096},
  };
  for (const auto& c : cases) EXPECT_TRUE(Mp3InfoFrame(c.stream, c.delay, c.padding).empty()) << c.name;
}

// Told the count, the frame is made from the first header alone; what cannot
// carry a LAME tag gets none.
TEST(Mp3InfoFrame, FromAKnownCountReadsOnlyTheFirstHeader) {
  const Bytes stream = Stream();
  EXPECT_EQ(Mp3InfoFrameFor(stream, 6, 576, 1234), Mp3InfoFrame(stream, 576, 1234));
  Bytes headerOnly = stream;
  std::fill(headerOnly.begin() + 4, headerOnly.end(), 0xAA);  // no frame can be walked past the first header
  EXPECT_EQ(Mp3InfoFrameFor(headerOnly, 6, 576, 1234), Mp3InfoFrame(stream, 576, 1234));
  const struct {
    const char* name;
    Bytes stream;
  } none[] = {
      {"shorter than a header", Bytes{0xFF, 0xFB, 0x90}},
      {"not a header", Bytes(417, 0)},
      {"Layer II", Frame({0xFF, 0xFD, 0xA4, 0x04}, 576)},
  };
  for (const auto& c : none) EXPECT_TRUE(Mp3InfoFrameFor(c.stream, 6, 576, 576).empty()) << c.name;
}

TEST(Mp3Frames, RejectsHeadersThatCannotBeWalked) {
  const struct {
    const char* name;
    std::uint8_t header[4];
    const char* error;
  } cases[] = {
      {"reserved version", {0xFF, 0xEB, 0x90, 0xC4}, "version"},
      {"reserved layer", {0xFF, 0xF9, 0x90, 0xC4}, "layer"},
      {"free format", {0xFF, 0xFB, 0x00, 0xC4}, "free-format"},
      {"bitrate index 15", {0xFF, 0xFB, 0xF0, 0xC4}, "bitrate"},
      {"sample rate index 3", {0xFF, 0xFB, 0x9C, 0xC4}, "sample rate"},
  };
  for (const auto& c : cases) {
    Bytes s(418, 0);
    std::memcpy(s.data(), c.header, 4);
    const Mp3StreamInfo info = WalkMp3Frames(s);
    EXPECT_FALSE(info.ok) << c.name;
    EXPECT_NE(info.error.find(c.error), std::string::npos) << c.name << ": " << info.error;
    EXPECT_EQ(info.frames, 0u) << c.name;
  }
}

}  // namespace
}  // namespace corvane
