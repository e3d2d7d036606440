// corvane-sim as a program: its trace lines and its answers to bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <optional>
#include <random>
#include <sstream>

#include "platform/os/quoted.h"
#include "sim/simulator.h"
#include "sim_program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

TEST(SimProgram, TraceLinesForEachEvent) {
  const SimRun r =
      RunSim("--trace --gaps 100,200,300", "# a comment line\n\nkey 65\nkey 32   # start\ntick 2\nclose\nkey 32\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;  // create, key, key, tick, tick, close
  EXPECT_EQ(lines[0].rfind("{\"ev\":\"create\",\"state\":{\"TickNo\":0,\"Score\":0,\"BoostTicks\":0,"
                           "\"FallSpeed\":0,\"CrashMarker\":0,\"GapY1\":100,\"GapY2\":200,\"GapY3\":300,"
                           "\"WaitingForStart\":true,\"MessageRevealed\":false,\"TickTrailLength\":0,"
                           "\"TickTrailEnd\":\"\"},"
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
    if (line.find(R"("ev":"tick")") == std::string::npos) continue;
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
      {"--seed 1 --gaps 100", "", "--seed and --gaps exclude each other"},
      {"--gaps 100 --seed 1", "", "--seed and --gaps exclude each other"},
      {"--gaps 100 --gaps 200", "", "--gaps is given twice"},
      {"--trace --trace", "", "--trace is given twice"},
      {"--dump-frame a.bmp --dump-frame b.bmp", "", "--dump-frame is given twice"},
      {"--gaps=100 --gaps 200", "", "--gaps is given twice"},
      {"--trace=yes", "", "--trace takes no value"},
      {"--seed=", "", "--seed: '' is not"},
      {"--dump-frame=", "", "--dump-frame needs a file name"},
      {"--seed", "", "--seed needs a value"},
      {"--frob=1", "", "unknown option '--frob'"},
      {"-- --trace", "", "cannot open script '--trace'"},
      {"/nonexistent/script.txt", "", "cannot open script '/nonexistent/script.txt': No such file or directory"},
      // Offending text is quoted safely and briefly, whatever bytes it holds.
      {"",
       std::string("key 3\0"
                   "2\n",
                   8),
       "line 1: key code '3\\x002' is"},
      {"", "\x1b]0;X\x07\n", "line 1: unknown command '\\x1b]0;X\\x07' ("},
      {"", "tick \xff\xfe\n", "line 1: 'tick' count '\\xff\\xfe' is"},
      {"", std::string(4096, 'w') + "\n", "line 1: unknown command '" + std::string(40, 'w') + "'... ("},
      // Longer lines are refused as they are read, never gathered whole.
      {"", std::string(4097, 'w') + "\n", "line 1: longer than 4096 bytes"},
      {"", "key 32\n" + std::string(100000, '\0'), "line 2: longer than 4096 bytes"},
      {"", "# first\n\n" + std::string(5000, 's') + "\n", "line 3: longer than 4096 bytes"},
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

// Each exit status with the reason in its one line: 0 success, 2 input that
// cannot be read, 1 output that cannot be written.
TEST(SimProgram, ExitStatusNamesTheReason) {
  const std::string dir = ::testing::TempDir() + "/sim_exit_" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/folder");
  std::ofstream(dir + "/script.sim") << "key 32\ntick 3\n";
  std::ofstream(dir + "/endless.sim") << "auto 1000000000\n";
  const std::string sim = CORVANE_SIM_PATH;
  struct Case {
    std::string shell;  // run from `dir`; its standard error is checked
    int status;
    std::string message;
  };
  const Case cases[] = {
      {sim + " --trace script.sim >/dev/null", 0, ""},
      {sim + " --trace script.sim >/dev/full", 1, "cannot write to standard output: No space left on device"},
      {sim + " --trace script.sim >&-", 1, "cannot write to standard output: Bad file descriptor"},
      {sim + " --help >/dev/full", 1, "cannot write to standard output: No space left on device"},
      {sim + " --version >/dev/full", 1, "cannot write to standard output: No space left on device"},
      {sim + " --help >&-", 1, "cannot write to standard output: Bad file descriptor"},
      {sim + " folder", 2, "cannot read script 'folder': Is a directory"},
      {sim + " <folder", 2, "cannot read standard input: Is a directory"},
      {sim + " missing.sim", 2, "cannot open script 'missing.sim': No such file or directory"},
      // Reading a process's memory from address 0 fails: a read error, not the script's end.
      {sim + " /proc/self/mem", 2, "cannot read script '/proc/self/mem': Input/output error"},
      {sim + " --dump-frame folder script.sim", 1, "cannot write frame 'folder': Is a directory"},
      {sim + " --dump-frame nowhere/f.bmp script.sim", 1,
       "cannot write frame 'nowhere/f.bmp': No such file or directory"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (!kSanitized) {  // the sanitizer's shadow memory does not fit under a small limit
    // Memory that runs out: the endless line is refused before it is held, an
    // endless round's trail ends the run with a failure, never a success.
    all.push_back({"ulimit -v 50000 && " + sim + " </dev/zero", 2, "line 1: longer than 4096 bytes"});
    all.push_back({"ulimit -v 50000 && " + sim + " endless.sim", 1, "out of memory"});
  }
  for (const Case& c : all) {
    const std::string cmd = "cd " + dir + " && " + c.shell + " 2>err.txt";
    const int st = std::system(cmd.c_str());
    std::ifstream e(dir + "/err.txt");
    const std::string err{std::istreambuf_iterator<char>(e), {}};
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, c.status) << c.shell << "\n" << err;
    if (c.message.empty()) {
      EXPECT_EQ(err, "") << c.shell;
    } else {
      EXPECT_EQ(err, "corvane-sim: " + c.message + "\n") << c.shell;
    }
  }
  // A failed frame leaves nothing behind, not even its temporary file.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"endless.sim", "err.txt", "folder", "script.sim"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/folder"));
  std::filesystem::remove_all(dir);
}

// The trace is written in large pieces, yet on one descriptor with the errors the
// order holds: every line of the commands before the fault comes first, whole,
// and the error line last, for a faulty script line and for a frame that cannot
// be written after the script.
TEST(SimProgram, TraceLinesComeBeforeTheErrorLine) {
  const std::string dir = ::testing::TempDir() + "/sim_order_" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/folder");
  std::ofstream(dir + "/bad.sim") << "key 32\nauto 300\nbogus\n";  // over 64 KB of trace first
  std::ofstream(dir + "/good.sim") << "key 32\nauto 300\n";
  struct Case {
    std::string args;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {"bad.sim", 2, "corvane-sim: line 3: unknown command 'bogus' (expected key, tick, auto, close, seed or rules)"},
      {"--dump-frame folder good.sim", 1, "corvane-sim: cannot write frame 'folder': Is a directory"},
  };
  for (const Case& c : cases) {
    const std::string cmd = "cd " + dir + " && " + CORVANE_SIM_PATH + " --trace " + c.args + " >both.txt 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, c.status) << c.args;
    std::ifstream f(dir + "/both.txt");
    const std::vector<std::string> lines = Lines(std::string{std::istreambuf_iterator<char>(f), {}});
    ASSERT_GT(lines.size(), 100u) << c.args;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      ASSERT_TRUE(lines[i].starts_with("{\"ev\":") && lines[i].ends_with("}}")) << c.args << ", line " << i;
    }
    EXPECT_EQ(lines.back(), c.error);
  }
  std::filesystem::remove_all(dir);
}

// A reader that stops reading (`| head`) is output that cannot be written.
TEST(SimProgram, AReaderThatLeavesIsAWriteFailure) {
  const std::string stem = ::testing::TempDir() + "/sim_pipe_" + std::to_string(getpid());
  std::ofstream(stem + ".sim") << "auto 1000000\n";
  FILE* p = popen((std::string(CORVANE_SIM_PATH) + " --trace " + stem + ".sim 2>" + stem + ".err").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char first[100];
  ASSERT_EQ(std::fread(first, 1, sizeof first, p), sizeof first);
  const int st = pclose(p);
  EXPECT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
  EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1);
  std::ifstream e(stem + ".err");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(e), {}),
            "corvane-sim: cannot write to standard output: Broken pipe\n");
  std::remove((stem + ".sim").c_str());
  std::remove((stem + ".err").c_str());
}

// Help and version text to a full disk: status 1 and the reason, never 0.
TEST(SimProgram, HelpToAFullDiskIsAWriteFailure) {
  for (const char* args : {"--help", "-h", "--version"}) {
    const std::string err = ::testing::TempDir() + "/sim_full_" + std::to_string(getpid());
    const int st = std::system((std::string(CORVANE_SIM_PATH) + " " + args + " >/dev/full 2>" + err).c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1) << args;
    std::ifstream e(err);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(e), {}),
              "corvane-sim: cannot write to standard output: No space left on device\n")
        << args;
    std::remove(err.c_str());
  }
}

