#pragma once

// Walks an MPEG audio byte stream frame by frame so the shipped music asset
// can be checked for exactly the layout the game relies on (bare CBR
// stream, known frame count, no tags that a decoder could misread).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvane {

struct Mp3StreamInfo {
  bool ok = false;           // walked to the end without a structural error
  std::string error;         // why the walk stopped, if !ok
  std::uint32_t frames = 0;  // complete audio frames, Xing/Info frame included
  int version = 0;           // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
  int layer = 0;             // 1..3
  int bitrateKbps = 0;       // of the first frame
  int sampleRate = 0;        // Hz
  int channels = 0;          // 1 for mono mode, else 2
  bool constantBitrate = true;
  bool hasId3v2 = false;        // "ID3" block at the front (skipped when walking)
  bool hasId3v1 = false;        // 128-byte "TAG" block at the very end
  bool hasXingOrInfo = false;   // Xing/Info (or VBRI) header in the first frame
  std::size_t bytesWalked = 0;  // bytes accounted for: tags + whole frames
};

// Walks from byte 0. A stream whose sample rate, channel mode, version or
// layer changes mid-way is reported as an error; a bitrate change only
// clears constantBitrate, since that is still a playable (VBR) stream.
Mp3StreamInfo WalkMp3Frames(std::span<const std::uint8_t> bytes);

// The Info frame a LAME encoder writes in front of a Layer III stream, for a
// bare stream that has none: it tells a decoder how many samples of start-up
// delay (`encoderDelay`, before the decoder's own 529) and end padding to leave
// out, so that the decoded stream is exactly the music and loops without a gap.
// Empty when the stream is not a bare Layer III stream (a walk error, a tag, an
// Info frame of its own) or a count does not fit the tag's 12 bits.
std::vector<std::uint8_t> Mp3InfoFrame(std::span<const std::uint8_t> stream, int encoderDelay, int encoderPadding);

// The same frame for a stream whose frame count is already known: only its
// first header is read, not the frames behind it. Nothing is checked past that
// header; empty when it is not Layer III or a count does not fit.
std::vector<std::uint8_t> Mp3InfoFrameFor(std::span<const std::uint8_t> stream, std::uint32_t frames, int encoderDelay,
                                          int encoderPadding);

}  // namespace corvane
