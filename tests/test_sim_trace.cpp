// corvane-sim as a program: its trace lines and its answers to bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include "sim/simulator.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct SimRun {
  int status;
  std::string out, err;
};

// Runs corvane-sim with `args` and `script` on standard input.
SimRun RunSim(const std::string& args, const std::string& script) {
  // Unique per process and call: ctest runs tests of this file side by side.
  static int calls = 0;
  const std::string stem = ::testing::TempDir() + "/sim_" + std::to_string(getpid()) + "_" + std::to_string(++calls);
  const std::string in = stem + "_in.txt", err = stem + "_err.txt";
  std::ofstream(in) << script;
  const std::string cmd = std::string(CORVANE_SIM_PATH) + " " + args + " <" + in + " 2>" + err;
  FILE* p = popen(cmd.c_str(), "r");
  SimRun r{};
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(err);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  std::remove(in.c_str());
  std::remove(err.c_str());
  return r;
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(s.substr(start, nl - start));
  }
  return lines;
}

TEST(SimProgram, TraceLinesForEachEvent) {
  const SimRun r = RunSim("--trace --gaps 100,200,300",
                       "# a comment line\n\nkey 65\nkey 32   # start\ntick 2\nclose\nkey 32\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;  // create, key, key, tick, tick, close
  EXPECT_EQ(lines[0].rfind("{\"ev\":\"create\",\"state\":{\"TickNo\":0,\"Score\":0,\"BoostTicks\":0,"
                           "\"FallSpeed\":0,\"CrashMarker\":0,\"GapY1\":100,\"GapY2\":200,\"GapY3\":300,"
                           "\"WaitingForStart\":true,\"MessageRevealed\":false,\"TickTrail\":\"\"},"
                           "\"timer\":false,\"open\":true,\"objects\":{\"Image18\":[0,0,true,\"backdrop\"],",
                           0),
            0u)
      << lines[0];
  EXPECT_NE(lines[0].find("\"Image16\":[600,0,true,\"stars2\"]"), std::string::npos);
  EXPECT_NE(lines[0].find("\"Label4\":[496,8,false,\"5265636f72643a\"]"), std::string::npos);
  EXPECT_NE(lines[0].find("\"Label1\":[264,40,true,\"\"]"), std::string::npos);
  EXPECT_EQ(lines[1].rfind("{\"ev\":\"key\",\"key\":65,", 0), 0u);
  EXPECT_NE(lines[1].find("\"Label4\":[496,8,true,"), std::string::npos);
  EXPECT_NE(lines[3].find("\"ev\":\"tick\""), std::string::npos);
  EXPECT_NE(lines[3].find("\"Image1\":[40,253,true,\"glide\"]"), std::string::npos);
  EXPECT_NE(lines[4].find("\"Image1\":[40,258,true,\"glide\"]"), std::string::npos);
  EXPECT_EQ(lines[5].rfind("{\"ev\":\"close\"", 0), 0u);
  EXPECT_NE(lines[5].find("\"timer\":true,\"open\":false"), std::string::npos);
}

// The script in tests/scripts: four falling ticks, a boost, and the fall again.
TEST(SimProgram, FallAndBoostScript) {
  const SimRun r = RunSim("--trace --gaps 225 " CORVANE_SOURCE_DIR "/tests/scripts/fall_and_boost.sim", "");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<int> tops;
  for (const std::string& line : Lines(r.out)) {
    if (line.find("\"ev\":\"tick\"") == std::string::npos) continue;
    const std::size_t at = line.find("\"Image1\":[40,") + 13;
    tops.push_back(std::stoi(line.substr(at)));
  }
  const std::vector<int> expected{253, 258, 265, 274, 259, 244, 229, 214, 199, 184, 169, 154, 157};
  EXPECT_EQ(tops, expected);
}

TEST(SimProgram, IdlePeriodsPrintNothing) {
  const SimRun r = RunSim("--trace", "tick 1000000000\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.out).size(), 1u);
}

TEST(SimProgram, BadInputNamesTheFaultAndStopsThere) {
  struct Case {
    std::string args, script, message;
  };
  const Case cases[] = {
      {"", "key 32\njump 3\n", "line 2: unknown command 'jump'"},
      {"", "key 65536\n", "line 1: key code '65536'"},
      {"", "key -1\n", "line 1: key code '-1'"},
      {"", "key\n", "line 1: 'key' needs a key code"},
      {"", "tick 1000000001\n", "line 1: 'tick' count"},
      {"", "auto x\n", "line 1: 'auto' count 'x'"},
      {"", "tick 1 2\n", "line 1: too many words"},
      {"", "close now\n", "line 1: 'close' takes no argument"},
      {"--gaps 49", "", "--gaps: '49'"},
      {"--gaps 100,,200", "", "--gaps: ''"},
      {"--seed x", "", "--seed: 'x'"},
      {"--frobnicate", "", "unknown option '--frobnicate'"},
      {"/nonexistent/script.txt", "", "cannot open script '/nonexistent/script.txt'"},
  };
  for (const Case& c : cases) {
    const SimRun r = RunSim(c.args, c.script);
    EXPECT_EQ(r.status, 2) << c.args << " / " << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  }
  // Lines before the faulty one are traced; none after it.
  const SimRun r = RunSim("--trace", "key 65\nbogus\nkey 66\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Lines(r.out).size(), 2u);
}

TEST(SimProgram, SameSeedSameRun) {
  const SimRun a = RunSim("--trace --seed 42", "key 32\nauto 300\n");
  const SimRun b = RunSim("--trace --seed 42", "key 32\nauto 300\n");
  const SimRun c = RunSim("--trace --seed 43", "key 32\nauto 300\n");
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
}

}  // namespace

namespace corvane {
namespace {

// Random script lines, well-formed or not, never crash the reader: each bad line
// gives an error naming its line, and a good one runs.
TEST(SimScript, RandomLinesGetAnErrorOrRun) {
  std::mt19937 rng(7);
  const std::vector<std::string> words{"key", "tick", "auto", "close", "KEY", "#", "", " ", "32", "-1",
                                       "65535", "65536", "1000000000", "99999999999999999999", "0x20",
                                       "\t", "3 4", "a", "\xff", "1e3"};
  std::ostringstream out;
  for (int run = 0; run < 300; ++run) {
    SimOptions o;
    o.gaps = std::vector<std::int32_t>{50, 399};
    o.trace = run % 2 == 0;
    Simulator sim(o, out);
    for (int lineNo = 1; lineNo <= 30 && sim.Open(); ++lineNo) {
      std::string line;
      for (int w = rng() % 4; w > 0; --w) line += words[rng() % words.size()] + (rng() % 3 ? " " : "");
      // Long runs are legal but slow; keep the fuzzing quick.
      if (line.find("auto") != std::string::npos &&
          (line.find("1000000000") != std::string::npos || line.find("6553") != std::string::npos)) {
        continue;
      }
      const auto err = sim.RunLine(line, lineNo);
      if (err) {
        EXPECT_EQ(err->line, lineNo);
        EXPECT_FALSE(err->message.empty());
      }
    }
    out.str("");
  }
}

}  // namespace
}  // namespace corvane