// The frame is written whole under its name: a new file, or one replacing the old.
TEST(SimProgram, DumpedFrameReplacesTheOldFile) {
  const std::string dir = ::testing::TempDir() + "/sim_frame_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/f.bmp") << "old";
  const SimRun r = RunSim("--dump-frame " + dir + "/f.bmp", "key 32\ntick 5\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(dir + "/f.bmp"), 54u + 600u * 600u * 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  std::filesystem::remove_all(dir);
}

// The trace shows the trail's length and its last 40 bytes, so a line stays the
// same size however long the round runs.
TEST(SimProgram, TraceCarriesTheTrailsLengthAndEnd) {
  const SimRun r = RunSim("--trace --gaps 225", "key 32\nauto 3000\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto field = [](const std::string& line, const std::string& name) {
    const std::size_t at = line.find("\"" + name + "\":") + name.size() + 3;
    return line.substr(at, line.find_first_of(",}", at) - at);
  };
  std::size_t shortest = SIZE_MAX, longest = 0, longestTrail = 0;
  for (const std::string& line : Lines(r.out)) {
    if (line.find(R"("ev":"tick")") == std::string::npos) continue;
    std::string trail;  // every third tick number of the round so far
    for (int t = 3; t <= std::stoi(field(line, "TickNo")); t += 3) trail += std::to_string(t);
    const std::string end = trail.substr(trail.size() - std::min<std::size_t>(trail.size(), 40));
    ASSERT_EQ(field(line, "TickTrailLength"), std::to_string(trail.size())) << line;
    ASSERT_EQ(field(line, "TickTrailEnd"), "\"" + end + "\"") << line;
    shortest = std::min(shortest, line.size());
    longest = std::max(longest, line.size());
    longestTrail = std::max(longestTrail, trail.size());
  }
  EXPECT_GT(longestTrail, 3000u);                 // the autopilot kept one round going
  EXPECT_LT(longest - shortest, 60u) << longest;  // only digits of counters vary
  EXPECT_EQ(r.out.find("\"TickTrail\""), std::string::npos);
}

