// Program entry: the application object, the game window, the message loop.
#include <cstring>
#include <iostream>
#include <string_view>

#include "app/form1.h"
#include "platform/application.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  using namespace corvane;
  FormOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--autopilot") {
      options.autopilot = true;
    } else if (a == "--help") {
      std::cout << "usage: corvane [--autopilot]\n"
                   "Steer the shuttle with the space bar; pass 42 columns in one round.\n"
                   "  --autopilot  the game plays itself\n";
      return 0;
    } else if (a == "--version") {
      std::cout << "corvane " CORVANE_VERSION "\n";
      return 0;
    } else {
      std::cerr << "corvane: unknown option '" << a << "' (see --help)\n";
      return 2;
    }
  }

  // Interrupt, terminate and hang-up close the window like its close button.
  RouteCloseSignals();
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
