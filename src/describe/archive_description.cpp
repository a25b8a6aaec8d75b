#include "describe/archive_description.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/board_paths.h"
#include "common/date_time.h"
#include "common/file_helpers.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/trap.h"
#include "describe/archive_member_reader.h"
#include "describe/archive_names.h"
#include "describe/archiver_config.h"
#include "describe/mp3_description.h"
#include "platform/command_line.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

constexpr size_t kHeaderBytes = 20;
constexpr int kMaxDescriptionLines = 12;
constexpr char kCtrlZ = '\x1A';

// Whole seconds of the local clock, for counting the second boundaries a wait has passed.
int64_t ClockSeconds(const LocalTime& t) {
  return static_cast<int64_t>(DayNumber(t.month, t.day, t.year)) * 86400 + t.hour * 3600 +
         t.minute * 60 + t.second;
}

// The first bytes of a file, or of an archive in a database directory (through links: sysops
// link files into several areas).
Status ReadFileStart(Env& env, const std::string& path, size_t limit, bool through_links,
                     std::string* bytes) {
  bytes->clear();
  std::unique_ptr<File> file;
  Status s = through_links ? env.OpenFileThroughLinks(path, Access::kRead, Share::kDenyNone,
                                                      Disposition::kOpenExisting, &file)
                           : env.OpenFile(path, Access::kRead, Share::kDenyNone,
                                          Disposition::kOpenExisting, &file);
  // No more than the file holds: ARCS.CFG is read for every archive, and a buffer of the
  // whole limit would be cleared each time.
  uint64_t size = 0;
  if (s.ok()) s = file->Size(&size);
  if (s.ok()) s = file->ReadAt(0, static_cast<size_t>(std::min<uint64_t>(size, limit)), bytes);
  return s;
}

// The path handed to the archiver: the file's own path on this system, quoted.
std::string InterpreterPath(Env& env, const std::string& path) {
  std::string native;
  ThrowIfFailed(env.NativePath(path, &native));
  return native;
}

// A number of seconds a setting gives, or `fallback` when it is unset or not a positive
// number of at most a day.
int SecondsSetting(const char* name, int fallback) {
  return PositiveNumberSetting(name, fallback, 86400);
}

int ExtractSeconds() { return SecondsSetting("MARLWICK_EXTRACT_SECONDS", kBatchWaitSeconds); }

// The extracted description files a batch may leave in the work directory.
void RemoveExtractedFiles(Env& env, const std::string& work) {
  DeleteFileIfExists(env, BoardFilePath(work, "FILE_ID.DIZ"));
  DeleteFileIfExists(env, BoardFilePath(work, "DESC.SDI"));
}

std::string FirstWord(const std::string& command) { return command.substr(0, command.find(' ')); }

// The archivers whose extraction the library does as well: a command that starts another
// program (a sysop's wrapper, a batch file) always runs as configured.
constexpr const char* kKnownArchivers[] = {"UNZIP", "7Z",  "7ZA",        "UNRAR",
                                           "LHA",   "ARJ", "CABEXTRACT", "BSDTAR"};

// True when the description file may be read in-process instead of by `extract_command`: a
// known archiver, and MARLWICK_ARCHIVES is not "external".
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The program a command line starts, as its name: upper case, without its directory and
// without ".EXE" ("/usr/bin/unzip" and "UNZIP.EXE" are both "UNZIP").
std::string ProgramOf(const std::string& command) {
  std::string program = UpperCase(FirstWord(command));
  if (size_t cut = LastSeparator(program); cut != std::string::npos) program.erase(0, cut + 1);
  if (EndsWith(program, ".EXE")) program.resize(program.size() - 4);
  return program;
}

bool MayReadInProcess(const std::string& extract_command) {
  const char* setting = std::getenv(kArchivesVariable);
  if (!ArchivesReadInProcess() || (setting != nullptr && UpperCase(setting) == "EXTERNAL")) {
    return false;
  }
  std::string program = ProgramOf(extract_command);
  for (const char* known : kKnownArchivers) {
    if (program == known) return true;
  }
  return false;
}

