#include <iostream>
#include <string>

#include "platform/env.h"
#include "shell/application.h"
#include "ui/headless_view.h"

int main(int argc, char** argv) {
  // The shell has already taken the quotes off; the board's switch reader wants one text.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  marlwick::HeadlessView view;
  marlwick::Application app(marlwick::Env::Default(), view);
  marlwick::ExitStatus status = app.Main(command_line, std::cout);
  if (status == marlwick::ExitStatus::kWindowTakesOver) {
    std::cout << "Marlwick " << marlwick::kAppVersion
              << ": the window is not built yet; run with /Q for a synchronisation.\n";
    return 0;
  }
  return static_cast<int>(status);
}