TEST(Quoted, ShowsTextSafelyAndBriefly) {
  struct Case {
    std::string text, quoted;
  };
  const Case cases[] = {
      {"", "''"},
      {"tick", "'tick'"},
      {std::string("a\0b", 3), "'a\\x00b'"},
      {"\x1b[2J\x7f\x80\xff", R"('\x1b[2J\x7f\x80\xff')"},
      {"a\\x41", "'a\\x5cx41'"},  // a backslash in the text cannot pass for an escape
      {std::string(40, 'x'), "'" + std::string(40, 'x') + "'"},
      {std::string(41, 'x'), "'" + std::string(40, 'x') + "'..."},
      // An escape is never cut in half: 38 characters leave no room for \xff.
      {std::string(38, 'x') + "\xff", "'" + std::string(38, 'x') + "'..."},
      {std::string(36, 'x') + "\xff", "'" + std::string(36, 'x') + "\\xff'"},
  };
  for (const Case& c : cases) EXPECT_EQ(corvane::Quoted(c.text), c.quoted);
}

TEST(PrintableName, GivesANameWholeAndQuotesOnlyWhatATerminalWouldActOn) {
  struct Case {
    std::string name, shown;
  };
  const std::string longName = "/home/" + std::string(60, 'x') + "/Intro.mp3";
  const Case cases[] = {
      {longName, longName},                                                          // never cut
      {"/home/Jos\xc3\xa9/\xe6\x97\xa5/a b", "/home/Jos\xc3\xa9/\xe6\x97\xa5/a b"},  // UTF-8 letters
      {R"(C:\Users\me)", R"(C:\Users\me)"},                                          // a backslash prints as itself
      {"/tmp/\x1b]0;T\a" + std::string(40, 'x'), "'/tmp/\\x1b]0;T\\x07" + std::string(40, 'x') + "'"},
      {"/tmp/\xc2\x9b"
       "2J",
       R"('/tmp/\xc2\x9b2J')"},  // U+009B, a C1 control
      {"/tmp/\xe2\x80\xae"
       "txt",
       R"('/tmp/\xe2\x80\xaetxt')"},           // a right-to-left override
      {"/tmp/\xc0\xaf", "'/tmp/\\xc0\\xaf'"},  // an over-long '/': no UTF-8
      {"/tmp/\xe6\x97", "'/tmp/\\xe6\\x97'"},  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(corvane::PrintableName(c.name), c.shown);
}

TEST(SimProgram, OptionsTakeTheirValueEitherWayAndDoubleDashEndsThem) {
  const std::string script = "key 32\ntick 40\n";
  const SimRun spaced = RunSim("--trace --gaps 100,200,300", script);
  ASSERT_EQ(spaced.status, 0) << spaced.err;
  for (const char* args : {"--trace --gaps=100,200,300", "--gaps=100,200,300 --trace -- -"}) {
    const SimRun r = RunSim(args, script);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.out, spaced.out) << args;
  }
  // A script whose name starts with a dash, after "--".
  const std::string name = "-script-" + std::to_string(getpid()) + ".sim";
  std::ofstream(name) << script;
  const SimRun dashed = RunSim("--trace --gaps 100,200,300 -- " + name, "");
  std::remove(name.c_str());
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_EQ(dashed.out, spaced.out);
}

