#include "shell/application.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "board/database_config_records.h"
#include "board/removal_journal.h"
#include "board/sys_paths_file.h"
#include "common/board_paths.h"
#include "common/date_time.h"
#include "common/error_log.h"
#include "common/file_helpers.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/ascii_case.h"
#include "platform/path_rules.h"
#include "shell/about_box.h"
#include "shell/board_check.h"
#include "shell/board_check_output.h"
#include "shell/command_line.h"
#include "shell/handover_protocol.h"
#include "shell/json_document.h"
#include "shell/option_switches.h"
#include "shell/preview_directory.h"
#include "shell/removed_records.h"
#include "shell/run_report.h"
#include "shell/watch_log.h"
#include "shell/watch_mode.h"
#include "sync/change_directory.h"
#include "sync/removal_restore.h"

namespace marlwick {
namespace {

// Message box text as standard output shows it: title, a blank line, the text, LF line ends.
void PrintMessage(std::ostream& out, const std::string& title, const std::string& text) {
  out << title << "\n\n" << ReplaceText(text, kCrLf, "\n") << "\n";
  out.flush();
}

// A console program on POSIX says why it stopped, in one line on standard error.
void Say(std::ostream& err, const std::string& line) {
  err << "marlwick: " << line << "\n";
  err.flush();
}

// The board's home directory as the person who started the program knows it.
std::string HomeDirectoryShown() {
  std::error_code error;
  std::filesystem::path home = std::filesystem::current_path(error);
  return error ? std::string(kHomeDirectory) : home.string();
}

// The error log as the person who started the program finds it.
std::string ErrorLogShown() { return std::string(kErrorLogName) + " in " + HomeDirectoryShown(); }

// "/FBBS=yes is read as off; write /FBBS=1 or /FBBS=TRUE", for each option switch whose value
// is read as off though it looks as if it meant on.
std::vector<std::string> OptionValueWarnings(const std::string& command_line) {
  std::vector<const char*> names;
  for (const OptionSwitch& s : kOptionSwitches)
    names.insert(names.end(), {s.short_form, s.long_form});
  names.insert(names.end(), std::begin(kKeepDescriptionSwitches),
               std::end(kKeepDescriptionSwitches));
  std::vector<std::string> warnings;
  for (const char* name : names) {
    std::string value = GetCommandLineParam(command_line, name);
    if (value.empty() || ParamReadsPlainly(value)) continue;
    warnings.push_back(std::string(name) + "=" + value + " is read as off; write " + name +
                       "=1 or " + name + "=TRUE");
  }
  return warnings;
}

// What a quiet run says on standard error wherever it runs: the failure line of a failed run
// and a line for each database that lost every record.
std::string TroubleLines(const RunSummary& summary, bool completed) {
  std::ostringstream lines;
  // A scheduler sees every trouble: any line the run wrote to the error log fails it. A
  // database the board held is a normal event of the run log, not a failure.
  if (RunFailed(summary, completed)) Say(lines, FailureText(summary, completed, ErrorLogShown()));
  // A database that lost every record is told too (cron mails it), though the run did what
  // the board asks.
  for (const std::string& lost : summary.lost_databases) Say(lines, lost);
  return lines.str();
}

bool AnyGiven(const std::string& command_line, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!GetCommandLineParam(command_line, name).empty()) return true;
  }
  return false;
}

// True when any of the switches is given and on.
bool AnyOn(const std::string& command_line, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (ParamToBool(GetCommandLineParam(command_line, name))) return true;
  }
  return false;
}

}  // namespace

Application::Application(Env& env, MainWindowView& view)
    : env_(env), context_(env_, *this), session_(context_), form_(view, session_) {
  view.Attach(form_, *this);
}

Application::~Application() = default;

