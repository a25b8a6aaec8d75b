#include "shell/main_window.h"

namespace marlwick {
namespace {

constexpr Control kOptionBoxes[] = {Control::UseFilesBbs,     Control::ImportDiz,
                                    Control::UseFilenameDesc, Control::HatchNetwork,
                                    Control::DeleteOffline,   Control::ScanCDROMs};

}  // namespace

frmMain::frmMain(MainWindowView& view, FileListPort& files) : view_(view), files_(files) {
  for (const ControlLayout& item : MainWindowLayout()) {
    ControlState& state = Mutable(item.id);
    state.caption = item.caption;
    state.value = item.default_value;
  }
  // The file list only serves the scans; it is never shown.
  Mutable(Control::flbFiles).visible = false;
  Mutable(Control::cmdStop).visible = false;
}

void frmMain::SetCaption(Control control, const std::string& caption) {
  if (State(control).caption == caption) return;
  Mutable(control).caption = caption;
  view_.ControlChanged(control);
}

void frmMain::SetValue(Control control, int value) {
  if (State(control).value == value) return;
  Mutable(control).value = value;
  view_.ControlChanged(control);
}

void frmMain::SetEnabled(Control control, bool enabled) {
  if (State(control).enabled == enabled) return;
  Mutable(control).enabled = enabled;
  view_.ControlChanged(control);
}

void frmMain::SetVisible(Control control, bool visible) {
  if (State(control).visible == visible) return;
  Mutable(control).visible = visible;
  view_.ControlChanged(control);
}

void frmMain::SetOptionsEnabled(bool enabled) {
  for (Control box : kOptionBoxes) SetEnabled(box, enabled);
}

void frmMain::EnterStartupState() {
  SetEnabled(Control::mnuFile, false);
  SetEnabled(Control::mnuHelp, false);
  SetEnabled(Control::cmdUpdate, false);
  SetEnabled(Control::cmdCancel, false);
  SetVisible(Control::cmdStop, false);
  SetEnabled(Control::cmdStop, false);
  SetEnabled(Control::flbFiles, false);
  SetOptionsEnabled(false);
  SetCaption(Control::FilesAdded, "0");
  SetCaption(Control::FilesRemoved, "0");
  for (Control label :
       {Control::ScanStatus, Control::PctDone, Control::CurrentDB, Control::CurrentDirectory}) {
    SetCaption(label, "");
  }
}

void frmMain::EnterRunState() {
  SetEnabled(Control::mnuFile, false);
  SetEnabled(Control::mnuHelp, false);
  SetEnabled(Control::cmdCancel, false);
  SetVisible(Control::cmdUpdate, false);
  SetEnabled(Control::cmdUpdate, false);
  SetVisible(Control::cmdStop, true);
  SetEnabled(Control::cmdStop, true);
  SetOptionsEnabled(false);
  SetEnabled(Control::flbFiles, true);
}

void frmMain::EnterIdleState() {
  SetEnabled(Control::mnuFile, true);
  SetEnabled(Control::mnuHelp, true);
  SetEnabled(Control::cmdCancel, true);
  SetVisible(Control::cmdUpdate, true);
  SetEnabled(Control::cmdUpdate, true);
  SetVisible(Control::cmdStop, false);
  SetEnabled(Control::cmdStop, false);
  SetOptionsEnabled(true);
  SetEnabled(Control::flbFiles, false);
}

Control frmMain::ControlOf(OptionBox box) {
  switch (box) {
    case OptionBox::kUseFilesBbs:
      return Control::UseFilesBbs;
    case OptionBox::kImportDiz:
      return Control::ImportDiz;
    case OptionBox::kUseFilenameDesc:
      return Control::UseFilenameDesc;
    case OptionBox::kHatchNetwork:
      return Control::HatchNetwork;
    case OptionBox::kDeleteOffline:
      return Control::DeleteOffline;
    case OptionBox::kScanCDROMs:
      return Control::ScanCDROMs;
  }
  return Control::UseFilesBbs;
}

Control frmMain::ControlOf(Label label) {
  switch (label) {
    case Label::kFilesAdded:
      return Control::FilesAdded;
    case Label::kFilesRemoved:
      return Control::FilesRemoved;
    case Label::kScanStatus:
      return Control::ScanStatus;
    case Label::kPctDone:
      return Control::PctDone;
    case Label::kCurrentDB:
      return Control::CurrentDB;
    case Label::kCurrentDirectory:
      return Control::CurrentDirectory;
  }
  return Control::ScanStatus;
}

bool frmMain::OptionChecked(OptionBox box) const { return State(ControlOf(box)).value == 1; }

std::string frmMain::LabelText(Label label) const { return State(ControlOf(label)).caption; }

void frmMain::SetLabelText(Label label, const std::string& text) {
  SetCaption(ControlOf(label), text);
}

}  // namespace marlwick
