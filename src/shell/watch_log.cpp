#include "shell/watch_log.h"

#include "common/date_time.h"
#include "common/text.h"

namespace marlwick {

Status WatchLog::Open(Env& env, std::unique_ptr<WatchLog>* log) {
  log->reset();
  std::unique_ptr<File> file;
  Status opened = env.OpenFile(kWatchLogName, Access::kAppend, Share::kDenyNone,
                               Disposition::kOpenAlways, &file);
  if (!opened.ok()) return opened;
  log->reset(new WatchLog(env, std::move(file)));
  return Status::OK();
}

WatchLog::WatchLog(Env& env, std::unique_ptr<File> file)
    : env_(env), file_(std::move(file)), stream_(this) {}

int WatchLog::overflow(int ch) {
  if (ch == traits_type::eof()) return traits_type::not_eof(ch);
  if (ch != '\n') {
    line_ += static_cast<char>(ch);
    return ch;
  }
  // Nowhere is left to say that the log cannot be written; the watcher goes on regardless.
  file_->Append(Iso8601Text(env_.Now()) + " " + line_ + kCrLf);
  line_.clear();
  return ch;
}

}  // namespace marlwick