ExitStatus Application::Start(const StartArguments& arguments, std::ostream& out,
                              std::ostream& err) {
  if (arguments.request == StartArguments::Request::kHelp) {
    Answer(out, UsageText(), MessageIcon::kInformation);
    return ExitStatus::kDone;
  }
  if (arguments.request == StartArguments::Request::kVersion) {
    Answer(out, std::string("marlwick ") + kAppVersion, MessageIcon::kNone);
    return ExitStatus::kDone;
  }
  if (!arguments.mistake.empty()) {
    Say(err, arguments.mistake);
    return ExitStatus::kNoSysPaths;
  }
  std::optional<int64_t> since;
  if (arguments.since) {
    since = LocalSecondsOf(*arguments.since);
    if (!since) {
      Say(err, "--since " + *arguments.since + " is no date: write YYYY-MM-DD or YYYY-MM-DDTHH:MM");
      return ExitStatus::kNoSysPaths;
    }
  }
  journal_request_ = {arguments.request, arguments.database, since};
  check_json_ = arguments.json;
  report_path_ = arguments.report;
  // From here on: the report answers for the failures of start-up too, as the summary does.
  if (report_path_) context_.recorder = &account_;
  if (arguments.directory) {
    if (arguments.directory->empty()) {
      Say(err, "-C needs the board's home directory (the directory of SYSPATHS.CFG)");
      return ExitStatus::kNoSysPaths;
    }
    std::error_code error;
    std::filesystem::current_path(*arguments.directory, error);
    if (error) {
      Say(err, "cannot change to the board's home directory " + *arguments.directory + ": " +
                   error.message());
      return ExitStatus::kNoSysPaths;
    }
  }
  // A watcher started from the desktop or by a scheduled task has no standard error: what it
  // would say there goes to its log in the home directory.
  if (messages_in_boxes_ && arguments.request == StartArguments::Request::kWatch) {
    std::unique_ptr<WatchLog> log;
    if (Status opened = WatchLog::Open(env_, &log); !opened.ok()) {
      ShowMessage(out, "The watcher cannot write its log: " + opened.message(), kAppTitle,
                  MessageIcon::kWarning);
      return ExitStatus::kRunFailed;
    }
    return Main(arguments.command_line, out, log->stream());
  }
  return Main(arguments.command_line, out, err);
}