// How the extract command picks the description file among the members: unzip with -C and 7z
// with -ssc- match names without regard to case, every other archiver in their own case.
MemberMatching MatchingOf(const std::string& extract_command) {
  MemberMatching matching;
  std::string program = ProgramOf(extract_command);
  std::vector<std::string> words;
  SplitString(" ", extract_command, words);
  for (const std::string& word : words) {
    bool option = word.size() > 1 && word[0] == '-' && word[1] != '-';
    if (program == "UNZIP" && option && word.find('C') != std::string::npos) {
      matching.case_blind = true;
    }
    if ((program == "7Z" || program == "7ZA") && UpperCase(word) == "-SSC-") {
      matching.case_blind = true;
    }
  }
  return matching;
}

// The description file `target` read from the archive in-process: its text, "" when the
// archive holds no such member, nullopt when the configured command must answer.
std::optional<std::string> ReadInProcess(File& archive, const std::string& target,
                                         const MemberMatching& matching) {
  std::string bytes;
  switch (ReadArchiveMember(archive, target, matching, &bytes)) {
    case MemberReading::kRead:
      return DescriptionFileText(bytes);
    case MemberReading::kReadInPart:
      // The start of a longer member serves when it holds the whole description already.
      if (HoldsWholeDescription(bytes)) return DescriptionFileText(bytes);
      break;
    case MemberReading::kNotAMember:
      return "";
    case MemberReading::kUseCommand:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::vector<ArchiverUse> ArchiverUses(Env& env, std::string_view config) {
  std::vector<ArchiverUse> uses;
  for (const ArchiverEntry& entry : ArchiverEntries(config)) {
    ArchiverUse use;
    use.signature = entry.Signature;
    use.extractor = FirstWord(entry.ExtractCommand);
    use.extractor_found = !use.extractor.empty() && env.ProgramInstalled(use.extractor);
    use.commenter = FirstWord(entry.CommentCommand);
    use.commenter_found = !use.commenter.empty() && env.ProgramInstalled(use.commenter);
    use.read_in_process = !entry.ExtractCommand.empty() && MayReadInProcess(entry.ExtractCommand);
    uses.push_back(std::move(use));
  }
  return uses;
}

Status ReadArchiverConfig(Env& env, const std::string& home_path, std::string* config) {
  return ReadFileStart(env, BoardFilePath(home_path, kArchiverConfigName), kMaxDescriptionFileBytes,
                       false, config);
}

std::string BuildCommandLine(const std::string& command, const std::string& value1,
                             const std::string& value2, const std::string& value3) {
  const std::string* values[] = {&value1, &value2, &value3};
  std::string out;
  for (size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%' && i + 1 < command.size() && command[i + 1] >= '1' &&
        command[i + 1] <= '3') {
      const std::string& value = *values[command[i + 1] - '1'];
      if (!value.empty()) {
        out += QuoteForInterpreter(value);
        ++i;
        continue;
      }
    }
    out += command[i];
  }
  return out;
}

std::string ArchiveDescriber::GetFileDescription(const std::string& given_path, bool* failed) {
  if (failed != nullptr) *failed = false;
  std::string description;
  TrapAndLog(context_, "GetFileDescription", "modMarlwick", [&] {
    Env& env = context_.env;
    std::string path = Trim(given_path);
    if (path.empty()) return;
    path = GetShortPath(env, path);
    if (UpperCase(path.size() >= 3 ? path.substr(path.size() - 3) : path) == "MP3") {
      description = GetID3Info(context_, path);
      return;
    }
    if (!archivers_read_) {
      // Set first: a file that cannot be read is logged once a run, not once an archive.
      archivers_read_ = true;
      archivers_.reset();
      std::string config;
      Status read = ReadArchiverConfig(env, context_.SysPaths.HomePath, &config);
      if (read.ok()) archivers_ = std::move(config);
      if (!read.not_found()) ThrowIfFailed(read);
    }
    if (!archivers_ || !FileExists(env, path)) return;

    std::string header;
    ThrowIfFailed(ReadFileStart(env, path, kHeaderBytes, true, &header));
    std::optional<ArchiverEntry> archiver = FindArchiver(*archivers_, header);
    if (!archiver) return;

    std::string text;
    if (!archiver->ExtractCommand.empty()) {
      std::string work = Trim(context_.SysPaths.TempPath);
      // One open serves the search for the name and the reading in-process; it is let go
      // before an archiver is started on the archive.
      std::unique_ptr<File> archive = OpenArchiveForSearch(env, path);
      std::string target = archive ? DescriptionFileNameIn(*archive) : "";
      std::string extractor = ProgramOf(archiver->ExtractCommand);
      if (target.empty() && (EndsWith(extractor, ".BAT") || EndsWith(extractor, ".CMD"))) {
        target = "FILE_ID.DIZ";
      }
      std::optional<std::string> read;
      if (archive && !target.empty() && MayReadInProcess(archiver->ExtractCommand)) {
        read = ReadInProcess(*archive, target, MatchingOf(archiver->ExtractCommand));
      }
      archive.reset();
      if (read) {
        text = *read;
      } else if (!target.empty()) {
        // Also what a killed run's batch left.
        RemoveExtractedFiles(env, work);
        if (!RunBatchCommand(BuildCommandLine(archiver->ExtractCommand, InterpreterPath(env, path),
                                              target, InterpreterPath(env, work)),
                             kBatchFileName, BatchKind::kExtraction)) {
          // The archive was not looked into (a full disk, say): its description is unknown,
          // not missing.
          if (failed != nullptr) *failed = true;
          return;
        }
        // A file is read only once the archiver is done with it. One still running at the
        // time limit has had its time: it is ended, with what it may have half written.
        last_archive_ = path;
        std::string target_path = BoardFilePath(work, target);
        if (!WaitForBatch(ExtractSeconds())) {
          EndLastExtraction();
          if (context_.StopSignalled()) return;
        } else if (FileExists(env, target_path)) {
          text = ReadDescriptionFile(target_path);
          DeleteFileIfExists(env, target_path);
        }
      }
    }

    // The comment command writes into the archive, which a preview leaves as it is.
    std::string comment_file = BoardFilePath(context_.SysPaths.TextPath, "ZIPCOMNT.TXT");
    if (context_.preview == nullptr && !archiver->CommentCommand.empty() &&
        FileExists(env, comment_file)) {
      if (RunBatchCommand(BuildCommandLine(archiver->CommentCommand, InterpreterPath(env, path),
                                           InterpreterPath(env, comment_file), ""),
                          kBatchFileName, BatchKind::kComment)) {
        last_archive_ = path;
      }
    }
    description = text;
  });
  return description;
}

std::string ArchiveDescriber::ReadDescriptionFile(const std::string& path) {
  // Not through a link: an archive may carry one to a file that is not its to give.
  std::unique_ptr<File> file;
  ThrowIfFailed(context_.env.OpenFile(path, Access::kRead, Share::kDenyNone,
                                      Disposition::kOpenExisting, &file));
  std::string bytes;
  ThrowIfFailed(file->ReadAt(0, kMaxDescriptionFileBytes, &bytes));
  ThrowIfFailed(file->Close());
  return DescriptionFileText(bytes);
}

bool HoldsWholeDescription(std::string_view bytes) {
  return bytes.find(kCtrlZ) != std::string_view::npos ||
         std::count(bytes.begin(), bytes.end(), '\r') >= kMaxDescriptionLines;
}

std::string DescriptionFileText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  // Lines end at CR or CR LF; a line feed alone stays in its line.
  std::string text;
  int lines = 0;
  size_t start = 0;
  while (start < bytes.size() && lines < kMaxDescriptionLines) {
    size_t cr = bytes.find('\r', start);
    size_t end = cr == std::string_view::npos ? bytes.size() : cr;
    text.append(bytes, start, end - start).append(kCrLf);
    ++lines;
    start = end + 1;
    if (cr != std::string_view::npos && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return text;
}

bool ArchiveDescriber::WaitForBatch(int limit_seconds) {
  for (;;) {
    if (!last_batch_ || !last_batch_->Running()) return true;
    // A stop signal does not wait for an extraction: the caller ends it at once.
    if (last_kind_ == BatchKind::kExtraction && context_.StopSignalled()) return false;
    if (ClockSeconds(context_.env.Now()) - last_started_ > limit_seconds) return false;
    context_.events.DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ArchiveDescriber::WaitForLastBatch() {
  if (!last_batch_) return;
  if (last_kind_ == BatchKind::kExtraction) {
    if (!WaitForBatch(ExtractSeconds())) {
      EndLastExtraction();
    }
  } else if (int limit = SecondsSetting("MARLWICK_COMMENT_SECONDS", kCommentWaitSeconds);
             !WaitForBatch(limit)) {
    // Never ended: it may be writing the sysop's archive. Waited for no longer, so that a hung
    // archiver does not hold the board for ever; its batch removes itself when it ends.
    LogFailure(context_, "RunBatchCommand", "modMarlwick",
               "The comment command for " + last_archive_ + " still runs after " +
                   std::to_string(limit) + " s (MARLWICK_COMMENT_SECONDS); it is left running");
  }
  last_batch_.reset();
}

void ArchiveDescriber::EndLastExtraction() {
  if (!last_batch_) return;
  last_batch_->End();
  last_batch_.reset();
  if (!context_.StopSignalled()) {
    LogFailure(context_, "GetFileDescription", "modMarlwick",
               "The archiver extracting from " + last_archive_ + " still ran after " +
                   std::to_string(ExtractSeconds()) +
                   " s (MARLWICK_EXTRACT_SECONDS) and was ended");
  }
  // Ended before its own DEL line: this run wrote the batch file, and no other copy runs.
  DeleteFileIfExists(context_.env, last_batch_file_);
  RemoveExtractedFiles(context_.env, Trim(context_.SysPaths.TempPath));
}

void ArchiveDescriber::ReportMissingProgram(const std::string& command_line) {
  // The batch's own outcome is that of its closing DEL, so an archiver that is not there
  // would fail unseen, run after run. The batch still runs: the description falls back as
  // for any archiver that gives nothing.
  std::string program = FirstWord(command_line);
  // Asked of the system once a run per program, not for every archive.
  if (!looked_up_.insert(program).second || context_.env.ProgramInstalled(program)) return;
  LogFailure(context_, "RunBatchCommand", "modMarlwick",
             "Archiver not installed: " + program + " (named in ARCS.CFG, not found on PATH)");
}

bool ArchiveDescriber::RunBatchCommand(const std::string& command_line,
                                       const std::string& batch_file, BatchKind kind) {
  bool started = false;
  TrapAndLog(context_, "RunBatchCommand", "modMarlwick", [&] {
    std::string name = Trim(batch_file);
    if (command_line.find_first_of("\r\n") != std::string::npos) {
      throw ProcedureFailure("Command line holds a line break: " + name);
    }
    ReportMissingProgram(command_line);
    WaitForLastBatch();
    // A new file, not the old one written again: a batch a killed run left still running
    // holds the old one and removes only that.
    DeleteFileIfExists(context_.env, name);
    {
      std::unique_ptr<File> file;
      ThrowIfFailed(context_.env.OpenFile(name, Access::kWrite, Share::kDenyNone,
                                          Disposition::kCreateAlways, &file));
      // The batch removes itself under the name this system gives it.
      std::string native;
      ThrowIfFailed(context_.env.NativePath(name, &native));
      ThrowIfFailed(file->WriteAt(0, std::string("@ECHO OFF") + kCrLf + command_line + kCrLf +
                                         "DEL " + native + " > NUL." + kCrLf));
      ThrowIfFailed(file->Close());
    }
    ThrowIfFailed(context_.env.StartBatch(name, &last_batch_));
    last_kind_ = kind;
    last_started_ = ClockSeconds(context_.env.Now());
    last_batch_file_ = name;
    started = true;
  });
  return started;
}

}  // namespace marlwick
