#include "mp3_frames.h"

#include <cstring>
#include <optional>
#include <utility>

namespace corvane {
namespace {

struct FrameHeader {
  int version;  // 1, 2 or 25
  int layer;
  bool crc;
  int bitrateKbps;
  int sampleRate;
  int channelMode;  // 3 = mono
  std::size_t length;
};

// kbps by [MPEG-1 ? 0 : 1][layer - 1][index]; index 0 (free format) and 15
// (invalid) are rejected before lookup.
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};

// Parses the 4-byte header at p; on failure returns nullopt and says why.
std::optional<FrameHeader> ParseHeader(const std::uint8_t* p, std::string& why) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
    why = "no frame sync";
    return std::nullopt;
  }
  const int versionBits = (p[1] >> 3) & 3;
  const int layerBits = (p[1] >> 1) & 3;
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  // The header's values that name no frame, in the order they are checked.
  const std::pair<bool, const char*> refusals[] = {
      {versionBits == 1, "reserved MPEG version"},
      {layerBits == 0, "reserved layer"},
      {bitrateIndex == 0, "free-format bitrate is not supported"},
      {bitrateIndex == 15, "invalid bitrate index"},
      {rateIndex == 3, "reserved sample rate index"},
  };
  for (const auto& [refused, reason] : refusals) {
    if (refused) {
      why = reason;
      return std::nullopt;
    }
  }
  FrameHeader h{};
  h.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
  h.layer = 4 - layerBits;
  h.crc = (p[1] & 1) == 0;
  h.bitrateKbps = kBitrates[h.version == 1 ? 0 : 1][h.layer - 1][bitrateIndex];
  h.sampleRate = kSampleRates[rateIndex] / (h.version == 1 ? 1 : (h.version == 2 ? 2 : 4));
  h.channelMode = p[3] >> 6;
  const std::size_t padding = (p[2] >> 1) & 1;
  const std::size_t bps = std::size_t(h.bitrateKbps) * 1000;
  if (h.layer == 1) {
    h.length = (12 * bps / std::size_t(h.sampleRate) + padding) * 4;
  } else if (h.layer == 3 && h.version != 1) {
    h.length = 72 * bps / std::size_t(h.sampleRate) + padding;  // half the samples per frame
  } else {
    h.length = 144 * bps / std::size_t(h.sampleRate) + padding;
  }
  return h;
}

// Where a Layer III Xing/Info tag sits: right after the side information.
std::size_t SideInfoEnd(const FrameHeader& h) {
  const bool mono = h.channelMode == 3;
  const std::size_t side = h.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return 4 + side;
}

bool HasVbrHeader(std::span<const std::uint8_t> frame, const FrameHeader& h) {
  auto at = [&](std::size_t off, const char* tag) {
    return off + 4 <= frame.size() && std::memcmp(frame.data() + off, tag, 4) == 0;
  };
  if (h.layer == 3) {
    // Some writers count the CRC word before the side info, some do not.
    for (std::size_t off : {SideInfoEnd(h), SideInfoEnd(h) + 2})
      if (at(off, "Xing") || at(off, "Info")) return true;
  }
  return at(4 + 32, "VBRI");  // Fraunhofer's variant sits at a fixed offset
}

void PutBigEndian32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The LAME tag's checksum: CRC-16 (polynomial 0x8005, reflected) over the frame
// up to the checksum itself.
std::uint16_t LameCrc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

std::string At(std::size_t offset) { return " at byte " + std::to_string(offset); }

}  // namespace