ExitStatus Application::Main(const std::string& command_line, std::ostream& out,
                             std::ostream& err) {
  // The board's switch reader ignores what it does not know; a typing error should not pass
  // unseen.
  for (const WrittenSwitch& written : WrittenSwitches(command_line)) {
    if (!IsKnownSwitch(written.name)) Say(err, "unknown switch ignored: " + written.text);
  }
  // Said before any window covers the terminal, and again in the window.
  std::string value_warnings;
  for (const std::string& warning : OptionValueWarnings(command_line)) {
    Say(err, warning);
    value_warnings += (value_warnings.empty() ? "" : "; ") + warning;
  }
  context_.AppVersion = kAppVersion;
  context_.RunActive = true;
  context_.QuietMode = false;
  // Read as /Q is read: /N=0 is no preview.
  bool preview = AnyOn(command_line, {kPreviewSwitches[0], kPreviewSwitches[1]});
  // Only another copy holding the lock stops this one, or something other than a lock file
  // in its place; a lock that cannot be made at all (a home directory this user cannot
  // write, say) leaves the program unguarded rather than unable to run, and fails the run.
  // A preview takes no lock: it writes nothing that a running copy could meet, not even the
  // lock file; nor does a start outside a board's home directory, which writes nothing.
  bool listing = journal_request_.request == StartArguments::Request::kListRemoved;
  bool checking = journal_request_.request == StartArguments::Request::kCheck;
  if (preview && journal_request_.request == StartArguments::Request::kRestore) {
    Say(err,
        "--restore changes the board and cannot be previewed; --removed shows what it puts back");
    return ExitStatus::kNoSysPaths;
  }
  Status locked = preview || listing || checking || !SysPathsHere(env_)
                      ? Status::OK()
                      : env_.AcquireInstanceLock(kHomeDirectory, &instance_lock_);
  if (locked.sharing_violation()) {
    // A watcher keeps the board in step already: whoever started this copy is told, also
    // under cron, so that a schedule the watcher replaces is seen.
    if (int64_t process = 0; env_.WatcherOfBoard(kHomeDirectory, &process)) {
      // A quiet run and a restore are handed to the watcher, which carries them out between
      // its own synchronisations; anything else would only stand beside it.
      if (journal_request_.request == StartArguments::Request::kRestore) {
        std::string name = UpperCase(Trim(journal_request_.database));
        if (name.empty() || name.size() > DatabaseRecordLayout::kName.width) {
          Say(err, "--restore " + journal_request_.database + ": no database has that name");
          return ExitStatus::kNoSysPaths;
        }
        return HandOver({HandoverRequest::Kind::kRestore, name, journal_request_.since}, process,
                        out, err);
      }
      bool quiet = AnyOn(command_line, {kQuietSwitches[0], kQuietSwitches[1]});
      if (quiet && journal_request_.request == StartArguments::Request::kRun) {
        return HandOver(
            {HandoverRequest::Kind::kSynchronise, "", std::nullopt, report_path_.has_value()},
            process, out, err);
      }
      std::string needless = "a watcher (marlwick --watch, process " + std::to_string(process) +
                             ") keeps the board in " + HomeDirectoryShown() +
                             " in step; this start is not needed";
      // A window started from the desktop says so in a box, as it would show itself.
      if (messages_in_boxes_ && journal_request_.request == StartArguments::Request::kRun) {
        ShowMessage(out, "A" + needless.substr(1), kAppTitle, MessageIcon::kInformation);
      } else {
        Say(err, needless);
      }
      return ExitStatus::kAlreadyRunning;
    }
    env_.ActivatePrevInstance(kHomeDirectory);
    // Overlapping scheduled runs stay silent; a person at a terminal is told.
    if (watcher_ != nullptr) {
      Say(err, "another copy is running for the board in " + HomeDirectoryShown());
    }
    return ExitStatus::kAlreadyRunning;
  }
  if (locked.untrusted()) {
    Say(err, locked.message() + "; no copy runs for this board until it is removed");
    return ExitStatus::kAlreadyRunning;
  }
  // Root runs nothing of the board's as root: the archivers ARCS.CFG names and every file
  // the run writes are the board owner's.
  if (Status owner = env_.BecomeOwnerOf(kHomeDirectory); !owner.ok()) {
    Say(err, owner.message());
    return ExitStatus::kRunFailed;
  }
  if (!locked.ok()) {
    LogFailure(context_, "Main", "modStartup", locked.message());
  }
  if (AnyGiven(command_line, {kHelpSwitch})) {
    ShowMessage(out, CommandLineHelpText(), kCommandLineHelpTitle, MessageIcon::kInformation);
    return ExitStatus::kDone;
  }
  if (AnyGiven(command_line, {kVersionSwitches[0], kVersionSwitches[1]})) {
    ShowMessage(out, context_.AppVersion, kAppTitle, MessageIcon::kNone);
    return ExitStatus::kDone;
  }
  form_.EnterStartupState();
  session_.progress.Reset();
  if (!LoadSysPaths(context_)) {
    Say(err, "no SYSPATHS.CFG in " + HomeDirectoryShown() +
                 "; start marlwick in the board's home directory or name it with -C DIR");
    return ExitStatus::kNoSysPaths;
  }
  ChangeDirectory(session_, TrimRight(context_.SysPaths.HomePath));
  if (listing) return ListRemoved(out, err);
  if (checking) {
    context_.QuietMode = true;
    ApplySwitches(command_line);
    return Check(out);
  }
  if (journal_request_.request == StartArguments::Request::kRestore) {
    return Restore(journal_request_.database, journal_request_.since, out, err);
  }
  if (journal_request_.request == StartArguments::Request::kWatch) {
    context_.QuietMode = true;
    ApplySwitches(command_line);
    return Watch(err);
  }

  MainWindowView& view = form_.view();
  if (preview || AnyOn(command_line, {kQuietSwitches[0], kQuietSwitches[1]})) {
    context_.QuietMode = true;
  } else if (!view.CanShow()) {
    // Not the silent end of a scheduled start: a cron line that forgot /Q must be seen.
    Say(err,
        "no terminal to show the window in; add /Q for a synchronisation without a window "
        "(for example: marlwick /Q /FBBS)");
    return ExitStatus::kNoTerminal;
  } else {
    view.Show();
  }
  ApplySwitches(command_line);
  DoEvents();

  if (preview) return PreviewRun(out, err);
  if (context_.QuietMode) return QuietRun(err);
  context_.RunActive = false;
  form_.EnterIdleState();
  form_.SetNote(value_warnings);
  view.Show();
  return ExitStatus::kWindowTakesOver;
}

