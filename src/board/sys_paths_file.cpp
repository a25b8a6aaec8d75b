#include "board/sys_paths_file.h"

#include <array>
#include <memory>

#include "board/record_layout.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"

namespace marlwick {
namespace {

constexpr char kSysPathsName[] = "SYSPATHS.CFG";

constexpr std::array<FieldSpec, 10> kSysPathsFields = {{
    {"HomePath", 0, 40, FieldKind::kText},
    {"Path1", 40, 40, FieldKind::kText},
    {"DataPath", 80, 40, FieldKind::kText},
    {"Path3", 120, 40, FieldKind::kText},
    {"TextPath", 160, 40, FieldKind::kText},
    {"Path5", 200, 40, FieldKind::kText},
    {"TempPath", 240, 40, FieldKind::kText},
    {"FileDbPath", 280, 40, FieldKind::kText},
    {"Path8", 320, 40, FieldKind::kText},
    {"ScratchPath", 360, 40, FieldKind::kText},
}};
static_assert(FieldsTile(kSysPathsFields, kSysPathsRecordSize));

std::array<std::string SysPathsRecord::*, 10> kMembers = {
    &SysPathsRecord::HomePath,   &SysPathsRecord::Path1,      &SysPathsRecord::DataPath,
    &SysPathsRecord::Path3,      &SysPathsRecord::TextPath,   &SysPathsRecord::Path5,
    &SysPathsRecord::TempPath,   &SysPathsRecord::FileDbPath, &SysPathsRecord::Path8,
    &SysPathsRecord::ScratchPath};

// The fields are kept as stored, trailing spaces included: the path rule trims on use.
std::string RawField(std::string_view image, const FieldSpec& field) {
  std::string raw =
      field.offset < image.size() ? std::string(image.substr(field.offset, field.width)) : "";
  raw.resize(field.width, ' ');
  return raw;
}

}  // namespace

SysPathsRecord DecodeSysPaths(std::string_view image) {
  SysPathsRecord record;
  for (size_t i = 0; i < kSysPathsFields.size(); ++i) {
    record.*kMembers[i] = RawField(image, kSysPathsFields[i]);
  }
  return record;
}

std::string EncodeSysPaths(const SysPathsRecord& record) {
  std::string image(kSysPathsRecordSize, ' ');
  for (size_t i = 0; i < kSysPathsFields.size(); ++i) {
    SetTextField(image, kSysPathsFields[i], record.*kMembers[i]);
  }
  return image;
}

SysPathsRecord GetSysPathsCfg(RunContext& context, bool from_current_directory, bool& failed) {
  SysPathsRecord result;
  bool completed = false;
  TrapAndLog(context, "GetSysPathsCfg", "modHOLT", [&] {
    std::string path = from_current_directory
                           ? std::string(kSysPathsName)
                           : BoardFilePath(context.SysPaths.HomePath, kSysPathsName);
    std::unique_ptr<File> file;
    Status opened = context.env.OpenFile(path, Access::kRead, Share::kDenyNone,
                                         Disposition::kOpenExisting, &file);
    ThrowIfFailed(opened);
    std::string image;
    Status read = file->ReadAt(0, kSysPathsRecordSize, &image);
    ThrowIfFailed(read);
    // A short file reads as far as it goes; the rest stays blank.
    result = DecodeSysPaths(image);
    completed = true;
  });
  failed = !completed;
  return result;
}

bool IsBlankSysPath(const std::string& value) {
  return value.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
}

Status CheckRunPaths(const SysPathsRecord& record) {
  std::string empty;
  int count = 0;
  for (size_t i = 0; i < kSysPathsFields.size(); ++i) {
    const std::string& value = record.*kMembers[i];
    bool needed =
        kMembers[i] == &SysPathsRecord::HomePath || kMembers[i] == &SysPathsRecord::DataPath ||
        kMembers[i] == &SysPathsRecord::TempPath || kMembers[i] == &SysPathsRecord::FileDbPath;
    if (!needed || !IsBlankSysPath(value)) continue;
    empty += std::string(empty.empty() ? "" : ", ") + std::string(kSysPathsFields[i].name);
    ++count;
  }
  if (count == 0) return Status::OK();
  return Status::Error(
      0, std::string(kSysPathsName) + " " + empty + (count == 1 ? " is" : " are") + " empty");
}

bool SysPathsHere(Env& env) { return FileExists(env, kSysPathsName); }

bool LoadSysPaths(RunContext& context) {
  if (!SysPathsHere(context.env)) return false;
  bool failed = false;
  context.SysPaths = GetSysPathsCfg(context, true, failed);
  return true;
}

}  // namespace marlwick
