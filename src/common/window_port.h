#pragma once

#include <cstdint>
#include <string>

namespace marlwick {

// The six option check boxes of the main window.
enum class OptionBox {
  kUseFilesBbs,
  kImportDiz,
  kUseFilenameDesc,
  kHatchNetwork,
  kDeleteOffline,
  kScanCDROMs
};

// The main window's labels that a run writes. The counters FilesAdded and FilesRemoved are
// labels too: their text is the count.
enum class Label {
  kFilesAdded,
  kFilesRemoved,
  kScanStatus,
  kPctDone,
  kCurrentDB,
  kCurrentDirectory
};

// The hidden file list flbFiles: the ordinary files of one directory, sorted by name.
class FileListPort {
 public:
  virtual ~FileListPort() = default;
  // Points the list at a directory and reads it at once.
  virtual void SetPath(const std::string& directory) = 0;
  virtual std::string Path() const = 0;
  // Reads the current directory again.
  virtual void Refresh() = 0;
  virtual int32_t ListCount() const = 0;
  // The selected entry, -1 when none is.
  virtual int32_t ListIndex() const = 0;
  virtual void SetListIndex(int32_t index) = 0;
  // The stored name of the selected entry, "" when none is selected.
  virtual std::string FileName() const = 0;
  // The 8.3 short name of the selected entry, "" when none is selected.
  virtual std::string ShortFileName() const = 0;
  // The stored name of entry `index`, "" outside the list.
  virtual std::string List(int32_t index) const = 0;
};

// What the scans use of the main window. The window model implements it; quiet runs and
// tests use a headless one.
class WindowPort {
 public:
  virtual ~WindowPort() = default;
  // A check box counts as on when its value is 1.
  virtual bool OptionChecked(OptionBox box) const = 0;
  virtual std::string LabelText(Label label) const = 0;
  virtual void SetLabelText(Label label, const std::string& text) = 0;
  virtual FileListPort& Files() = 0;
  // Lets the window process its pending events once.
  virtual void DoEvents() = 0;
};

}  // namespace marlwick