void Application::Answer(std::ostream& out, const std::string& text, MessageIcon icon) {
  if (messages_in_boxes_) {
    form_.view().ShowMessage(TrimTrailingNewLines(text, false), kAppTitle, icon);
    return;
  }
  out << text << (!text.empty() && text.back() == '\n' ? "" : "\n");
  out.flush();
}

void Application::ShowMessage(std::ostream& out, const std::string& text, const std::string& title,
                              MessageIcon icon) {
  if (messages_in_boxes_) {
    form_.view().ShowMessage(text, title, icon);
  } else {
    PrintMessage(out, title, text);
  }
}

ExitStatus Application::QuietRun(std::ostream& err) {
  if (watcher_ != nullptr) watcher_->RunStarted();
  watching_ = watcher_;
  LocalTime started = env_.Now();
  bool completed = false;
  RunSummary summary = driver_.Run(true, &completed);
  watching_ = nullptr;
  if (watcher_ != nullptr) watcher_->RunEnded(summary);
  bool failed = RunFailed(summary, completed);
  err << TroubleLines(summary, completed);
  err.flush();
  // A monitor that reads a report it was promised must not read an old one as this run's.
  bool reported = WriteReport("quiet", started, summary, completed, &err);
  return failed || !reported ? ExitStatus::kRunFailed : ExitStatus::kDone;
}

ExitStatus Application::Watch(std::ostream& err) {
  std::unique_ptr<ChangeWatch> watch;
  if (!instance_lock_) {
    Say(err, "watch mode needs the board's lock file .marlwick.lock in " + HomeDirectoryShown() +
                 "; see " + ErrorLogShown());
    return ExitStatus::kRunFailed;
  }
  if (Status opened = env_.OpenChangeWatch(&watch); !opened.ok()) {
    Say(err, "cannot watch the board: " + opened.message());
    return ExitStatus::kRunFailed;
  }
  if (Status marked = instance_lock_->MarkAsWatcher(); !marked.ok()) {
    Say(err, "a later start cannot be told that a watcher runs: " + marked.message());
  }
  env_.TreatHangUpAsReload();
  // Every run is accounted for: a start that hands its run over may want its report.
  context_.recorder = &account_;
  auto synchronise = [&](const std::string& database) {
    auto started = std::chrono::steady_clock::now();
    LocalTime started_at = env_.Now();
    bool completed = false;
    RunSummary summary = driver_.Run(true, &completed, database);
    std::string line =
        SummaryText(summary, std::chrono::steady_clock::now() - started, ErrorLogShown(),
                    database.empty() ? "marlwick" : "marlwick: " + database) +
        "\n";
    // The summary names the failures; a database that lost every record is told besides.
    err << line;
    for (const std::string& lost : summary.lost_databases) Say(err, lost);
    err.flush();
    // What a quiet run would have said, and its report, for a start that handed its run over.
    last_board_run_ =
        HandoverAnswer{RunStatus(summary, completed), "", TroubleLines(summary, completed), line,
                       database.empty() ? ReportText("watch", started_at, summary, completed) : ""};
    WriteReport("watch", started_at, summary, completed, &err);
    account_.Clear();  // also when the watcher keeps no report of its own
  };
  auto reload = [&] {
    if (!LoadSysPaths(context_)) Say(err, "SYSPATHS.CFG is gone; the board is read as it was");
  };
  // Later starts hand their work over: served between synchronisations, one at a time.
  serving_requests_ = true;
  if (Status waking = watch->WakeForRequests(*instance_lock_); !waking.ok()) {
    Say(err, "later starts cannot hand their work over: " + waking.message());
  }
  auto take_requests = [&](WatchMode& mode) {
    for (;;) {
      std::unique_ptr<CopyRequest> request;
      Status taken = instance_lock_->TakeRequest(kMaxHandoverRequest, &request);
      if (!taken.ok()) {
        Say(err, taken.message());
        continue;
      }
      if (!request) return;
      // A start that only asked to bring a window forward: the watcher has none.
      if (request->bytes().empty()) continue;
      HandoverAnswer answer = Serve(DecodeHandoverRequest(request->bytes()), mode);
      if (Status answered = request->Answer(EncodeHandoverAnswer(answer)); !answered.ok()) {
        Say(err, "the answer to a later start was lost: " + answered.message());
      }
    }
  };
  // The report, when it lies in a database's directory, and the hidden file it is written
  // through there.
  std::string report_native;
  if (report_path_) env_.NativePath(*report_path_, &report_native);
  auto own_file = [&](const std::string& directory, const std::string& name) {
    if (report_native.empty()) return false;
    std::string native;
    if (!env_.NativePath(BoardFilePath(directory, name), &native).ok()) return false;
    return native == report_native ||
           name.rfind(JsonWorkFilePrefix(GetFileNameFromPath(report_native)), 0) == 0;
  };
  WatchMode mode(context_, *watch, err,
                 std::chrono::seconds(
                     PositiveNumberSetting(kSettleSecondsVariable, kDefaultSettleSeconds, 3600)),
                 std::chrono::minutes(
                     PositiveNumberSetting(kRescanMinutesVariable, kDefaultRescanMinutes, 10080)),
                 WatchActions{synchronise, reload, take_requests, own_file});
  // A watcher that can no longer wait has failed, so that a service manager starts it again.
  return mode.Run() ? ExitStatus::kDone : ExitStatus::kRunFailed;
}

