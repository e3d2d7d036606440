// What --record and --replay promise, straight from their classes: the
// recorder's lines reach the file as they happen, and a replay is read as it
// plays, checked first as corvane-sim would check it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/recorder.h"
#include "app/replay.h"
#include "platform/os/quoted.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvane-session-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The file's lines after the recorder's comment, seed and rules.
  static std::string Body(const std::string& path) {
    const std::string all = Read(path);
    const auto rulesLine = all.find("\nrules ");
    return all.substr(all.find('\n', rulesLine + 1) + 1);
  }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  fs::path dir_;
};

TEST_F(Session, RecorderWritesEachKeyAtOnceAndTicksByTheRound) {
  const std::string path = Path("rec.sim");
  Recorder r(path, 77);
  EXPECT_NE(Read(path).find("\nseed 77\nrules 1\n"), std::string::npos)
      << "the seed and the rules are in the file from the start";
  r.Key(32);
  EXPECT_EQ(Body(path), "key 32\n") << "a key must reach the file before the next";
  r.Tick();
  r.Tick();
  r.Key(80);
  EXPECT_EQ(Body(path), "key 32\ntick 2\nkey 80\n") << "held ticks go before the key that follows them";
  r.Tick();
  r.RoundOver();
  EXPECT_EQ(Body(path), "key 32\ntick 2\nkey 80\ntick 1\n") << "the round's ticks at its end";
  r.Tick();
  r.Flush();
  EXPECT_EQ(Body(path), "key 32\ntick 2\nkey 80\ntick 1\ntick 1\n") << "a flush leaves nothing held";
  r.Close();
  EXPECT_EQ(Body(path), "key 32\ntick 2\nkey 80\ntick 1\ntick 1\nclose\n");
  EXPECT_FALSE(r.Failed());
}

TEST_F(Session, RecorderSaysOnceThatItsFileWasDeleted) {
  const std::string path = Path("rec.sim");
  Recorder r(path, 1);
  int said = 0;
  r.OnFailure = [&] { ++said; };
  r.Key(32);
  ASSERT_EQ(unlink(path.c_str()), 0);
  testing::internal::CaptureStderr();
  r.Key(32);
  r.Key(32);
  r.Tick();
  r.Close();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(said, 1);
  EXPECT_EQ(err, "corvane: recording stopped: " + Quoted(path) + " was deleted; the game plays on\n");
}

TEST_F(Session, ReplayGivesTheScriptsEventsInTurn) {
  const std::string path = Path("r.sim");
  // After the close nothing is read, as corvane-sim reads nothing there.
  Write(path, "# a comment\nseed 9\nrules 1\nkey 32\ntick 3\n\nauto 2\ntick 0\nkey 65\ntick 2\nclose\nnot a command\n");
  const auto replay = Replay::Load(path);
  EXPECT_EQ(replay->Seed(), 9u);
  ASSERT_TRUE(replay->NextIsKey());
  EXPECT_EQ(replay->TakeKey(), 32);
  EXPECT_FALSE(replay->NextIsKey());
  EXPECT_FALSE(replay->TakeAuto());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(replay->TakeTick()) << "tick " << i;
  EXPECT_FALSE(replay->TakeTick()) << "an `auto` comes next";
  EXPECT_TRUE(replay->TakeAuto());
  EXPECT_TRUE(replay->TakeAuto());
  ASSERT_TRUE(replay->NextIsKey()) << "`tick 0` is nothing";
  EXPECT_EQ(replay->TakeKey(), 65);
  EXPECT_TRUE(replay->TakeTick());
  replay->DropTicks();  // the round ended: the second tick has nothing to do
  EXPECT_TRUE(replay->Ended());
  EXPECT_FALSE(replay->Waiting());
  EXPECT_TRUE(replay->Problem().empty()) << replay->Problem();
}

TEST_F(Session, ReplayReadsABoundedShareAPeriod) {
  // Three periods' worth of blank lines between a key and its tick: each
  // period reads its share and waits, and the tick comes in the fourth.
  const std::string path = Path("blank.sim");
  Write(path, "seed 3\nkey 32\n" + std::string(3 * Replay::kBytesPerPeriod, '\n') + "tick 2\nclose\n");
  const auto replay = Replay::Load(path);
  EXPECT_EQ(replay->TakeKey(), 32);
  for (int period = 0; period < 3; ++period) {
    SCOPED_TRACE(period);
    EXPECT_FALSE(replay->TakeTick());
    EXPECT_TRUE(replay->Waiting());
    EXPECT_FALSE(replay->Ended());
    replay->NewPeriod();
  }
  EXPECT_TRUE(replay->TakeTick());
  EXPECT_TRUE(replay->TakeTick());
  EXPECT_TRUE(replay->Ended());
}

TEST_F(Session, ReplayIsRefusedOrEndedWithTheReason) {
  struct Case {
    const char* script;
    const char* says;
  };
  const Case bad[] = {
      {"key 32\ntick x\n", "line 2: 'tick' count 'x' is not a whole number 0..1000000000"},
      {"key 32\nseed 4\n", "line 2: 'seed' must come before any other command"},
      {"auto 1000000001\n", "line 1: 'auto' count '1000000001' is not a whole number 0..1000000000"},
      {"key 32\nclose 1\nkey 5\n", "line 2: 'close' takes no argument"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.script);
    const std::string path = Path("bad.sim");
    Write(path, c.script);
    try {
      Replay::Load(path);
      ADD_FAILURE() << "accepted";
    } catch (const BadReplay& e) {
      EXPECT_EQ(std::string(e.what()), path + ": " + c.says) << "the file is named as a compiler names it";
    }
  }
  const std::string fifo = Path("pipe.sim");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(Replay::Load(fifo), BadReplay) << "a FIFO would be waited on, and cannot be read twice";

  // Changed after its check, through the same file: played up to the change,
  // then ended with the reason.
  const std::string path = Path("changed.sim");
  Write(path, "key 32\ntick 5\n");
  const auto replay = Replay::Load(path);
  std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << "key 32\nnonsense\n";
  EXPECT_EQ(replay->TakeKey(), 32);
  EXPECT_TRUE(replay->Ended());
  EXPECT_EQ(
      replay->Problem(),
      "replay '" + path + "' line 2: unknown command 'nonsense' (expected key, tick, auto, close, seed or rules)");
}

}  // namespace
}  // namespace corvane
