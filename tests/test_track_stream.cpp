// The stream the music decoder reads: our preamble, then the file we wrote,
// through our own descriptor, never more than the track and nothing else.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound/track_stream.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class TrackStream : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("track_stream_" + std::to_string(getpid()));
    fs::create_directories(dir);
    path = dir / "Intro.mp3";
    for (int i = 0; i < 100000; ++i) track.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    close(fd);
    fs::remove_all(dir);
  }

  // Everything the stream gives, read in pieces of `piece` bytes.
  static std::vector<std::uint8_t> ReadAll(SDL_RWops* rw, std::size_t piece) {
    std::vector<std::uint8_t> all, buf(piece);
    while (std::size_t n = SDL_RWread(rw, buf.data(), 1, piece)) all.insert(all.end(), buf.begin(), buf.begin() + n);
    return all;
  }

  fs::path dir, path;
  std::vector<std::uint8_t> track;
  const std::vector<std::uint8_t> front{'I', 'n', 'f', 'o', 0, 1, 2};
  int fd = -1;
};

TEST_F(TrackStream, GivesThePreambleThenTheTrack) {
  std::vector<std::uint8_t> whole = front;
  whole.insert(whole.end(), track.begin(), track.end());
  for (std::size_t piece : {1u, 5u, 4096u, 200000u}) {
    SDL_RWops* rw = OpenTrackStream(front, fd, track.size());
    ASSERT_NE(rw, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_RWsize(rw), static_cast<Sint64>(whole.size()));
    EXPECT_EQ(ReadAll(rw, piece), whole) << "pieces of " << piece;
    SDL_RWclose(rw);
  }
}

// Seeks as a decoder makes them: from the start, back from the end, across the
// join of preamble and file (each read moves on by what it read), and past
// the end (nothing more to read there).
TEST_F(TrackStream, SeeksAcrossThePreambleAndTheFile) {
  SDL_RWops* rw = OpenTrackStream(front, fd, track.size());
  ASSERT_NE(rw, nullptr) << SDL_GetError();
  const auto size = static_cast<Sint64>(front.size() + track.size());
  struct Case {
    Sint64 offset;
    int whence;
    Sint64 at;
  };
  for (const Case& c : {Case{3, RW_SEEK_SET, 3}, Case{2, RW_SEEK_CUR, 9}, Case{-10, RW_SEEK_END, size - 10},
                        Case{0, RW_SEEK_SET, 0}, Case{size + 5, RW_SEEK_SET, size + 5}}) {
    ASSERT_EQ(SDL_RWseek(rw, c.offset, c.whence), c.at);
    std::uint8_t b[4] = {};
    const std::size_t n = SDL_RWread(rw, b, 1, sizeof b);
    const std::size_t expected = c.at >= size ? 0 : static_cast<std::size_t>(std::min<Sint64>(4, size - c.at));
    ASSERT_EQ(n, expected) << c.at;
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(c.at) + i;
      EXPECT_EQ(b[i], at < front.size() ? front[at] : track[at - front.size()]) << at;
    }
  }
  EXPECT_LT(SDL_RWseek(rw, -1, RW_SEEK_SET), 0);
  EXPECT_EQ(SDL_RWtell(rw), size + 5) << "a refused seek moved the position";
  EXPECT_EQ(SDL_RWwrite(rw, "x", 1, 1), 0u);
  SDL_RWclose(rw);
}

// Played through the descriptor: a file put in its place by name changes
// nothing, and bytes added after the track's end are never read.
TEST_F(TrackStream, PlaysTheBytesWrittenAndNothingMore) {
  SDL_RWops* rw = OpenTrackStream(front, fd, track.size());
  ASSERT_NE(rw, nullptr) << SDL_GetError();
  std::ofstream(dir / "other", std::ios::binary) << "something else entirely";
  fs::rename(dir / "other", path);
  const std::string more = "appended after the track";
  ASSERT_EQ(pwrite(fd, more.data(), more.size(), static_cast<off_t>(track.size())), static_cast<ssize_t>(more.size()));
  std::vector<std::uint8_t> whole = front;
  whole.insert(whole.end(), track.begin(), track.end());
  EXPECT_EQ(ReadAll(rw, 3000), whole);
  SDL_RWclose(rw);
}

// Anything but the track as written is refused, with the reason.
TEST_F(TrackStream, RefusesAFileThatIsNotTheTrack) {
  const int writeOnly = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  struct Case {
    int fd;
    std::uint64_t length;
    std::string why;
  };
  const Case cases[] = {
      {fd, track.size() - 1, "no longer the track that was written (100000 bytes, not 99999)"},
      {fd, track.size() + 1, "no longer the track that was written (100000 bytes, not 100001)"},
      {writeOnly, track.size(), "opened for writing only"},
      {-1, track.size(), "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SDL_ClearError();
    EXPECT_EQ(OpenTrackStream(front, c.fd, c.length), nullptr) << c.why;
    EXPECT_NE(std::string(SDL_GetError()).find(c.why), std::string::npos) << SDL_GetError();
  }
  close(writeOnly);
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(OpenTrackStream(front, folder, 0), nullptr);
  EXPECT_STREQ(SDL_GetError(), "not a file");
  close(folder);
}

}  // namespace
}  // namespace corvane
