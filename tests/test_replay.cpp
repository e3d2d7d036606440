// The committed scripts replayed through corvane-sim, every trace line checked
// against a digest recorded from the game. The scripts are keys and ticks only,
// so a difference here is a change of the rules (or of the trace), never of the
// autopilot's choices. After an intended change of the rules, record the
// digests again: CORVANE_RECORD_REPLAYS=1 ctest --test-dir build -R Replay
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sim_program.h"

namespace {

// FNV-1a over the line's bytes.
std::uint64_t Digest(const std::string& line) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : line) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

struct Replay {
  const char* script;  // under tests/
  const char* gaps;
};

// The gap lists the scripts were recorded with (those of their own tests).
const Replay kReplays[] = {
    {"scripts/fall_and_boost.sim", "225"},
    {"frames/mid_round.script", "225,120,330,80,380"},
    {"frames/crash.script", "225,120,330,80,380"},
    {"frames/message.script", "225,120,330,80,380"},
};

TEST(Replay, CommittedScriptsTraceAsRecorded) {
  const bool record = std::getenv("CORVANE_RECORD_REPLAYS") != nullptr;
  for (const Replay& r : kReplays) {
    SCOPED_TRACE(r.script);
    const std::string script = std::string(CORVANE_SOURCE_DIR) + "/tests/" + r.script;
    const SimRun run = RunSim(std::string("--trace --gaps ") + r.gaps + " " + script, "");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    const std::string name = std::string(r.script).substr(std::string(r.script).find('/') + 1);
    const std::string digests = std::string(CORVANE_SOURCE_DIR) + "/tests/replays/" + name + ".digests";
    if (record) {
      std::ofstream out(digests);
      for (const std::string& line : lines) out << Hex(Digest(line)) << '\n';
      ASSERT_TRUE(out.flush()) << "cannot write " << digests;
      continue;
    }
    std::ifstream in(digests);
    ASSERT_TRUE(in) << "no recorded digests at " << digests;
    std::vector<std::string> want;
    for (std::string d; std::getline(in, d);) want.push_back(d);
    for (std::size_t i = 0; i < lines.size() && i < want.size(); ++i) {
      if (Hex(Digest(lines[i])) != want[i]) {
        ADD_FAILURE() << "trace line " << i + 1 << " differs from the recording: " << lines[i].substr(0, 300);
        break;  // later lines follow from the first difference
      }
    }
    EXPECT_EQ(lines.size(), want.size()) << "trace lines, against the recording's";
  }
}

}  // namespace
