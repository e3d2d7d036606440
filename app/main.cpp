// Program entry: the application object, the game window, the message loop.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "app/form1.h"
#include "app/runtime_folder.h"
#include "app/session_files.h"
#include "platform/application.h"
#include "platform/signals.h"

namespace {

// --help and --version: their text must reach the reader, or the status says not.
int Printed() {
  std::cout.flush();
  if (std::cout) return 0;
  std::cerr << "corvane: cannot write to standard output: " << std::strerror(errno) << '\n';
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
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--record" || a == "--replay") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::cerr << "corvane: " << a << " needs a file name\n";
        return 2;
      }
      (a == "--record" ? recordPath : replayPath) = argv[++i];
    } else if (a == "--autopilot") {
      options.autopilot = true;
    } else if (a == "--runtime-dir") {
      runtimeFolder = true;
    } else if (a == "--help") {
      std::cout << "usage: corvane [--autopilot] [--record FILE | --replay FILE] [--runtime-dir]\n"
                   "Steer the shuttle with the space bar; pass 42 columns in one round.\n"
                   "While the window is open the music plays from Intro.mp3 in the working folder.\n"
                   "\n"
                   "  --autopilot      the game plays itself\n"
                   "  --record FILE    write the session to FILE (a new file) as a corvane-sim script\n"
                   "  --replay FILE    play FILE's session back (your keys are ignored), then carry\n"
                   "                   on live; not with --record or --autopilot\n"
                   "  --runtime-dir    keep Intro.mp3 in $XDG_RUNTIME_DIR/corvane instead\n"
                   "                   (the desktop menu starts the game so)\n"
                   "  --help, --version\n";
      return Printed();
    } else if (a == "--version") {
      std::cout << "corvane " CORVANE_VERSION "\n";
      return Printed();
    } else {
      std::cerr << "corvane: unknown option '" << a << "' (see --help)\n";
      return 2;
    }
  }

  // Before the runtime folder: the names are the player's, from here.
  SessionFiles files;
  try {
    files = OpenSessionFiles(recordPath, replayPath, options);
  } catch (const std::exception& e) {
    std::cerr << "corvane: " << e.what() << '\n';
    return 2;
  }

  if (runtimeFolder) EnterRuntimeFolder();

  Application.Title = "Corvane";
  int status = 0;
  try {
    Application.Initialize();
    TForm1 Form1(options);
    Form1.Create("icon");
    Application.Run(Form1);
  } catch (const std::exception& e) {
    Application.ShowException(e);
    status = 1;
  }
  Application.Finalize();
  return status;
}
