#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/env.h"
#include "shell/application.h"
#include "shell/start_arguments.h"
#include "ui/face.h"

int main(int argc, char** argv) {
  // Before anything is written: a Windows desktop program joins the console it was started
  // from, or shows its messages in boxes.
  const marlwick::ConsoleReach console = marlwick::ReachConsole();
  // The shell has already taken the quotes off; the board's switch reader wants one text,
  // which ReadStartArguments joins from the words it leaves.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // The terminal's charset, for showing board text in it, is the environment's locale's.
  std::setlocale(LC_CTYPE, "");
  marlwick::Env& env = marlwick::Env::Default();
  env.WatchStopSignals();
  try {
    // The face is destroyed before the process ends, so the terminal is always restored.
    std::unique_ptr<marlwick::MainWindowView> face = marlwick::MakeFace();
    std::unique_ptr<marlwick::RunWatcher> watcher = marlwick::MakeRunWatcher();
    marlwick::Application app(env, *face);
    app.SetWatcher(watcher.get());
    if (console == marlwick::ConsoleReach::kNone) app.ShowMessagesInBoxes();
    marlwick::ExitStatus status =
        app.Start(marlwick::ReadStartArguments(arguments), std::cout, std::cerr);
    if (status == marlwick::ExitStatus::kWindowTakesOver) {
      // The window outlives the command line it was started from; closing that console must
      // not end it behind the window's closing rules.
      marlwick::LeaveBorrowedConsole(console);
      status = app.RunWindow();
    }
    return app.ExitCode(status);
  } catch (const std::exception& e) {
    std::cerr << "marlwick: " << e.what() << "\n";
    return static_cast<int>(marlwick::ExitStatus::kRunFailed);
  }
}
