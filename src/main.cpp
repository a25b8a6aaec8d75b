#include <exception>
#include <iostream>
#include <string>

#include "platform/env.h"
#include "shell/application.h"
#include "ui/face.h"

int main(int argc, char** argv) {
  // The shell has already taken the quotes off; the board's switch reader wants one text.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  marlwick::Env& env = marlwick::Env::Default();
  env.WatchStopSignals();
  try {
    // The face is destroyed before the process ends, so the terminal is always restored.
    std::unique_ptr<marlwick::MainWindowView> face = marlwick::MakeFace();
    marlwick::Application app(env, *face);
    marlwick::ExitStatus status = app.Main(command_line, std::cout, std::cerr);
    if (status == marlwick::ExitStatus::kWindowTakesOver) status = app.RunWindow();
    return app.ExitCode(status);
  } catch (const std::exception& e) {
    std::cerr << "marlwick: " << e.what() << "\n";
    return static_cast<int>(marlwick::ExitStatus::kRunFailed);
  }
}
