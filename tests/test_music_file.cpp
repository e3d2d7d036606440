// Writing "Intro.mp3": replaced when it is our own leftover, never when it is
// the user's file or a link, and deleted at close only if it is still ours.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/music_file.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class MusicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("music_file_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
  }

  const std::vector<std::uint8_t> track{'I', 'D', 'x', 0, 1, 2, 255};
  const std::string trackText{'I', 'D', 'x', 0, 1, 2, static_cast<char>(255)};
  fs::path dir, old;
};

TEST_F(MusicFile, WrittenThenDeleted) {
  const WrittenFile f = WriteMusicFile("Intro.mp3", track);
  EXPECT_EQ(Read("Intro.mp3"), trackText);
  EXPECT_EQ(Entries().size(), 1u);  // no temporary file left behind
  DeleteWrittenFile(f);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(MusicFile, IdenticalLeftoverIsReplaced) {
  Write("Intro.mp3", trackText);
  const auto before = fs::status(dir / "Intro.mp3");
  const WrittenFile f = WriteMusicFile("Intro.mp3", track);
  EXPECT_EQ(Read("Intro.mp3"), trackText);
  DeleteWrittenFile(f);
  EXPECT_TRUE(Entries().empty());
  (void)before;
}

TEST_F(MusicFile, WhatIsNotOursIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  };
  const Case cases[] = {
      {"a different file", [&] { Write("Intro.mp3", "my own song"); }, "a different file"},
      {"a symbolic link",
       [&] {
         Write("target.mp3", "precious");
         fs::create_symlink("target.mp3", "Intro.mp3");
       },
       "symbolic link"},
      {"a dangling link", [&] { fs::create_symlink("/nonexistent/x", "Intro.mp3"); }, "symbolic link"},
      {"a folder", [&] { fs::create_directory("Intro.mp3"); }, "not a file"},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    c.make();
    const auto entries = Entries();
    const std::string target = fs::exists("target.mp3") ? Read("target.mp3") : "";
    const std::string own = fs::is_regular_file(fs::symlink_status("Intro.mp3")) ? Read("Intro.mp3") : "";
    try {
      WriteMusicFile("Intro.mp3", track);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
      EXPECT_NE(msg.find((dir / "Intro.mp3").string()), std::string::npos) << msg;
    }
    EXPECT_EQ(Entries().size(), entries.size()) << c.what;
    if (!target.empty()) {
      EXPECT_EQ(Read("target.mp3"), target) << c.what;
    }
    if (!own.empty()) {
      EXPECT_EQ(Read("Intro.mp3"), own) << c.what;
    }
  }
}

TEST_F(MusicFile, ReadOnlyFolderGivesTheReason) {
  // Root ignores permission bits; an immutable folder stops root too.
  const bool root = geteuid() == 0;
  if (root) {
    if (std::system(("chattr +i '" + dir.string() + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "running as root where chattr cannot make the folder immutable";
    }
  } else {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  try {
    WriteMusicFile("Intro.mp3", track);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find((dir / "Intro.mp3").string()), std::string::npos) << msg;
    EXPECT_TRUE(msg.find("Permission denied") != std::string::npos ||
                msg.find("Operation not permitted") != std::string::npos) << msg;
  }
  if (root) std::system(("chattr -i '" + dir.string() + "'").c_str());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(MusicFile, OnlyTheFileThisRunWroteIsDeleted) {
  const WrittenFile f = WriteMusicFile("Intro.mp3", track);
  fs::remove("Intro.mp3");
  Write("Intro.mp3", "the user's file, put there meanwhile");
  DeleteWrittenFile(f);
  EXPECT_EQ(Read("Intro.mp3"), "the user's file, put there meanwhile");
}

}  // namespace
}  // namespace corvane