HandoverAnswer Application::Serve(const std::optional<HandoverRequest>& request, WatchMode& mode) {
  if (!request) {
    return HandoverAnswer{static_cast<int>(ExitStatus::kNoSysPaths), "",
                          "marlwick: the watcher refused a request it could not read\n", "", ""};
  }
  if (request->kind == HandoverRequest::Kind::kSynchronise) {
    mode.SynchroniseBoard();
    HandoverAnswer answer = last_board_run_;
    if (!request->report) answer.report.clear();
    return answer;
  }
  std::ostringstream out, err;
  ExitStatus status = Restore(request->database, request->since, out, err);
  // What the restore wrote to the logs belongs to no synchronisation's report.
  account_.Clear();
  return HandoverAnswer{static_cast<int>(status), out.str(), err.str(), "", ""};
}

ExitStatus Application::HandOver(const HandoverRequest& request, int64_t watcher_process,
                                 std::ostream& out, std::ostream& err) {
  std::string watcher =
      "the watcher (marlwick --watch, process " + std::to_string(watcher_process) + ")";
  std::string bytes;
  Status asked = env_.AskRunningCopy(kHomeDirectory, EncodeHandoverRequest(request),
                                     kMaxHandoverAnswer, &bytes);
  if (!asked.ok()) {
    // Stopped while waiting: the watcher finishes the run by itself.
    if (env_.StopSignal() != 0) return ExitStatus::kDone;
    Say(err, asked.untrusted()
                 ? "not handed over, " + watcher + " is not believed: " + asked.message()
                 : watcher + " did not take the request: " + asked.message());
    return ExitStatus::kAlreadyRunning;
  }
  std::optional<HandoverAnswer> answer = DecodeHandoverAnswer(bytes);
  if (!answer) {
    Say(err,
        watcher + (bytes.empty() ? " refused the request" : " gave an answer that cannot be read"));
    return ExitStatus::kAlreadyRunning;
  }
  out << answer->output;
  out.flush();
  err << answer->errors;
  // A quiet run's summary is for a terminal; under cron only trouble speaks.
  if (watcher_ != nullptr) err << answer->summary;
  err.flush();
  // The run's report is written here, where the start asked for it, as its own run would.
  if (request.report) {
    if (answer->report.empty()) {
      Say(err, watcher + " sent no report of the run");
      return ExitStatus::kRunFailed;
    }
    if (!SaveReport(answer->report, &err)) return ExitStatus::kRunFailed;
  }
  return static_cast<ExitStatus>(answer->status);
}

