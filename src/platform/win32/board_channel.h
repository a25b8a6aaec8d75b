#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// The named pipe through which a later start hands its work to the board's watcher. It is
// named after the home directory's volume and file index, so that every path to the directory
// names the same board. One request is one message, answered by one message.
//
// The watcher's end: the pipe's only instance, made with FILE_FLAG_FIRST_PIPE_INSTANCE, so that
// a pipe of that name someone made first fails the opening instead of being served beside, and
// no one can add an instance beside the watcher's. It serves one start at a time; the next
// waits for the instance.
class ChannelServer {
 public:
  virtual ~ChannelServer() = default;
  // From now on a start that connects posts a packet with `key` to the completion port `port`.
  virtual Status AnnounceThrough(HANDLE port, ULONG_PTR key) = 0;
  // As InstanceLock::TakeRequest: the request of a start that has connected, when one has,
  // from a process of this one's user or an administrator.
  virtual Status TakeRequest(size_t limit, std::unique_ptr<CopyRequest>* request) = 0;
};

Status OpenChannelServer(const std::string& home_directory, std::unique_ptr<ChannelServer>* server);

// Env::AskRunningCopy on Windows: believes only a server process of this one's user or an
// administrator, and connects as a client that the server may identify but not impersonate.
Status AskThroughChannel(const std::string& home_directory, std::string_view request, size_t limit,
                         std::string* answer);

// True when a watcher serves the board's channel; `process` is its process id. Waits while the
// watcher serves another start.
bool ChannelServerProcess(const std::string& home_directory, int64_t* process);

}  // namespace marlwick::win32
