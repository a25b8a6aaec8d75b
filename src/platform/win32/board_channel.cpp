#include "platform/win32/board_channel.h"

#include <cstdio>

#include "platform/win32/process_user.h"
#include "platform/win32/stop_signals.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"

namespace marlwick::win32 {
namespace {

constexpr char kChannelShown[] = "the board's channel";
constexpr DWORD kPipeBufferBytes = 64 * 1024;
// A request is a few bytes written at once; a start that dawdles is not waited for long, nor
// one that takes no answer.
constexpr DWORD kRequestWaitMs = 2000;
constexpr DWORD kAnswerWaitMs = 10'000;

Status PipeName(const std::string& home_directory, std::string* name) {
  UniqueHandle directory(CreateFileA(home_directory.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!directory.valid()) return LastError("open", home_directory);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(directory.get(), &info)) {
    return LastError("query", home_directory);
  }
  char text[80];
  std::snprintf(text, sizeof text, "\\\\.\\pipe\\marlwick-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  *name = text;
  return Status::OK();
}

// One overlapped read or write on a pipe, waited for here: up to a time, or until a stop
// request. A transfer that is given up is cancelled and waited for, so that its buffer
// outlives it.
class PipeTransfer {
 public:
  PipeTransfer() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

  // ERROR_SUCCESS, ERROR_MORE_DATA (a read that holds part of a message), the system's error,
  // WAIT_TIMEOUT, or ERROR_OPERATION_ABORTED after a stop request.
  DWORD Run(HANDLE pipe, bool write, void* data, DWORD size, DWORD timeout_ms, DWORD* bytes) {
    *bytes = 0;
    if (!event_.valid()) return GetLastError();
    OVERLAPPED overlapped{};
    // The low bit keeps the completion off the port the watcher's pipe belongs to.
    overlapped.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(event_.get()) | 1);
    BOOL began = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                       : ReadFile(pipe, data, size, nullptr, &overlapped);
    DWORD error = began ? ERROR_SUCCESS : GetLastError();
    if (error != ERROR_SUCCESS && error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) {
      return error;
    }
    HANDLE waits[] = {event_.get(), static_cast<HANDLE>(StopRequestEvent())};
    DWORD count = waits[1] != nullptr ? 2 : 1;
    DWORD waited = WaitForMultipleObjects(count, waits, FALSE, timeout_ms);
    if (waited != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &overlapped);
      WaitForSingleObject(event_.get(), INFINITE);
      GetOverlappedResult(pipe, &overlapped, bytes, FALSE);
      return waited == WAIT_TIMEOUT ? WAIT_TIMEOUT : ERROR_OPERATION_ABORTED;
    }
    return GetOverlappedResult(pipe, &overlapped, bytes, FALSE) ? ERROR_SUCCESS : GetLastError();
  }

  // Reads one message (the pipe in message mode) to its end, up to `limit` bytes and one more,
  // so that too much shows: ERROR_SUCCESS, or the first error (ERROR_BROKEN_PIPE when the other
  // end closed without writing).
  DWORD ReadMessage(HANDLE pipe, size_t limit, DWORD timeout_ms, std::string* bytes) {
    bytes->clear();
    char buffer[16 * 1024];
    for (;;) {
      DWORD n = 0;
      DWORD error = Run(pipe, false, buffer, sizeof buffer, timeout_ms, &n);
      bytes->append(buffer, n);
      if (error != ERROR_MORE_DATA) return error;
      if (bytes->size() > limit) return ERROR_SUCCESS;
    }
  }

  DWORD WriteMessage(HANDLE pipe, std::string_view bytes, DWORD timeout_ms) {
    DWORD written = 0;
    DWORD error = Run(pipe, true, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                      timeout_ms, &written);
    return error == ERROR_SUCCESS && written != bytes.size() ? ERROR_WRITE_FAULT : error;
  }

 private:
  UniqueHandle event_;
};

Status TransferError(DWORD error, std::string_view operation) {
  if (error == ERROR_OPERATION_ABORTED) {
    return Status::Error(static_cast<int>(error), "Stopped while waiting for the other copy");
  }
  if (error == WAIT_TIMEOUT) {
    return Status::Error(static_cast<int>(error), "The other copy does not answer in time");
  }
  return WindowsError(error, operation, kChannelShown);
}

class PipeServer : public ChannelServer {
 public:
  // Listens at once: a start that looks for the watcher before it waits finds it.
  PipeServer(UniqueHandle pipe, UniqueHandle connect_event)
      : pipe_(std::move(pipe)), connect_event_(std::move(connect_event)) {
    Listen();
  }
  ~PipeServer() override { StopListening(); }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  Status AnnounceThrough(HANDLE port, ULONG_PTR key) override {
    if (CreateIoCompletionPort(pipe_.get(), port, key, 0) == nullptr) {
      return LastError("watch", kChannelShown);
    }
    port_ = port;
    key_ = key;
    // A wait begun before the pipe belonged to the port is begun again, so that its end is
    // announced there; a start that connected meanwhile is announced at once.
    if (StopListening()) {
      state_ = State::kConnected;
      PostQueuedCompletionStatus(port_, 0, key_, nullptr);
    } else if (state_ != State::kConnected) {
      Listen();
    }
    Status failure = listen_failure_;
    listen_failure_ = Status::OK();
    return failure;
  }

