// Program entry: the application object, the game window, the message loop.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/game_window.h"
#include "app/options.h"
#include "app/session_files.h"
#include "cli/args.h"
#include "cli/options.h"
#include "platform/os/close_deadline.h"
#include "platform/os/notes.h"
#include "platform/os/program_name.h"
#include "platform/os/quoted.h"
#include "platform/os/runtime_folder.h"
#include "platform/os/signals.h"
#include "platform/os/standard_streams.h"
#include "platform/window/application.h"

namespace {

// --help and --version: their text must reach the reader, or the status says not.
int Printed() {
  // Output is buffered, so a full disk or a closed reader may show only once the flush has tried
  // to write. A failure during the earlier insertions sticks in the stream's state and is caught
  // by the same test.
  std::cout.flush();
  if (std::cout) return 0;
  corvane::ErrorLine() << "cannot write to standard output: " << std::strerror(errno) << '\n';
  return 1;
}

// The rest of the start, once the replay is checked, and the session.
int Play(corvane::SessionFiles& files, const std::string& recordPath, bool runtimeFolder,
         corvane::FormOptions& options) {
  using namespace corvane;
  try {
    OpenRecording(files, recordPath, options);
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
    // In the browser the loop's passes come after this call is left, and the
    // window lives on.
    const LoopKept<GameWindow> gameWindow(options);
    gameWindow->Create("icon");
    Application.Run(*gameWindow);
  } catch (const std::exception& e) {
    Application.ShowException(e);
    status = 1;
  }
  Application.Finalize();
  // A recording of a session that never got to play would only refuse the retry.
  if (status != 0 && files.recorder && !files.recorder->Played()) files.recorder->Discard();
  {
    // The replay's file closes here, after the loop's deadline: on a file
    // system that stopped answering that close could wait for ever, so it has
    // a deadline of its own.
    StartCloseDeadline();
    const std::string unfinished = "the replay's file is not closed";
    const FileWait wait(unfinished);
    files = SessionFiles{};  // the recording's last lines written
  }
  EndCloseDeadline();
  LeaveFilesAtTheEnd();
  return status;
}

// What the start and the loop use: in the browser the replay's check and the
// rest of the start run on the page's frames, after main is left.
struct Session {
  corvane::FormOptions options;
  bool runtimeFolder = false;
  std::string recordPath;
  corvane::SessionFiles files;
};

}  // namespace

// Only running out of memory before the handlers are in place can escape, and
// that ends the program as it should.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  using namespace corvane;
  // Before anything opens a file that could take a closed stream's number.
  OpenStandardStreams(CORVANE_PROGRAM_NAME);
  // Interrupt, terminate and hang-up close the window like its close button;
  // blocked before anything else, so that none ends the game unrouted.
  BlockCloseSignals();
  const LoopKept<Session> session;
  FormOptions& options = session->options;
  bool& runtimeFolder = session->runtimeFolder;
  std::string& recordPath = session->recordPath;
  std::string replayPath;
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
    }
    const OptionRow* row = FindOption(kGameOptions, a);
    if (!row) {
      ErrorLine() << "unknown option " << Quoted(a) << " (see --help)\n";
      return 2;
    } else if (args.HasInlineValue() && row->argument.empty()) {
      ErrorLine() << "option '" << a << "' takes no value (see --help)\n";
      return 2;
    }
    const std::string_view name = row->name;
    if (name == "--record" || name == "--replay") {
      const auto value = args.TakeValue();
      if (!value || value->empty()) {
        ErrorLine() << a << " needs a file name (see --help)\n";
        return 2;
      }
      (name == "--record" ? recordPath : replayPath) = std::string(*value);
    } else if (name == "--autopilot") {
      options.autopilot = true;
    } else if (name == "--runtime-dir") {
      runtimeFolder = true;
    } else if (name == "--mute") {
      options.mute = true;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
    } else if (name == "--no-smooth") {
      options.smooth = false;
    } else if (name == "--scale") {
      const auto value = args.TakeValue();
      const std::optional<int> scale = value ? ParseScale(*value) : std::nullopt;
      if (!scale) {
        ErrorLine() << "--scale takes a whole number from 1 to 8, or auto (see --help)\n";
        return 2;
      }
      options.scale = *scale;
    } else if (name == "--help") {
      std::cout << UsageLines("corvane", kGameOptions)
                << "Steer the shuttle with the space bar; pass 42 pairs of columns in one round.\n"
                   "While the window is open the music plays from Intro.mp3 in the working folder.\n"
                   "\n"
                << OptionHelp(kGameOptions, '=', 19, {{"runtime folder", std::string(RuntimeFolderShown())}})
                << "\n"
                   "Keys: Space boosts and starts a round; P or Pause pauses and resumes (P or\n"
                   "Space resumes); M mutes; F11 or Alt+Enter switches fullscreen, Esc leaves it.\n"
                   "A gamepad's face buttons, shoulders and Start, and a left click, act as Space.\n"
                   "\n"
                   "Exit status: 0 the window was closed; 1 no window could be opened, or the\n"
                   "display was lost; 2 a bad option or session file.\n";
      return Printed();
    } else if (name == "--version") {
      std::cout << "corvane " CORVANE_VERSION "\n";
      return Printed();
    } else {
      throw std::logic_error("option " + std::string(name) + " is in the table but not parsed");
    }
  }

  // Before the runtime folder: the names are the player's, from here.
  SessionFiles& files = session->files;
  try {
    files = OpenReplay(replayPath, options);
  } catch (const std::exception& e) {
    ErrorLine() << e.what() << '\n';
    return 2;
  }
  // A long replay is checked a share at a time: in the browser the page goes
  // on drawing and answering meanwhile.
  return Application.RunInSlices([&] { return files.replay && files.replay->Check(); },
                                 [&] { return files.replay ? files.replay->Checked() : 1.0; },
                                 [&] { return Play(files, recordPath, runtimeFolder, options); },
                                 [](const std::exception& e) {
                                   ErrorLine() << e.what() << '\n';
                                   return 2;
                                 });
}
