#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_context.h"
#include "platform/env.h"

namespace marlwick {

inline constexpr char kBatchFileName[] = "MARLW.BAT";
// "external" sends every archive through its ARCS.CFG command, none is read in-process.
inline constexpr char kArchivesVariable[] = "MARLWICK_ARCHIVES";
// How long an archiver is given to extract a description file, in whole clock seconds, unless
// the setting MARLWICK_EXTRACT_SECONDS says otherwise.
inline constexpr int kBatchWaitSeconds = 10;
// How long a comment command is waited for, unless MARLWICK_COMMENT_SECONDS says otherwise.
inline constexpr int kCommentWaitSeconds = 600;

// What a batch does: an extraction may be ended, a comment command changes the sysop's
// archive and never is.
enum class BatchKind { kExtraction, kComment };
// The most of an extracted description file that is read; a hostile archive may unpack a
// description file of any size.
inline constexpr size_t kMaxDescriptionFileBytes = 1 << 20;

// An ARCS.CFG entry as a run would use it, for the board check: its signature, the programs
// its extract and comment commands start (as written, "" for no command) and whether the
// system has them, and whether archives of this kind are read in-process instead of extracted.
struct ArchiverUse {
  std::string signature;
  std::string extractor;
  bool extractor_found = false;
  std::string commenter;
  bool commenter_found = false;
  bool read_in_process = false;
};
std::vector<ArchiverUse> ArchiverUses(Env& env, std::string_view config);

// ARCS.CFG of the home directory as a run reads it: shared with the board's programs, at most
// kMaxDescriptionFileBytes of it. Not found when there is none.
Status ReadArchiverConfig(Env& env, const std::string& home_path, std::string* config);

// Finds a new file's description inside the file: an MP3's tags, or the FILE_ID.DIZ or
// DESC.SDI of an archive, read in-process where the archive library can (see
// archive_member_reader.h) and the ARCS.CFG entry names a known archiver, else extracted with
// the board's archiver command from ARCS.CFG through a generated batch file. Keeps the batch it
// started last, so that no two batches race on MARLW.BAT. A preview's run writes no comment into an
// archive.
class ArchiveDescriber {
 public:
  explicit ArchiveDescriber(RunContext& context) : context_(context) {}
  ~ArchiveDescriber() = default;
  ArchiveDescriber(const ArchiveDescriber&) = delete;
  ArchiveDescriber& operator=(const ArchiveDescriber&) = delete;

  // The description of the file at `path`: the MP3 text, the description file's first twelve
  // lines each followed by CR LF, or "". Failures are logged; none reaches the caller.
  // `failed` (when given) tells whether the archive could not be looked into because the
  // batch could not be written or started.
  std::string GetFileDescription(const std::string& path, bool* failed = nullptr);

  // Writes the batch file around the command line and starts it hidden, without waiting,
  // once the batch started before it has ended. False (the failure logged) when it could not
  // be written or started.
  bool RunBatchCommand(const std::string& command_line, const std::string& batch_file,
                       BatchKind kind);

  // Waits for the batch started last. An extraction still running at its limit is ended
  // (at once on a stop signal) and named in the error log. A comment command is never ended:
  // it is waited for, stop signal or not, until MARLWICK_COMMENT_SECONDS after its start;
  // one still running then is named in the error log and left running.
  void WaitForLastBatch();

  // A new run reports each archiver that is not installed again, once, and reads ARCS.CFG
  // again.
  void BeginRun() {
    looked_up_.clear();
    archivers_read_ = false;
  }

 private:
  // Pumps the window until the batch started last has ended, `limit_seconds` have passed
  // since its start or, for an extraction, a stop signal has come; true when it has ended.
  bool WaitForBatch(int limit_seconds);
  // Ends the extraction started last and everything it started, logging it unless a stop
  // signal asked for it, and removes what it leaves: its batch file and what it may have
  // half extracted.
  void EndLastExtraction();
  std::string ReadDescriptionFile(const std::string& path);
  // Logs the program a command line starts when it is not installed, once a run.
  void ReportMissingProgram(const std::string& command_line);

  RunContext& context_;
  std::unique_ptr<RunningBatch> last_batch_;
  BatchKind last_kind_ = BatchKind::kExtraction;
  int64_t last_started_ = 0;  // clock seconds
  std::string last_batch_file_;
  std::string last_archive_;
  std::set<std::string> looked_up_;  // the programs looked up this run
  // ARCS.CFG as the run's first archive found it (none when missing): read once a run, not
  // once an archive.
  bool archivers_read_ = false;
  std::optional<std::string> archivers_;
};

// The description an extracted description file gives: the text before its first Ctrl-Z,
// its first twelve lines (ending at CR or CR LF; a line feed alone stays in its line), each
// followed by CR LF.
std::string DescriptionFileText(std::string_view bytes);
// True when `bytes`, the start of a longer file, hold all DescriptionFileText takes: its end
// mark, or the ends of its lines.
bool HoldsWholeDescription(std::string_view bytes);

// Replaces the placeholders "%1", "%2" and "%3" of a command line in one pass from left to
// right, each value quoted for the command interpreter; a value that holds "%2" is not
// substituted again. An empty value leaves its placeholder as written.
std::string BuildCommandLine(const std::string& command, const std::string& value1,
                             const std::string& value2, const std::string& value3);

}  // namespace marlwick