  Status TakeRequest(size_t limit, std::unique_ptr<CopyRequest>* request) override;

  // Sends the answer to the start now connected, and lets it go.
  Status Reply(std::string_view answer) {
    DWORD error = transfer_.WriteMessage(pipe_.get(), answer, kAnswerWaitMs);
    if (error == ERROR_SUCCESS) {
      // The start reads the message to its end and closes; letting it go before would throw
      // away what it has not read yet.
      char byte = 0;
      DWORD n = 0;
      transfer_.Run(pipe_.get(), false, &byte, 1, kAnswerWaitMs, &n);
    }
    EndConnection();
    return error == ERROR_SUCCESS ? Status::OK() : TransferError(error, "write");
  }

  // Lets the start now connected go, and waits for the next.
  void EndConnection() {
    DisconnectNamedPipe(pipe_.get());
    Listen();
  }

 private:
  enum class State { kIdle, kListening, kConnected };

  // Ends a wait for a start; true when a start connected before it ended.
  bool StopListening() {
    if (state_ != State::kListening) return false;
    CancelIoEx(pipe_.get(), &connect_);
    WaitForSingleObject(connect_event_.get(), INFINITE);
    DWORD ignored = 0;
    state_ = State::kIdle;
    return GetOverlappedResult(pipe_.get(), &connect_, &ignored, FALSE) != 0;
  }

  void Listen() {
    state_ = State::kIdle;
    // A start that came and went before the call leaves its end to be let go of first.
    for (int attempt = 0; attempt < 3; ++attempt) {
      connect_ = OVERLAPPED{};
      // No low bit here: the connection is announced on the port.
      connect_.hEvent = connect_event_.get();
      if (!ConnectNamedPipe(pipe_.get(), &connect_)) {
        DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
          state_ = State::kListening;
          return;
        }
        if (error == ERROR_NO_DATA) {
          DisconnectNamedPipe(pipe_.get());
          continue;
        }
        if (error != ERROR_PIPE_CONNECTED) {
          listen_failure_ = WindowsError(error, "listen", kChannelShown);
          return;
        }
      }
      // Connected before the call: the system posts nothing, so this does.
      state_ = State::kConnected;
      if (port_ != nullptr) PostQueuedCompletionStatus(port_, 0, key_, nullptr);
      return;
    }
    listen_failure_ = WindowsError(ERROR_NO_DATA, "listen", kChannelShown);
  }

  UniqueHandle pipe_;
  UniqueHandle connect_event_;
  OVERLAPPED connect_{};
  State state_ = State::kIdle;
  HANDLE port_ = nullptr;
  ULONG_PTR key_ = 0;
  Status listen_failure_;
  PipeTransfer transfer_;
};

class PipeCopyRequest : public CopyRequest {
 public:
  PipeCopyRequest(PipeServer& server, std::string bytes)
      : server_(server), bytes_(std::move(bytes)) {}
  ~PipeCopyRequest() override {
    if (!answered_) server_.EndConnection();
  }
  const std::string& bytes() const override { return bytes_; }
  Status Answer(std::string_view answer) override {
    answered_ = true;
    return server_.Reply(answer);
  }

 private:
  PipeServer& server_;
  std::string bytes_;
  bool answered_ = false;
};

Status PipeServer::TakeRequest(size_t limit, std::unique_ptr<CopyRequest>* request) {
  request->reset();
  if (!listen_failure_.ok()) {
    Status failure = listen_failure_;
    listen_failure_ = Status::OK();
    return failure;
  }
  if (state_ == State::kListening) {
    DWORD ignored = 0;
    if (!GetOverlappedResult(pipe_.get(), &connect_, &ignored, FALSE)) {
      if (GetLastError() == ERROR_IO_INCOMPLETE) return Status::OK();
      EndConnection();  // the start came and went
      return Status::OK();
    }
    state_ = State::kConnected;
  }
  if (state_ != State::kConnected) return Status::OK();
  // The bytes are only read before the client is known; nothing is done with them unless it
  // is believed. A start that only asked who serves the board closes without writing, and
  // may be gone before it could be asked who it is.
  std::string bytes;
  DWORD error = transfer_.ReadMessage(pipe_.get(), limit, kRequestWaitMs, &bytes);
  if (error == ERROR_BROKEN_PIPE && bytes.empty()) {
    *request = std::make_unique<PipeCopyRequest>(*this, "");
    return Status::OK();
  }
  ULONG client = 0;
  std::string who = "a user this program cannot tell";
  if (!GetNamedPipeClientProcessId(pipe_.get(), &client) ||
      !SameUserOrAdministrator(client, &who)) {
    EndConnection();
    return UntrustedError(ERROR_ACCESS_DENIED, "serve", kChannelShown,
                          "A request from process " + std::to_string(client) + " of " + who +
                              ", neither this watcher's user nor an administrator, was refused");
  }
  if (error != ERROR_SUCCESS) {
    EndConnection();
    return TransferError(error, "read");
  }
  *request = std::make_unique<PipeCopyRequest>(*this, std::move(bytes));
  return Status::OK();
}

