// Program entry: the application object, the game window, the message loop.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/game_window.h"
#include "app/options.h"
#include "app/session_files.h"
#include "cli/args.h"
#include "platform/os/notes.h"
#include "platform/os/runtime_folder.h"
#include "platform/os/signals.h"
#include "platform/window/application.h"
#include "sim/quoted.h"

// Where --runtime-dir keeps the music file, as --help names it.
#ifdef _WIN32
#define CORVANE_RUNTIME_FOLDER "%LOCALAPPDATA%\\Corvane"
#else
#define CORVANE_RUNTIME_FOLDER "$XDG_RUNTIME_DIR/corvane"
#endif

namespace {

// --help and --version: their text must reach the reader, or the status says not.
int Printed() {
  std::cout.flush();
  if (std::cout) return 0;
  corvane::ErrorLine() << "cannot write to standard output: " << std::strerror(errno) << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  // Interrupt, terminate and hang-up close the window like its close button;
  // blocked before anything else, so that none ends the game unrouted.
  BlockCloseSignals();
  FormOptions options;
  bool runtimeFolder = false;
  std::string recordPath, replayPath;
  std::set<std::string_view> seen;
  ArgWalker args(argc, argv);
  while (args.Next()) {
    const std::string_view a = args.Name();
    if (!args.IsOption()) {
      ErrorLine() << "unexpected argument " << Quoted(a) << ": the game takes options only (see --help)\n";
      return 2;
    } else if (a == "--") {
      // "--=x": a value with no option's name before it.
      ErrorLine() << Quoted(std::string(a) + "=" + std::string(*args.TakeValue())) << " names no option (see --help)\n";
      return 2;
    } else if (!seen.insert(a).second) {
      // Which one was meant cannot be told; the last silently winning would hide it.
      ErrorLine() << "option " << Quoted(a) << " is given twice (see --help)\n";
      return 2;
    } else if (args.HasInlineValue() &&
               (a == "--autopilot" || a == "--runtime-dir" || a == "--mute" || a == "--fullscreen" ||
                a == "--no-smooth" || a == "--help" || a == "--version")) {
      ErrorLine() << "option '" << a << "' takes no value (see --help)\n";
      return 2;
    } else if (a == "--record" || a == "--replay") {
      const auto value = args.TakeValue();
      if (!value || value->empty()) {
        ErrorLine() << a << " needs a file name (see --help)\n";
        return 2;
      }
      (a == "--record" ? recordPath : replayPath) = std::string(*value);
    } else if (a == "--autopilot") {
      options.autopilot = true;
    } else if (a == "--runtime-dir") {
      runtimeFolder = true;
    } else if (a == "--mute") {
      options.mute = true;
    } else if (a == "--fullscreen") {
      options.fullscreen = true;
    } else if (a == "--no-smooth") {
      options.smooth = false;
    } else if (a == "--scale") {
      const auto value = args.TakeValue();
      const std::optional<int> scale = value ? ParseScale(*value) : std::nullopt;
      if (!scale) {
        ErrorLine() << "--scale takes a whole number from 1 to 8, or auto (see --help)\n";
        return 2;
      }
      options.scale = *scale;
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: corvane [--autopilot] [--record FILE | --replay FILE] [--mute] [--scale N|auto]\n"
                   "               [--fullscreen] [--no-smooth] [--runtime-dir]\n"
                   "Steer the shuttle with the space bar; pass 42 columns in one round.\n"
                   "While the window is open the music plays from Intro.mp3 in the working folder.\n"
                   "\n"
                   "  --autopilot      the game plays itself\n"
                   "  --record=FILE    write the session to FILE (a new file) as a corvane-sim script\n"
                   "  --replay=FILE    play FILE's session back (P, Space to resume, M, F11 and\n"
                   "                   Esc still work), then carry on live; not with --record\n"
                   "                   or --autopilot\n"
                   "  --mute           start with the music muted (M mutes and unmutes)\n"
                   "  --scale=N        the window N times as large, 1 to 8; auto: the largest\n"
                   "                   that fits the screen (as does an N too large for it)\n"
                   "  --fullscreen     start fullscreen (F11 or Alt+Enter switches)\n"
                   "  --no-smooth      one frame a tick, not frames at the display's rate with\n"
                   "                   the motion between the ticks\n"
                   "  --runtime-dir    keep Intro.mp3 in " CORVANE_RUNTIME_FOLDER
                   " instead\n"
                   "                   (the desktop menu starts the game so)\n"
                   "  -h, --help, --version\n"
                   "\n"
                   "Keys: Space boosts and starts a round; P or Pause pauses and resumes (P or\n"
                   "Space resumes); M mutes; F11 or Alt+Enter switches fullscreen, Esc leaves it.\n"
                   "A gamepad's face buttons, shoulders and Start, and a left click, act as Space.\n"
                   "\n"
                   "Exit status: 0 the window was closed; 1 no window could be opened, or the\n"
                   "display was lost; 2 a bad option or session file.\n";
      return Printed();
    } else if (a == "--version") {
      std::cout << "corvane " CORVANE_VERSION "\n";
      return Printed();
    } else {
      ErrorLine() << "unknown option " << Quoted(a) << " (see --help)\n";
      return 2;
    }
  }

  // Before the runtime folder: the names are the player's, from here.
  SessionFiles files;
  try {
    files = OpenSessionFiles(recordPath, replayPath, options);
  } catch (const std::exception& e) {
    ErrorLine() << e.what() << '\n';
    return 2;
  }

  if (runtimeFolder) EnterRuntimeFolder();

  Application.Title = "Corvane";
  Application.AppId = "io.github.corvane.Corvane";
  int status = 0;
  try {
    Application.Initialize();
    GameWindow gameWindow(options);
    gameWindow.Create("icon");
    Application.Run(gameWindow);
  } catch (const std::exception& e) {
    Application.ShowException(e);
    status = 1;
  }
  Application.Finalize();
  return status;
}
