// Writing "Intro.mp3": taken over when it is our own leftover, never when it is
// the user's file or a link, not even one put there while it is written, and
// deleted at close only if it is still ours. A kill while writing leaves
// nothing, and the file's mode follows the umask.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/os/music_file.h"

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
  static ino_t Inode(const fs::path& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }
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

// Taken over as it is: no second copy exists for a kill to leave behind.
TEST_F(MusicFile, IdenticalLeftoverIsTakenOver) {
  Write("Intro.mp3", trackText);
  const ino_t before = Inode("Intro.mp3");
  const WrittenFile f = WriteMusicFile("Intro.mp3", track);
  EXPECT_EQ(Read("Intro.mp3"), trackText);
  EXPECT_EQ(Inode("Intro.mp3"), before) << "the leftover was copied, not taken over";
  EXPECT_EQ(Entries(), std::vector<fs::path>{"Intro.mp3"}) << "a temporary file was left";
  std::string played(trackText.size(), '\0');
  EXPECT_EQ(pread(f.fd(), played.data(), played.size(), 0), static_cast<ssize_t>(played.size()));
  EXPECT_EQ(played, trackText) << "the descriptor does not read the track";
  DeleteWrittenFile(f);
  EXPECT_TRUE(Entries().empty());
}

// The caller hears how far the track has been read as it goes, not once at
// the end, whether it is written out or compared with our own leftover: the
// game gives each stretch of the embedded track back as soon as it is read.
TEST_F(MusicFile, ReadingIsToldAsItGoes) {
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(big.data()), big.size());
  for (const bool leftover : {false, true}) {
    SCOPED_TRACE(leftover ? "our leftover taken over" : "written afresh");
    if (leftover) Write("Intro.mp3", big);
    std::vector<std::size_t> told;
    const WrittenFile f = WriteMusicFile("Intro.mp3", bytes, {}, [&](std::size_t read) { told.push_back(read); });
    EXPECT_EQ(Read("Intro.mp3"), big);
    ASSERT_GT(told.size(), 1u) << "told only once";
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()) && told.front() > 0);
    EXPECT_LT(told.front(), big.size());
    EXPECT_EQ(told.back(), big.size());
    DeleteWrittenFile(f);
  }
}

