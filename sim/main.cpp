// corvane-sim: the game driven by a script instead of a window, for tests,
// benchmarks and anyone checking the rules.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "scene/painter.h"
#include "sim/simulator.h"

namespace {

constexpr std::string_view kUsage =
    "usage: corvane-sim [OPTIONS] [SCRIPT]\n"
    "Runs the game without a window or sound, driven by SCRIPT (or standard input).\n"
    "\n"
    "  --gaps LIST        comma-separated gap tops 50..399, used in turn\n"
    "  --seed N           seed of the random gaps (same seed, same run)\n"
    "  --trace            one JSON line per event on standard output\n"
    "  --dump-frame FILE  after the script, write the frame as a 24-bit BMP\n"
    "  --help, --version\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  key CODE    a key-down with virtual key code 0..65535 (space is 32)\n"
    "  tick [N]    N timer periods (default 1)\n"
    "  auto [N]    N periods played by the autopilot\n"
    "  close       close the window\n";

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "corvane-sim: " << what << '\n';
  std::exit(2);
}

std::vector<std::int32_t> ParseGaps(std::string_view list) {
  std::vector<std::int32_t> gaps;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = list.substr(start, comma - start);
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    if (item.empty() || ec != std::errc() || p != item.data() + item.size() || v < 50 || v > 399) {
      Fail("--gaps: '" + std::string(item) + "' is not a gap top 50..399");
    }
    gaps.push_back(v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return gaps;
}

}  // namespace

int main(int argc, char** argv) {
  corvane::SimOptions options;
  std::string scriptPath = "-";
  std::string framePath;
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) Fail(std::string(a) + " needs a value");
      return argv[++i];
    };
    if (a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << "corvane-sim " CORVANE_VERSION "\n";
      return 0;
    } else if (a == "--trace") {
      options.trace = true;
    } else if (a == "--gaps") {
      options.gaps = ParseGaps(value());
    } else if (a == "--seed") {
      const std::string_view v = value();
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), options.seed);
      if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
        Fail("--seed: '" + std::string(v) + "' is not a whole number 0..18446744073709551615");
      }
      options.seeded = true;
    } else if (a == "--dump-frame") {
      framePath = value();
      if (framePath.empty()) Fail("--dump-frame needs a file name");
    } else if (a.size() > 1 && a[0] == '-') {
      Fail("unknown option '" + std::string(a) + "' (see --help)");
    } else if (haveScript) {
      Fail("only one script may be given");
    } else {
      scriptPath = a;
      haveScript = true;
    }
  }

  std::ifstream file;
  std::istream* script = &std::cin;
  if (scriptPath != "-") {
    file.open(scriptPath);
    if (!file) Fail("cannot open script '" + scriptPath + "'");
    script = &file;
  }

  std::ios::sync_with_stdio(false);
  corvane::Simulator sim(options, std::cout);
  if (auto err = sim.RunScript(*script)) {
    std::cout.flush();
    Fail("line " + std::to_string(err->line) + ": " + err->message);
  }
  std::cout.flush();
  if (!framePath.empty()) {
    try {
      corvane::Painter painter;
      painter.SaveFrame(sim.scene(), framePath);
    } catch (const std::exception& e) {
      std::cerr << "corvane-sim: " << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}