// Connects to the board's channel, waiting while the watcher serves another start.
Status ConnectToChannel(const std::string& home_directory, UniqueHandle* pipe) {
  std::string name;
  if (Status named = PipeName(home_directory, &name); !named.ok()) return named;
  for (;;) {
    // Identification only: a server that took the name first learns who asks, and can act
    // as no one.
    UniqueHandle handle(CreateFileA(
        name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (handle.valid()) {
      *pipe = std::move(handle);
      return Status::OK();
    }
    DWORD error = GetLastError();
    if (error != ERROR_PIPE_BUSY) return WindowsError(error, "connect", kChannelShown);
    if (ReceivedStopSignal() != 0) return TransferError(ERROR_OPERATION_ABORTED, "connect");
    // A second at a time, so that a stop request is seen.
    if (!WaitNamedPipeA(name.c_str(), 1000) && GetLastError() != ERROR_SEM_TIMEOUT) Sleep(100);
  }
}

}  // namespace

Status OpenChannelServer(const std::string& home_directory,
                         std::unique_ptr<ChannelServer>* server) {
  server->reset();
  std::string name;
  if (Status named = PipeName(home_directory, &name); !named.ok()) return named;
  // Only the people the watcher serves may open the pipe: anyone else could hold its one
  // instance, and the system's default lets everyone open it for reading. An elevated
  // watcher's default would also shut out its own user's starts that are not elevated.
  PSECURITY_DESCRIPTOR descriptor = OwnUserAndAdministratorsOnly();
  if (descriptor == nullptr) return LastError("secure", kChannelShown);
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  UniqueHandle pipe(CreateNamedPipeA(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
      kPipeBufferBytes, kPipeBufferBytes, 0, &security));
  DWORD error = pipe.valid() ? ERROR_SUCCESS : GetLastError();
  LocalFree(descriptor);
  if (!pipe.valid()) {
    if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) {
      return UntrustedError(error, "create", kChannelShown,
                            "Another program already answers on " + name);
    }
    return WindowsError(error, "create", kChannelShown);
  }
  UniqueHandle connect_event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!connect_event.valid()) return LastError("create", kChannelShown);
  *server = std::make_unique<PipeServer>(std::move(pipe), std::move(connect_event));
  return Status::OK();
}

Status AskThroughChannel(const std::string& home_directory, std::string_view request, size_t limit,
                         std::string* answer) {
  answer->clear();
  UniqueHandle pipe;
  if (Status connected = ConnectToChannel(home_directory, &pipe); !connected.ok()) {
    return connected;
  }
  ULONG server = 0;
  std::string who = "a user this program cannot tell";
  if (!GetNamedPipeServerProcessId(pipe.get(), &server)) return LastError("ask", kChannelShown);
  if (!SameUserOrAdministrator(server, &who)) {
    return UntrustedError(ERROR_ACCESS_DENIED, "ask", kChannelShown,
                          "The copy that answers for this board (process " +
                              std::to_string(server) + ") runs as " + who +
                              ", neither this user nor an administrator");
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) {
    return LastError("ask", kChannelShown);
  }
  PipeTransfer transfer;
  if (DWORD error = transfer.WriteMessage(pipe.get(), request, kAnswerWaitMs);
      error != ERROR_SUCCESS) {
    return TransferError(error, "write");
  }
  // The watcher answers after the work it was asked for, however long that takes.
  DWORD error = transfer.ReadMessage(pipe.get(), limit, INFINITE, answer);
  if (error == ERROR_SUCCESS || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
    return Status::OK();
  }
  return TransferError(error, "read");
}

bool ChannelServerProcess(const std::string& home_directory, int64_t* process) {
  UniqueHandle pipe;
  if (!ConnectToChannel(home_directory, &pipe).ok()) return false;
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe.get(), &server)) return false;
  *process = server;
  return true;
}

}  // namespace marlwick::win32
