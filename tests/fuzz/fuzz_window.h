#pragma once

#include <cstdlib>
#include <string>

#include "common/window_port.h"

namespace marlwick::fuzzing {

// A window with every option on, for readers that consult the options; no fuzzed reader
// lists files through it.
class NoWindow : public WindowPort {
 public:
  bool OptionChecked(OptionBox) const override { return true; }
  std::string LabelText(Label) const override { return ""; }
  void SetLabelText(Label, const std::string&) override {}
  FileListPort& Files() override { std::abort(); }
  void DoEvents() override {}
};

}  // namespace marlwick::fuzzing
