#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/window_port.h"

namespace marlwick::testing_support {

// A file list that tests fill by hand.
class FakeFileList : public FileListPort {
 public:
  void SetPath(const std::string& directory) override { path_ = directory; }
  std::string Path() const override { return path_; }
  void Refresh() override {}
  int32_t ListCount() const override { return static_cast<int32_t>(names.size()); }
  int32_t ListIndex() const override { return index_; }
  void SetListIndex(int32_t index) override { index_ = index; }
  std::string FileName() const override { return List(index_); }
  std::string ShortFileName() const override { return FileName(); }
  // Any index outside 0 to count-1 gives "", so FileName stays empty from the initial index -1
  // until a test sets one.
  std::string List(int32_t index) const override {
    return index >= 0 && index < ListCount() ? names[static_cast<size_t>(index)] : "";
  }

  std::vector<std::string> names;

 private:
  std::string path_;
  int32_t index_ = -1;
};

// The window as the scans see it, with the main window's default options.
class FakeWindow : public WindowPort {
 public:
  // at throws std::out_of_range for a box missing from options, so a test that erases an entry
  // sees the query fail.
  bool OptionChecked(OptionBox box) const override { return options.at(box); }
  std::string LabelText(Label label) const override {
    auto it = labels.find(label);
    return it == labels.end() ? "" : it->second;
  }
  void SetLabelText(Label label, const std::string& text) override { labels[label] = text; }
  FileListPort& Files() override { return *files; }
  void DoEvents() override { ++events_pumped; }

  std::map<OptionBox, bool> options = {
      {OptionBox::kUseFilesBbs, false},    {OptionBox::kImportDiz, true},
      {OptionBox::kUseFilenameDesc, true}, {OptionBox::kHatchNetwork, true},
      {OptionBox::kDeleteOffline, false},  {OptionBox::kScanCDROMs, false}};
  std::map<Label, std::string> labels;
  FakeFileList default_files;
  FileListPort* files = &default_files;  // a test may put a real listing here
  int events_pumped = 0;
};

}  // namespace marlwick::testing_support