TEST(SimProgram, SameSeedSameRun) {
  const SimRun a = RunSim("--trace --seed 42", "key 32\nauto 300\n");
  const SimRun b = RunSim("--trace --seed 42", "key 32\nauto 300\n");
  const SimRun c = RunSim("--trace --seed 43", "key 32\nauto 300\n");
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
}

// A script's own `seed` line gives the run --seed gives, creation's gaps included.
TEST(SimProgram, SeedLineSeedsLikeTheOption) {
  const std::string play = "key 32\nauto 300\n";
  const SimRun option = RunSim("--trace --seed 42", play);
  const SimRun line = RunSim("--trace", "# recorded by hand\n\nseed 42\n" + play);
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_EQ(line.out, option.out);
  const SimRun largest = RunSim("--trace", "seed 18446744073709551615\n");
  EXPECT_EQ(largest.out, RunSim("--trace --seed 18446744073709551615", "").out);
}

TEST(SimProgram, SeedLineOnlyFirstAndOnlyOnce) {
  struct Case {
    std::string args, script, message;
  };
  const Case cases[] = {
      {"", "key 65\nseed 1\n", "line 2: 'seed' must come before any other command"},
      {"", "seed 1\nseed 1\n", "line 2: 'seed' may be given only once"},
      {"--seed 1", "seed 1\n", "line 1: 'seed' cannot be used with --seed or --gaps"},
      {"--gaps 100", "# c\nseed 1\n", "line 2: 'seed' cannot be used with --seed or --gaps"},
      {"", "seed 18446744073709551616\n", "line 1: seed '18446744073709551616' is not a whole number"},
      {"", "seed -1\n", "line 1: seed '-1' is not"},
      {"", "seed\n", "line 1: 'seed' needs a number"},
      {"", "\nseed 1 2\n", "line 2: too many words after 'seed'"},
  };
  for (const Case& c : cases) {
    const SimRun r = RunSim(c.args, c.script);
    EXPECT_EQ(r.status, 2) << c.args << " / " << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << ": " << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  }
}