ExitStatus Application::Check(std::ostream& out) {
  BoardCheck check = CheckBoard(session_, env_);
  // A desktop start without a console shows it in a box, as it shows its help.
  Answer(out,
         check_json_
             ? JsonDocumentText(BoardCheckDocument(check, HomeDirectoryShown(), BoardTextUtf8()))
             : BoardCheckText(check, BoardTextDisplay()),
         check.problems.empty() ? MessageIcon::kInformation : MessageIcon::kWarning);
  return check.problems.empty() ? ExitStatus::kDone : ExitStatus::kRunFailed;
}

ExitStatus Application::ListRemoved(std::ostream& out, std::ostream& err) {
  JournalContent content;
  std::string path = JournalPath(context_.SysPaths.HomePath);
  if (Status read = ReadJournal(env_, path, &content); !read.ok()) {
    Say(err, JournalFailure(read).message());
    return ExitStatus::kRunFailed;
  }
  std::string wanted = UpperCase(Trim(journal_request_.database));
  std::vector<JournalRemoval> shown =
      KeptRemovals(std::move(content), wanted, journal_request_.since);
  if (shown.empty()) {
    out << "No removed records are kept" << (wanted.empty() ? "" : " for " + wanted) << ".\n";
  } else {
    BoardTextDisplay display;
    for (const std::string& line : RemovedRecordLines(shown, display)) out << line << "\n";
  }
  out.flush();
  return ExitStatus::kDone;
}

ExitStatus Application::Restore(const std::string& database, std::optional<int64_t> since,
                                std::ostream& out, std::ostream& err) {
  std::string name = UpperCase(Trim(database));
  RestoreOutcome outcome;
  Status restored = RestoreRemovedRecords(context_, name, since, &outcome);
  std::string held = outcome.already_held == 0 ? ""
                                               : "; " + std::to_string(outcome.already_held) +
                                                     (outcome.already_held == 1 ? " is" : " are") +
                                                     " in the database already";
  if (restored.ok() || outcome.restored > 0) {
    out << "Restored " << outcome.restored << (outcome.restored == 1 ? " record" : " records")
        << " to " << name << held << ".\n";
    out.flush();
  }
  if (restored.ok() && outcome.restored > 0 && outcome.directory_missing) {
    Say(err, "the directory " + outcome.directory + " of " + name +
                 " is still missing: the next run removes these records again");
  }
  if (restored.ok()) return ExitStatus::kDone;
  // Said where the sysop looks, and kept where the board's failures are.
  LogFailure(context_, "Restore", "modMarlwick", restored.message());
  Say(err, "the restore of " + name + " failed: " + restored.message());
  return ExitStatus::kRunFailed;
}

ExitStatus Application::PreviewRun(std::ostream& out, std::ostream& err) {
  // Everything the run would write lands in the preview's own directory, where the rest of the
  // run reads it; only the run log's and the error log's lines are output of their own.
  std::optional<PreviewDirectory> work;
  if (Status begun = BeginPreview(env_, context_.SysPaths, &work); !begun.ok()) {
    Say(err, begun.message());
    return ExitStatus::kRunFailed;
  }
  BoardTextDisplay display;
  Preview preview{out, err, display};
  context_.preview = &preview;
  auto started = std::chrono::steady_clock::now();
  LocalTime started_at = env_.Now();
  bool completed = false;
  RunSummary summary = driver_.Run(true, &completed);
  env_.End();
  context_.preview = nullptr;
  out << SummaryText(summary, std::chrono::steady_clock::now() - started, "standard error",
                     "preview")
      << "\n";
  out.flush();
  // The report goes where it was asked for, through the real layer once the preview is over.
  bool reported = WriteReport("preview", started_at, summary, completed, &err);
  return !RunFailed(summary, completed) && reported ? ExitStatus::kDone : ExitStatus::kRunFailed;
}

std::string Application::ReportText(const char* mode, const LocalTime& started,
                                    const RunSummary& summary, bool completed) {
  RunReportFacts facts{mode,
                       HomeDirectoryShown(),
                       started,
                       driver_.last_run_ended(),
                       RunStatus(summary, completed),
                       completed,
                       session_.progress.SkippedDatabases()};
  return JsonDocumentText(RunReportDocument(account_, summary, facts, BoardTextUtf8()));
}

