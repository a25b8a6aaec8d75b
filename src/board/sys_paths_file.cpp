/*
 * Reads, writes and checks the 400-byte SYSPATHS.CFG record of ten 40-byte text fields. A layout
 * table and a table of SysPathsRecord member pointers, kept in the same order, let decoding,
 * encoding and the checks loop over the fields by index. GetSysPathsCfg opens and reads the file
 * inside a trap that logs any failure. LoadSysPaths loads the record from the current directory
 * into the context. CheckRunPaths and CheckWorkDirectories vet a loaded record before a run.
 */
#include "board/sys_paths_file.h"

#include <array>
#include <memory>

#include "board/record_layout.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/ascii_case.h"
#include "platform/path_rules.h"

namespace marlwick {
namespace {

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

// Must stay in the order of kSysPathsFields, because index i of each table must name the same
// field; the field name in messages comes from the layout table.
std::array<std::string SysPathsRecord::*, 10> kMembers = {
    &SysPathsRecord::HomePath,   &SysPathsRecord::Path1,      &SysPathsRecord::DataPath,
    &SysPathsRecord::Path3,      &SysPathsRecord::TextPath,   &SysPathsRecord::Path5,
    &SysPathsRecord::TempPath,   &SysPathsRecord::FileDbPath, &SysPathsRecord::Path8,
    &SysPathsRecord::ScratchPath};

// The fields are kept as stored, trailing spaces included: the path rule trims on use.
std::string RawField(std::string_view image, const FieldSpec& field) {
  // A field starting past the image's end gives "". A field crossing the end keeps the bytes that
  // exist, and resize pads it to 40 with spaces. For a 100-byte image, DataPath is bytes 80 to 99
  // plus 20 spaces, and every field from Path3 on is all spaces.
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
  // Starts as all spaces; each SetTextField then fills its own 40-byte slot.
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
    // The bare name is resolved against the working directory. Otherwise BoardFilePath gives ""
    // for a blank HomePath, so the open below fails and the trap logs it.
    std::string path = from_current_directory
                           ? std::string(kSysPathsFileName)
                           : BoardFilePath(context.SysPaths.HomePath, kSysPathsFileName);
    std::unique_ptr<File> file;
    Status opened = context.env.OpenFile(path, Access::kRead, Share::kDenyNone,
                                         Disposition::kOpenExisting, &file);
    ThrowIfFailed(opened);
    std::string image;
    Status read = file->ReadAt(0, kSysPathsRecordSize, &image);
    ThrowIfFailed(read);
    // A short file reads as far as it goes; the rest stays blank.
    result = DecodeSysPaths(image);
    // Set only after every step has passed, so a throw from any step leaves `failed` true and
    // `result` blank.
    completed = true;
  });
  failed = !completed;
  return result;
}

bool IsBlankSysPath(const std::string& value) {
  // The two-character string needs its explicit length, since the literal alone would end at its
  // zero byte. An empty value also finds nothing and counts as blank.
  return value.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
}

bool RunNeedsSysPath(std::string SysPathsRecord::*field) {
  return field == &SysPathsRecord::HomePath || field == &SysPathsRecord::DataPath ||
         field == &SysPathsRecord::TempPath || field == &SysPathsRecord::FileDbPath;
}

Status CheckRunPaths(const SysPathsRecord& record) {
  std::string empty;
  int count = 0;
  for (size_t i = 0; i < kSysPathsFields.size(); ++i) {
    const std::string& value = record.*kMembers[i];
    // Only required fields that are blank are named. If TempPath and FileDbPath are both blank,
    // the message is "SYSPATHS.CFG TempPath, FileDbPath are empty".
    if (!RunNeedsSysPath(kMembers[i]) || !IsBlankSysPath(value)) continue;
    empty += std::string(empty.empty() ? "" : ", ") + std::string(kSysPathsFields[i].name);
    ++count;
  }
  if (count == 0) return Status::OK();
  return Status::Error(
      0, std::string(kSysPathsFileName) + " " + empty + (count == 1 ? " is" : " are") + " empty");
}

Status CheckWorkDirectories(Env& env, const SysPathsRecord& record) {
  // The directory's path on this system, without a last separator; "" when unset.
  auto native_of = [&](const std::string& value) {
    std::string native;
    // A field whose native path cannot be obtained is treated as unset, and every pair it is in is
    // then skipped.
    if (IsBlankSysPath(value) || !env.NativePath(Trim(value), &native).ok()) return std::string();
    while (native.size() > 1 && IsPathSeparator(native.back())) native.pop_back();
    return native;
  };
  struct Pair {
    const char* emptied;  // the field of the directory a run deletes files in
    const std::string& emptied_value;
    const char* kept;
    const std::string& kept_value;
  };
  // The work copies of a database are named as its live files; every file of the scratch
  // directory goes.
  const Pair pairs[] = {
      {"TempPath", record.TempPath, "FileDbPath", record.FileDbPath},
      {"ScratchPath", record.ScratchPath, "HomePath", record.HomePath},
      {"ScratchPath", record.ScratchPath, "DataPath", record.DataPath},
      {"ScratchPath", record.ScratchPath, "TextPath", record.TextPath},
      {"ScratchPath", record.ScratchPath, "FileDbPath", record.FileDbPath},
      {"ScratchPath", record.ScratchPath, "TempPath", record.TempPath},
  };
  // The first clashing pair in the table's order is the one reported.
  for (const Pair& pair : pairs) {
    std::string emptied = native_of(pair.emptied_value);
    // An unset emptied directory is never compared. An unset kept directory gives "", which cannot
    // equal a non-empty path.
    if (!emptied.empty() && EqualIgnoringAsciiCase(emptied, native_of(pair.kept_value))) {
      return Status::Error(0, std::string(kSysPathsFileName) + " " + pair.emptied + " and " +
                                  pair.kept + " are the same directory, " + emptied +
                                  "; a run would delete files there that the board keeps");
    }
  }
  return Status::OK();
}

bool SysPathsHere(Env& env) { return FileExists(env, kSysPathsFileName); }

bool LoadSysPaths(RunContext& context) {
  if (!SysPathsHere(context.env)) return false;
  bool failed = false;
  // A failed read has already been logged by GetSysPathsCfg. LoadSysPaths still returns true, with
  // SysPaths left as the blank record.
  context.SysPaths = GetSysPathsCfg(context, true, failed);
  return true;
}

}  // namespace marlwick