// A script names the rules it was written for: this game's rules play as if the
// line were not there (after a seed or alone); any other version, or a line after
// the game has run, is refused with the rules needed and the rules played.
TEST(SimProgram, RulesLineNamesTheRulesTheScriptNeeds) {
  const std::string play = "key 32\nauto 300\n";
  const SimRun plain = RunSim("--trace --seed 42", play);
  for (const std::string& script : {"seed 42\nrules 1\n" + play, "# c\nseed 42\n\nrules 01 # same\n" + play}) {
    const SimRun r = RunSim("--trace", script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out) << script;
  }
  EXPECT_EQ(RunSim("--trace --seed 42", "rules 1\n" + play).out, plain.out);
  struct Case {
    std::string script, message;
  };
  const Case cases[] = {
      {"seed 5\nrules 2\nkey 32\n", "line 2: the script needs rules 2; this program plays rules 1"},
      {"rules 0\n", "line 1: the script needs rules 0; this program plays rules 1"},
      {"rules 99999999999999999999\n",
       "line 1: the script needs rules '99999999999999999999'; this program plays rules 1"},
      {"rules two\n", "line 1: rules 'two' is not a whole number (this program plays rules 1)"},
      {"rules\n", "line 1: 'rules' needs the version of the rules (this program plays rules 1)"},
      {"rules 1 2\n", "line 1: too many words after 'rules'"},
      {"rules 1\nrules 1\n", "line 2: 'rules' may be given only once, before any key, tick or auto"},
      {"tick\nrules 1\n", "line 2: 'rules' may be given only once, before any key, tick or auto"},
      {"rules 1\nseed 5\n", "line 2: 'seed' must come before any other command"},
  };
  for (const Case& c : cases) {
    const SimRun r = RunSim("", c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.err, "corvane-sim: " + c.message + "\n") << c.script;
  }
}

// The summary agrees with the trace of the same run: ticks run, round starts,
// the best score and the reveal.
TEST(SimProgram, SummaryAgreesWithTheTrace) {
  const std::string scripts[] = {
      "",
      "key 65\ntick 50\n",
      "key 32\ntick 100\nkey 32\nauto 200\nkey 32\ntick 5\nkey 32\ntick 40\n",
      "key 32\nauto 2000\n",
  };
  for (const std::string& script : scripts) {
    const SimRun traced = RunSim("--trace --gaps 120,330,250", script);
    const SimRun summed = RunSim("--summary --gaps 120,330,250", script);
    ASSERT_EQ(summed.status, 0) << summed.err;
    const auto lines = Lines(traced.out);
    std::size_t ticks = 0, rounds = 0;
    std::int32_t best = 0;
    bool revealed = false;
    // Space starts a round when the line before shows none running, or a crash.
    bool startsOnSpace = true;
    auto number = [](const std::string& l, const std::string& field) {
      return std::stoi(l.substr(l.find("\"" + field + "\":") + field.size() + 3));
    };
    for (const std::string& l : lines) {
      if (l.find(R"("ev":"tick")") != std::string::npos) ++ticks;
      if (l.find(R"("ev":"key","key":32,)") != std::string::npos && startsOnSpace) ++rounds;
      startsOnSpace = l.find("\"timer\":false") != std::string::npos || number(l, "CrashMarker") >= 572;
      best = std::max(best, number(l, "Score"));
      revealed = revealed || l.find("\"MessageRevealed\":true") != std::string::npos;
    }
    const std::string want = "{\"ticks\":" + std::to_string(ticks) + ",\"rounds\":" + std::to_string(rounds) +
                             ",\"best\":" + std::to_string(best) + ",\"revealed\":" + (revealed ? "true" : "false") +
                             "}\n";
    EXPECT_EQ(summed.out, want) << script;
  }
}

}  // namespace