bool Application::WriteReport(const char* mode, const LocalTime& started, const RunSummary& summary,
                              bool completed, std::ostream* err) {
  if (!report_path_) return true;
  bool written = SaveReport(ReportText(mode, started, summary, completed), err);
  account_.Clear();
  return written;
}

bool Application::SaveReport(const std::string& document, std::ostream* err) {
  Status written = WriteJsonFile(env_, *report_path_, document);
  if (written.ok()) return true;
  std::string text = "cannot write the run report " + *report_path_ + ": " + written.message();
  if (err != nullptr) {
    Say(*err, text);
  } else {
    text[0] = static_cast<char>(AsciiUpper(static_cast<unsigned char>(text[0])));
    form_.view().ShowMessage(text, kAppTitle, MessageIcon::kWarning);
  }
  return false;
}

ExitStatus Application::RunWindow() {
  while (!closed_ && env_.StopSignal() == 0) {
    form_.view().WaitForEvents();
    TakeActivationRequest();
  }
  return ExitStatus::kDone;
}

int Application::ExitCode(ExitStatus status) {
  if (int signal_number = env_.StopSignal(); signal_number != 0) return 128 + signal_number;
  return static_cast<int>(status);
}

void Application::ApplySwitches(const std::string& command_line) {
  for (const OptionSwitch& s : kOptionSwitches) {
    std::string short_value = GetCommandLineParam(command_line, s.short_form);
    std::string long_value = GetCommandLineParam(command_line, s.long_form);
    if (short_value.empty() && long_value.empty()) continue;
    form_.SetOption(s.box, ParamToBool(short_value) || ParamToBool(long_value));
  }
  context_.options.KeepDescriptions =
      AnyOn(command_line, {kKeepDescriptionSwitches[0], kKeepDescriptionSwitches[1]});
}

void Application::Click(Control control) {
  if (!form_.Usable(control)) return;
  const ControlState& state = form_.State(control);
  if (frmMain::IsOptionBox(control)) {
    form_.SetOption(control, state.value != 1);
    return;
  }
  switch (control) {
    case Control::cmdUpdate: {
      LocalTime started = env_.Now();
      bool completed = false;
      RunSummary summary = driver_.Run(false, &completed);
      // Written as the run ends, not once its end box is closed.
      WriteReport("window", started, summary, completed, nullptr);
      form_.ReportRunEnd(summary, completed, ErrorLogShown());
      break;
    }
    case Control::cmdStop:
      cmdStop_Click();
      break;
    case Control::cmdCancel:
    case Control::mnuFileExit:
      RequestClose();
      break;
    case Control::mnuHelpAbout:
      form_.view().ShowAbout(context_.AppVersion);
      break;
    default:
      break;
  }
}

bool Application::OpenWebLink() { return env_.OpenWebAddress(kWebAddress).ok(); }

void Application::DoEvents() {
  // A later start's knock is looked for as often as the face looks at its input, not between
  // every two files; a quiet run has no window to bring forward.
  bool looked = form_.view().ProcessPendingEvents();
  if (watching_ != nullptr) watching_->Progress(session_.progress);
  if (looked) TakeActivationRequest();
}

void Application::TakeActivationRequest() {
  // A watcher's channel carries later starts' requests, which its wait takes.
  if (serving_requests_) return;
  if (instance_lock_ && instance_lock_->TakeActivationRequest()) form_.view().Activate();
}

void Application::cmdStop_Click() {
  context_.StopRequested = 1;
  form_.AcknowledgeStop();
}

bool Application::Form_QueryUnload() {
  bool allowed = false;
  TrapAndLog(context_, "Form_QueryUnload", "frmMain", [&] {
    allowed = !context_.RunActive;
    DoEvents();
  });
  return allowed;
}

bool Application::Form_Unload() {
  bool allowed = false;
  TrapAndLog(context_, "Form_Unload", "frmMain",
             [&] { allowed = form_.State(Control::cmdCancel).enabled; });
  return allowed;
}

bool Application::RequestClose() {
  if (Form_QueryUnload() && Form_Unload()) {
    closed_ = true;
  } else if (context_.RunActive) {
    form_.CloseRefused();
  }
  return closed_;
}

}  // namespace marlwick