Mp3StreamInfo WalkMp3Frames(std::span<const std::uint8_t> bytes) {
  Mp3StreamInfo info;
  std::size_t pos = 0;
  const std::size_t size = bytes.size();

  if (size >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
    info.hasId3v2 = true;
    // Size is four 7-bit "synchsafe" bytes, excluding the 10-byte header and
    // the optional 10-byte footer (flag bit 4).
    std::size_t tagSize = 0;
    for (int i = 6; i < 10; ++i) {
      if (bytes[std::size_t(i)] & 0x80) {
        info.error = "malformed ID3v2 size";
        return info;
      }
      tagSize = (tagSize << 7) | bytes[std::size_t(i)];
    }
    tagSize += 10 + ((bytes[5] & 0x10) ? 10 : 0);
    if (tagSize > size) {
      info.error = "ID3v2 tag runs past the end of the data";
      return info;
    }
    pos = tagSize;
    info.bytesWalked = pos;
  }

  std::optional<FrameHeader> first;
  while (pos < size) {
    const std::size_t remaining = size - pos;
    if (remaining == 128 && std::memcmp(bytes.data() + pos, "TAG", 3) == 0) {
      info.hasId3v1 = true;
      pos += 128;
      info.bytesWalked = pos;
      break;
    }
    if (remaining < 4) {
      info.error = "truncated frame header" + At(pos);
      return info;
    }
    std::string why;
    auto h = ParseHeader(bytes.data() + pos, why);
    if (!h) {
      info.error = why + At(pos);
      return info;
    }
    if (h->length > remaining) {
      info.error =
          "truncated frame (" + std::to_string(remaining) + " of " + std::to_string(h->length) + " bytes)" + At(pos);
      return info;
    }
    if (!first) {
      first = h;
      info.version = h->version;
      info.layer = h->layer;
      info.bitrateKbps = h->bitrateKbps;
      info.sampleRate = h->sampleRate;
      info.channels = h->channelMode == 3 ? 1 : 2;
      info.hasXingOrInfo = HasVbrHeader(bytes.subspan(pos, h->length), *h);
    } else {
      if (h->version != first->version || h->layer != first->layer) {
        info.error = "MPEG version/layer changes" + At(pos);
        return info;
      }
      if (h->sampleRate != first->sampleRate) {
        info.error = "sample rate changes" + At(pos);
        return info;
      }
      if (h->channelMode != first->channelMode) {
        info.error = "channel mode changes" + At(pos);
        return info;
      }
      if (h->bitrateKbps != first->bitrateKbps) info.constantBitrate = false;
    }
    ++info.frames;
    pos += h->length;
    info.bytesWalked = pos;
  }

  if (info.frames == 0) {
    info.error = "no audio frames";
    return info;
  }
  info.ok = true;
  return info;
}

std::vector<std::uint8_t> Mp3InfoFrame(std::span<const std::uint8_t> stream, int encoderDelay, int encoderPadding) {
  const Mp3StreamInfo info = WalkMp3Frames(stream);
  if (!info.ok || info.layer != 3 || info.hasId3v2 || info.hasId3v1 || info.hasXingOrInfo) return {};
  return Mp3InfoFrameFor(stream, info.frames, encoderDelay, encoderPadding);
}

std::vector<std::uint8_t> Mp3InfoFrameFor(std::span<const std::uint8_t> stream, std::uint32_t frames, int encoderDelay,
                                          int encoderPadding) {
  if (encoderDelay < 0 || encoderDelay > 0xFFF || encoderPadding < 0 || encoderPadding > 0xFFF) return {};
  if (stream.size() < 4) return {};
  // The stream's own first header, without CRC or padding, so the frame is
  // the plain length that header names.
  std::uint8_t header[4] = {stream[0], static_cast<std::uint8_t>(stream[1] | 0x01),
                            static_cast<std::uint8_t>(stream[2] & ~0x02), stream[3]};
  std::string why;
  const std::optional<FrameHeader> h = ParseHeader(header, why);
  if (!h || h->layer != 3) return {};
  constexpr std::size_t kXing = 16, kLame = 36;  // "Info", flags, frames, bytes; the LAME extension
  std::size_t at = SideInfoEnd(*h);
  if (h->length < at + kXing + kLame) return {};

  std::vector<std::uint8_t> frame(h->length, 0);  // silent side information: no audio
  std::memcpy(frame.data(), header, 4);
  std::memcpy(&frame[at], "Info", 4);
  PutBigEndian32(&frame[at + 4], 0x3);  // frame and byte counts follow
  PutBigEndian32(&frame[at + 8], frames);
  const auto bytes = static_cast<std::uint32_t>(stream.size() + frame.size());
  PutBigEndian32(&frame[at + 12], bytes);
  at += kXing;
  // Decoders trust the delay and padding only behind an encoder's name; this
  // is the encoder our track generator uses.
  std::memcpy(&frame[at], "LAME3.100", 9);
  const std::size_t counts = at + 21;  // after name, revision, lowpass, peak, two gains, flags, bitrate
  frame[counts] = static_cast<std::uint8_t>(encoderDelay >> 4);
  frame[counts + 1] = static_cast<std::uint8_t>(((encoderDelay & 0xF) << 4) | (encoderPadding >> 8));
  frame[counts + 2] = static_cast<std::uint8_t>(encoderPadding & 0xFF);
  PutBigEndian32(&frame[at + 28], bytes);  // music length
  const std::size_t crcAt = at + kLame - 2;
  const std::uint16_t crc = LameCrc(std::span(frame).first(crcAt));
  frame[crcAt] = static_cast<std::uint8_t>(crc >> 8);
  frame[crcAt + 1] = static_cast<std::uint8_t>(crc & 0xFF);
  return frame;
}

}  // namespace corvane
