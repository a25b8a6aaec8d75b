/*
 * Holds the main window's layout as one table of all 28 items, listed in the order of Control.
 * Each row gives the item's kind, name, caption, container, position and size in twips inside that
 * container, alignment and tool tip. Frames, buttons, the file list and top menus name themselves
 * as container, check boxes and labels name their frame, and a menu entry names its menu. The
 * table is built once, on the first call, and every caller shares it by reference.
 */
#include "shell/main_window_layout.h"

namespace marlwick {

const std::array<ControlLayout, kControlCount>& MainWindowLayout() {
  using C = Control;
  using K = ControlKind;
  // L and R shorten the alignment column; the two counts in Statistics and the percentage are the
  // only right-aligned items.
  constexpr Alignment L = Alignment::kLeft;
  constexpr Alignment R = Alignment::kRight;
  // The six check boxes sit 240 twips apart inside Options, from 240 to 1440, and only they carry
  // tool tips. Update and Stop share one rectangle at 3840, 120, which is why the window shows
  // only one of them. Right edges line up: Status ends at 120 + 4815 = 4935 and the buttons at
  // 3840 + 1095 = 4935, 120 twips inside the 5055-twip window.
  static const std::array<ControlLayout, kControlCount> kLayout = {{
      {C::fraOptions, K::kFrame, "fraOptions", "Options", C::fraOptions, 120, 120, 2775, 1815, L,
       ""},
      {C::UseFilesBbs, K::kCheckBox, "UseFilesBbs", "Use FILES.BBS if Available", C::fraOptions,
       120, 240, 2535, 255, L, "If enabled, Marlwick will use FILES.BBS for file descriptions."},
      {C::ImportDiz, K::kCheckBox, "ImportDiz", "Import File Description", C::fraOptions, 120, 480,
       2535, 255, L,
       "If enabled, Marlwick will try to extract the description from the archive or the mp3 "
       "file."},
      {C::UseFilenameDesc, K::kCheckBox, "UseFilenameDesc", "Use Filename as Description",
       C::fraOptions, 120, 720, 2535, 255, L,
       "If no file description is found for the file being added, the filename itself will be "
       "the description."},
      {C::HatchNetwork, K::kCheckBox, "HatchNetwork", "Hatch Network Files", C::fraOptions, 120,
       960, 2535, 255, L,
       "Files being added to a network database will be hatched out to the network."},
      {C::DeleteOffline, K::kCheckBox, "DeleteOffline", "Delete Missing Offline Files",
       C::fraOptions, 120, 1200, 2535, 255, L,
       "Any offline files that are not found physically will be removed from the database."},
      {C::ScanCDROMs, K::kCheckBox, "ScanCDROMs", "Scan CD-ROMs", C::fraOptions, 120, 1440, 2535,
       255, L,
       "If enabled, databases setup as CD-ROMs will be scanned for files. The CD must be in the "
       "appropriate drive."},
      {C::fraStats, K::kFrame, "fraStats", "Statistics", C::fraStats, 120, 2040, 2775, 855, L, ""},
      {C::lblFilesAdded, K::kLabel, "lblFilesAdded", "Files Added:", C::fraStats, 120, 240, 0, 0, L,
       ""},
      {C::FilesAdded, K::kLabel, "FilesAdded", "", C::fraStats, 1320, 240, 1320, 195, R, ""},
      {C::lblFilesRemoved, K::kLabel, "lblFilesRemoved", "Files Removed:", C::fraStats, 120, 480, 0,
       0, L, ""},
      {C::FilesRemoved, K::kLabel, "FilesRemoved", "", C::fraStats, 1320, 480, 1320, 195, R, ""},
      {C::fraStatus, K::kFrame, "fraStatus", "Status", C::fraStatus, 120, 3000, 4815, 1095, L, ""},
      {C::lblScanStatus, K::kLabel, "lblScanStatus", "Scan Status:", C::fraStatus, 120, 240, 0, 0,
       L, ""},
      {C::ScanStatus, K::kLabel, "ScanStatus", "", C::fraStatus, 1560, 240, 2400, 195, L, ""},
      {C::PctDone, K::kLabel, "PctDone", "", C::fraStatus, 4080, 240, 615, 195, R, ""},
      {C::lblCurrentDb, K::kLabel, "lblCurrentDb", "Active Database:", C::fraStatus, 120, 480, 0, 0,
       L, ""},
      {C::CurrentDB, K::kLabel, "CurrentDB", "", C::fraStatus, 1560, 480, 3120, 195, L, ""},
      {C::lblCurrentDir, K::kLabel, "lblCurrentDir", "Active Directory:", C::fraStatus, 120, 720, 0,
       0, L, ""},
      {C::CurrentDirectory, K::kLabel, "CurrentDirectory", "", C::fraStatus, 1560, 720, 3120, 195,
       L, ""},
      {C::cmdUpdate, K::kButton, "cmdUpdate", "Update", C::cmdUpdate, 3840, 120, 1095, 375, L, ""},
      {C::cmdStop, K::kButton, "cmdStop", "Cancel", C::cmdStop, 3840, 120, 1095, 375, L, ""},
      {C::cmdCancel, K::kButton, "cmdCancel", "Close", C::cmdCancel, 3840, 600, 1095, 375, L, ""},
      {C::flbFiles, K::kFileList, "flbFiles", "", C::flbFiles, 4320, 1080, 615, 480, L, ""},
      {C::mnuFile, K::kMenu, "mnuFile", "&File", C::mnuFile, 0, 0, 0, 0, L, ""},
      {C::mnuFileExit, K::kMenu, "mnuFileExit", "E&xit", C::mnuFile, 0, 0, 0, 0, L, ""},
      {C::mnuHelp, K::kMenu, "mnuHelp", "&Help", C::mnuHelp, 0, 0, 0, 0, L, ""},
      {C::mnuHelpAbout, K::kMenu, "mnuHelpAbout", "&About", C::mnuHelp, 0, 0, 0, 0, L, ""},
  }};
  return kLayout;
}

}  // namespace marlwick
