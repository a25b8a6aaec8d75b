#pragma once

#include <array>
#include <cstddef>

namespace marlwick {

// The items of the main window frmMain, named as the board's tools name them.
enum class Control {
  fraOptions,
  UseFilesBbs,
  ImportDiz,
  UseFilenameDesc,
  HatchNetwork,
  DeleteOffline,
  ScanCDROMs,
  fraStats,
  lblFilesAdded,
  FilesAdded,
  lblFilesRemoved,
  FilesRemoved,
  fraStatus,
  lblScanStatus,
  ScanStatus,
  PctDone,
  lblCurrentDb,
  CurrentDB,
  lblCurrentDir,
  CurrentDirectory,
  cmdUpdate,
  cmdStop,
  cmdCancel,
  flbFiles,
  mnuFile,
  mnuFileExit,
  mnuHelp,
  mnuHelpAbout,
};
inline constexpr size_t kControlCount = static_cast<size_t>(Control::mnuHelpAbout) + 1;

enum class ControlKind { kFrame, kCheckBox, kLabel, kButton, kFileList, kMenu };
enum class Alignment { kLeft, kRight };

// Where an item sits, in twips, relative to its container; a width of 0 sizes a label to its
// text. Menus have no place.
struct ControlLayout {
  Control id;
  ControlKind kind;
  const char* name;
  const char* caption;
  Control container;  // itself for items of the window and for menus
  int left, top, width, height;
  Alignment alignment;
  const char* tool_tip;
};

inline constexpr char kAppTitle[] = "Marlwick";
inline constexpr int kWindowWidthTwips = 5055;
inline constexpr int kWindowHeightTwips = 4215;

// The window's items in the order of Control.
const std::array<ControlLayout, kControlCount>& MainWindowLayout();

}  // namespace marlwick
