#include "shell/handover_protocol.h"

#include "board/database_config_records.h"

namespace marlwick {
namespace {

void PutNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Takes `bytes` bytes as a little-endian number from the front of `rest`.
bool TakeNumber(std::string_view& rest, int bytes, uint64_t* value) {
  if (rest.size() < static_cast<size_t>(bytes)) return false;
  *value = 0;
  for (int i = bytes - 1; i >= 0; --i) *value = (*value << 8) | static_cast<uint8_t>(rest[i]);
  rest.remove_prefix(static_cast<size_t>(bytes));
  return true;
}

bool TakeText(std::string_view& rest, std::string* text) {
  uint64_t length = 0;
  if (!TakeNumber(rest, 4, &length) || length > rest.size()) return false;
  *text = std::string(rest.substr(0, length));
  rest.remove_prefix(length);
  return true;
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size(), 4);
  out += text;
}

}  // namespace

std::string EncodeHandoverRequest(const HandoverRequest& request) {
  std::string out;
  out += static_cast<char>(kHandoverVersion);
  out += static_cast<char>(request.kind);
  if (request.kind == HandoverRequest::Kind::kRestore) {
    out += static_cast<char>(request.database.size());
    out += request.database;
    out += static_cast<char>(request.since ? 1 : 0);
    if (request.since) PutNumber(out, static_cast<uint64_t>(*request.since), 8);
  }
  return out;
}

std::optional<HandoverRequest> DecodeHandoverRequest(std::string_view bytes) {
  uint64_t version = 0, kind = 0;
  if (bytes.size() > kMaxHandoverRequest || !TakeNumber(bytes, 1, &version) ||
      version != kHandoverVersion || !TakeNumber(bytes, 1, &kind)) {
    return std::nullopt;
  }
  HandoverRequest request;
  if (kind == static_cast<uint8_t>(HandoverRequest::Kind::kSynchronise)) {
    request.kind = HandoverRequest::Kind::kSynchronise;
  } else if (kind == static_cast<uint8_t>(HandoverRequest::Kind::kRestore)) {
    request.kind = HandoverRequest::Kind::kRestore;
    uint64_t length = 0, has_since = 0, since = 0;
    if (!TakeNumber(bytes, 1, &length) || length < 1 ||
        length > DatabaseRecordLayout::kName.width || bytes.size() < length) {
      return std::nullopt;
    }
    request.database = std::string(bytes.substr(0, length));
    bytes.remove_prefix(length);
    if (!TakeNumber(bytes, 1, &has_since) || has_since > 1) return std::nullopt;
    if (has_since == 1) {
      if (!TakeNumber(bytes, 8, &since)) return std::nullopt;
      request.since = static_cast<int64_t>(since);
    }
  } else {
    return std::nullopt;
  }
  if (!bytes.empty()) return std::nullopt;
  return request;
}

std::string EncodeHandoverAnswer(const HandoverAnswer& answer) {
  std::string out;
  out += static_cast<char>(kHandoverVersion);
  out += static_cast<char>(answer.status & 0xFF);
  PutText(out, answer.output);
  PutText(out, answer.errors);
  PutText(out, answer.summary);
  return out;
}

std::optional<HandoverAnswer> DecodeHandoverAnswer(std::string_view bytes) {
  uint64_t version = 0, status = 0;
  HandoverAnswer answer;
  if (bytes.size() > kMaxHandoverAnswer || !TakeNumber(bytes, 1, &version) ||
      version != kHandoverVersion || !TakeNumber(bytes, 1, &status) ||
      !TakeText(bytes, &answer.output) || !TakeText(bytes, &answer.errors) ||
      !TakeText(bytes, &answer.summary) || !bytes.empty()) {
    return std::nullopt;
  }
  answer.status = static_cast<int>(status);
  return answer;
}

}  // namespace marlwick