namespace corvane {
namespace {

// The script's grammar, written out on its own: what a line should do.
struct Expected {
  bool ok = true;
  std::string cmd;  // empty for a blank or comment line
  std::uint64_t n = 1;
};

Expected ExpectedOf(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line.substr(0, line.find('#')) + " ") {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  auto number = [](const std::string& w, std::uint64_t max) -> std::optional<std::uint64_t> {
    if (w.empty() || w.size() > 19 || w.find_first_not_of("0123456789") != std::string::npos) return {};
    const std::uint64_t v = std::stoull(w);
    return v <= max ? std::optional(v) : std::nullopt;
  };
  if (words.empty()) return {};
  const std::string& cmd = words[0];
  const std::string arg = words.size() > 1 ? words[1] : "";
  std::optional<std::uint64_t> n = 1;
  if (cmd == "key") n = number(arg, 65535);
  if ((cmd == "tick" || cmd == "auto") && !arg.empty()) n = number(arg, 1'000'000'000);
  const bool known = cmd == "key" || cmd == "tick" || cmd == "auto" || (cmd == "close" && arg.empty());
  if (words.size() > 2 || !known || !n) return {.ok = false, .cmd = {}, .n = 0};
  return {.cmd = cmd, .n = *n};
}

std::size_t CountLines(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Random script lines, well-formed or not: each bad line gives an error naming
// its line and changes nothing; each good one runs and shows in the trace.
TEST(SimScript, RandomLinesGetAnErrorOrRun) {
  std::mt19937 rng(7);
  const std::vector<std::string> words{"key",  "tick", "auto", "close", "KEY",   "#",          "",
                                       " ",    "32",   "-1",   "65535", "65536", "1000000000", "99999999999999999999",
                                       "0x20", "\t",   "3 4",  "a",     "\xff",  "1e3",        "+5",
                                       "\v"};
  std::size_t ran = 0, refused = 0;
  for (int run = 0; run < 300; ++run) {
    std::ostringstream out;
    SimOptions o;
    o.gaps = std::vector<std::int32_t>{50, 399, 225};
    o.trace = true;
    Simulator sim(o, out);
    for (int lineNo = 1; lineNo <= 30 && sim.Open(); ++lineNo) {
      std::string line;
      for (int w = rng() % 4; w > 0; --w) line += words[rng() % words.size()] + (rng() % 3 ? " " : "");
      const Expected want = ExpectedOf(line);
      // Long runs are legal but slow; keep the test quick.
      if (want.ok && want.cmd == "auto" && want.n > 1000) continue;
      const std::size_t traced = out.str().size();
      const std::int32_t ticksBefore = sim.state().TickNo;
      const bool timerBefore = sim.TimerEnabled();
      const auto err = sim.RunLine(line, lineNo);
      const std::vector<std::string> lines = Lines(out.str().substr(traced));
      ASSERT_EQ(!err, want.ok) << "'" << line << "': " << (err ? err->message : "ran");
      if (err) {
        ++refused;
        EXPECT_EQ(err->line, lineNo);
        EXPECT_FALSE(err->message.empty());
        EXPECT_TRUE(lines.empty()) << line;
        continue;
      }
      ++ran;
      const std::size_t ticks = CountLines(lines, R"({"ev":"tick")");
      if (want.cmd.empty()) {
        EXPECT_TRUE(lines.empty()) << line;
      } else if (want.cmd == "key") {
        ASSERT_EQ(lines.size(), 1u) << line;
        EXPECT_EQ(lines[0].rfind("{\"ev\":\"key\",\"key\":" + std::to_string(want.n) + ",", 0), 0u);
      } else if (want.cmd == "tick") {
        EXPECT_EQ(ticks, lines.size()) << line;
        EXPECT_EQ(ticks, static_cast<std::size_t>(sim.state().TickNo - ticksBefore)) << line;
        EXPECT_LE(ticks, want.n) << line;
        if (timerBefore && want.n > 0) {
          EXPECT_GE(ticks, 1u) << line;
        }
      } else if (want.cmd == "auto") {
        EXPECT_EQ(ticks, want.n) << line;  // the autopilot starts a round whenever none runs
        EXPECT_EQ(ticks + CountLines(lines, "{\"ev\":\"key\",\"key\":32,"), lines.size()) << line;
      } else {
        ASSERT_EQ(lines.size(), 1u) << line;
        EXPECT_EQ(lines[0].rfind("{\"ev\":\"close\"", 0), 0u);
        EXPECT_FALSE(sim.Open());
      }
      if (want.cmd != "close") {
        EXPECT_TRUE(sim.Open()) << line;
      }
    }
  }
  // Both kinds came up often.
  EXPECT_GT(ran, 1000u);
  EXPECT_GT(refused, 1000u);
}

// A script read from a pipe may run past 2^31 lines: the number stays right.
TEST(SimScript, LineNumbersPastTwoToThe31) {
  std::ostringstream out;
  Simulator sim(SimOptions{}, out);
  const std::uint64_t lineNo = (std::uint64_t{1} << 32) + 7;
  const auto err = sim.RunLine("bogus", lineNo);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->line, lineNo);
}

}  // namespace
}  // namespace corvane