// What a killed run left under a temporary name goes at the next start; only
// that: not another user's file, one with another name, a link, a folder, a
// name we never make, or one a running game holds.
TEST_F(MusicFile, AbandonedTemporaryFilesAreCleaned) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void()> make;
    bool cleaned;
  };
  int held = -1;
  const Case cases[] = {
      {"a partial track", "Intro.mp3.corvane-Ab3dE9",
       [&] { Write("Intro.mp3.corvane-Ab3dE9", trackText.substr(0, 3)); }, true},
      {"the user's file under a name like ours", "Intro.mp3.corvane-backup",
       [&] { Write("Intro.mp3.corvane-backup", "notes"); }, false},
      {"more than the track", "Intro.mp3.corvane-Longer", [&] { Write("Intro.mp3.corvane-Longer", trackText + "!"); },
       false},
      {"a whole track that also got the name", "Intro.mp3.corvane-zz00ZZ",
       [&] {
         Write("Intro.mp3.corvane-zz00ZZ", trackText);
         fs::create_hard_link("Intro.mp3.corvane-zz00ZZ", "Intro.mp3");
       },
       true},
      {"a file with another name", "Intro.mp3.corvane-Linked",
       [&] {
         Write("Intro.mp3.corvane-Linked", "the user's song");
         fs::create_hard_link("Intro.mp3.corvane-Linked", "song.mp3");
       },
       false},
      {"a symbolic link", "Intro.mp3.corvane-Symbol",
       [&] {
         Write("target.mp3", "precious");
         fs::create_symlink("target.mp3", "Intro.mp3.corvane-Symbol");
       },
       false},
      {"a folder", "Intro.mp3.corvane-Folder", [&] { fs::create_directory("Intro.mp3.corvane-Folder"); }, false},
      {"a name we never make", "Intro.mp3.backup", [&] { Write("Intro.mp3.backup", "the user's song"); }, false},
      {"a name one letter short", "Intro.mp3.corvane-Short", [&] { Write("Intro.mp3.corvane-Short", "x"); }, false},
      {"a file a running game holds", "Intro.mp3.corvane-InUse1",
       [&] {
         Write("Intro.mp3.corvane-InUse1", "being written");
         held = open("Intro.mp3.corvane-InUse1", O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(flock(held, LOCK_EX), 0);
       },
       false},
      {"another user's file", "Intro.mp3.corvane-Theirs",
       [&] {
         Write("Intro.mp3.corvane-Theirs", "their partial track");
         ASSERT_EQ(chown("Intro.mp3.corvane-Theirs", geteuid() + 1, static_cast<gid_t>(-1)), 0) << "needs root";
       },
       false},
  };
  for (const Case& c : cases) {
    if (geteuid() != 0 && std::string(c.what).starts_with("another user")) continue;  // chown needs root
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    c.make();
    auto expected = Entries();
    if (c.cleaned) std::erase(expected, fs::path(c.name));
    std::erase(expected, fs::path("Intro.mp3"));
    {
      const WrittenFile f = WriteMusicFile("Intro.mp3", track);
      auto entries = Entries();
      std::erase(entries, fs::path("Intro.mp3"));
      std::sort(entries.begin(), entries.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(entries, expected);
      EXPECT_EQ(Read("Intro.mp3"), trackText);
      DeleteWrittenFile(f);
    }
    if (fs::exists("target.mp3")) {
      EXPECT_EQ(Read("target.mp3"), "precious");
    }
    if (held >= 0) close(std::exchange(held, -1));
  }
}

// Whatever is put at the name between the check of what was there and the
// placing of the new file is the user's: never overwritten, never deleted.
TEST_F(MusicFile, WhatArrivesMeanwhileIsLeftAlone) {
  struct Case {
    const char* what;
    bool leftover;  // our identical track is there at the start
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"a file where nothing was", false, [&] { Write("Intro.mp3", "the user's song"); }},
      {"a file over our leftover", true,
       [&] {
         Write("song.tmp", "the user's song");
         fs::rename("song.tmp", "Intro.mp3");
       }},
      {"a link over our leftover", true,
       [&] {
         fs::remove("Intro.mp3");
         fs::create_symlink("the user's song", "Intro.mp3");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    if (c.leftover) Write("Intro.mp3", trackText);
    try {
      WriteMusicFile("Intro.mp3", track, c.meanwhile);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("appeared meanwhile"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Intro.mp3"}) << "a temporary file or our old copy was left";
    if (fs::is_symlink("Intro.mp3")) {
      EXPECT_EQ(fs::read_symlink("Intro.mp3"), "the user's song");
    } else {
      EXPECT_EQ(Read("Intro.mp3"), "the user's song");
    }
  }
}

// Our leftover removed meanwhile: the name is free, and this run's file takes it.
TEST_F(MusicFile, LeftoverRemovedMeanwhileIsNoError) {
  Write("Intro.mp3", trackText);
  const WrittenFile f = WriteMusicFile("Intro.mp3", track, [] { fs::remove("Intro.mp3"); });
  EXPECT_EQ(Read("Intro.mp3"), trackText);
  EXPECT_EQ(Entries(), std::vector<fs::path>{"Intro.mp3"});
  DeleteWrittenFile(f);
  EXPECT_TRUE(Entries().empty());
}

// A process killed while writing the track leaves no file behind, named or not.
TEST_F(MusicFile, KillWhileWritingLeavesNothing) {
  // Far more than the track, so the kill lands while it is written: pages of
  // zeros that take no memory until read.
  const std::size_t size = std::size_t{256} << 20;
  void* zeros = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(zeros, MAP_FAILED);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      WriteMusicFile("Intro.mp3", std::span(static_cast<const std::uint8_t*>(zeros), size));
    } catch (...) {
    }
    _exit(0);
  }
  // Wait until the child holds a file of this folder open: it is writing.
  const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
  bool writing = false;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !writing && std::chrono::steady_clock::now() < end;) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fds, ec)) {
      if (fs::read_symlink(e.path(), ec).string().starts_with(dir.string() + "/")) writing = true;
    }
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  munmap(zeros, size);
  ASSERT_TRUE(writing) << "the child never started writing";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write finished before the kill";
  EXPECT_TRUE(Entries().empty()) << "left behind: " << (Entries().empty() ? "" : Entries()[0].string());
}

// The file's permissions are what the user's umask makes of a plain file.
TEST_F(MusicFile, ModeFollowsTheUmask) {
  const struct { mode_t umask, mode; } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
  const mode_t saved = umask(022);
  for (const auto& c : cases) {
    umask(c.umask);
    {
      const WrittenFile f = WriteMusicFile("Intro.mp3", track);
      struct stat st {};
      ASSERT_EQ(stat("Intro.mp3", &st), 0);
      EXPECT_EQ(st.st_mode & 0777, c.mode) << "umask " << std::oct << c.umask;
      DeleteWrittenFile(f);
    }
  }
  umask(saved);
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
      {"a FIFO", [&] { ASSERT_EQ(mkfifo("Intro.mp3", 0644), 0); }, "not a file"},
      // The track's very bytes, but not a file this run may take.
      {"a hard link of the track",
       [&] {
         Write("target.mp3", trackText);
         fs::create_hard_link("target.mp3", "Intro.mp3");
       },
       "other names too"},
      {"another user's copy of the track",
       [&] {
         Write("Intro.mp3", trackText);
         ASSERT_EQ(chown("Intro.mp3", geteuid() + 1, static_cast<gid_t>(-1)), 0) << "needs root";
       },
       "another user's file"},
  };
  for (const Case& c : cases) {
    if (geteuid() != 0 && std::string(c.what).starts_with("another user")) continue;  // chown needs root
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
                msg.find("Operation not permitted") != std::string::npos)
        << msg;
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

namespace corvane {
namespace {

TEST_F(MusicFile, DeletedWorkingFolderIsNamed) {
  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(dir / "gone");
  try {
    WriteMusicFile("Intro.mp3", track);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "cannot create Intro.mp3: the working folder has been deleted");
  }
}

}  // namespace
}  // namespace corvane
