/*
 * Turns the handover messages into bytes and back: a later start encodes a HandoverRequest, the
 * watcher decodes it, and the answer goes the other way through the matching pair. Encoders write
 * the fields in the header's order without checking them. Decoders read with a ByteReader and
 * return nullopt for a message that is too long, of another version, of an unknown kind, with a
 * field out of range, cut short or followed by extra bytes.
 */
#include "shell/handover_protocol.h"

#include "board/database_config_records.h"
#include "common/byte_reader.h"

namespace marlwick {
namespace {

// Reads a 4-byte length, then that many bytes into `text`; false when either read fails.
bool TakeText(ByteReader& in, std::string* text) {
  uint64_t length = 0;
  return in.Word(4, &length) && in.Bytes(length, text);
}

void PutText(std::string& out, const std::string& text) {
  PutWord(out, text.size(), 4);
  out += text;
}

}  // namespace

std::string EncodeHandoverRequest(const HandoverRequest& request) {
  std::string out;
  out += static_cast<char>(kHandoverVersion);
  out += static_cast<char>(request.kind);
  if (request.kind == HandoverRequest::Kind::kSynchronise) {
    out += static_cast<char>(request.report ? 1 : 0);
  } else {
    // One length byte; the decoder accepts only 1 up to the layout's name width.
    out += static_cast<char>(request.database.size());
    out += request.database;
    out += static_cast<char>(request.since ? 1 : 0);
    if (request.since) PutWord(out, static_cast<uint64_t>(*request.since), 8);
  }
  return out;
}

std::optional<HandoverRequest> DecodeHandoverRequest(std::string_view bytes) {
  uint64_t version = 0, kind = 0;
  ByteReader in(bytes);
  // The size is checked first, so a request over 64 bytes is refused before any field is read.
  if (bytes.size() > kMaxHandoverRequest || !in.Word(1, &version) || version != kHandoverVersion ||
      !in.Word(1, &kind)) {
    return std::nullopt;
  }
  HandoverRequest request;
  if (kind == static_cast<uint8_t>(HandoverRequest::Kind::kSynchronise)) {
    request.kind = HandoverRequest::Kind::kSynchronise;
    uint64_t report = 0;
    if (!in.Word(1, &report) || report > 1) return std::nullopt;
    request.report = report == 1;
  } else if (kind == static_cast<uint8_t>(HandoverRequest::Kind::kRestore)) {
    request.kind = HandoverRequest::Kind::kRestore;
    uint64_t length = 0, has_since = 0, since = 0;
    if (!in.Word(1, &length) || length < 1 || length > DatabaseRecordLayout::kName.width ||
        !in.Bytes(length, &request.database) || !in.Word(1, &has_since) || has_since > 1) {
      return std::nullopt;
    }
    if (has_since == 1) {
      if (!in.Word(8, &since)) return std::nullopt;
      // The eight bytes are cast back to signed, so a negative time such as -1, encoded through
      // uint64_t, comes back as -1.
      request.since = static_cast<int64_t>(since);
    }
  } else {
    return std::nullopt;
  }
  if (!in.AtEnd()) return std::nullopt;
  return request;
}

std::string EncodeHandoverAnswer(const HandoverAnswer& answer) {
  std::string out;
  out += static_cast<char>(kHandoverVersion);
  // Only the low byte of the status travels: 300 arrives as 44, and a decoded status is always 0
  // to 255.
  out += static_cast<char>(answer.status & 0xFF);
  PutText(out, answer.output);
  PutText(out, answer.errors);
  PutText(out, answer.summary);
  PutText(out, answer.report);
  return out;
}

std::optional<HandoverAnswer> DecodeHandoverAnswer(std::string_view bytes) {
  uint64_t version = 0, status = 0;
  HandoverAnswer answer;
  ByteReader in(bytes);
  if (bytes.size() > kMaxHandoverAnswer || !in.Word(1, &version) || version != kHandoverVersion ||
      !in.Word(1, &status) || !TakeText(in, &answer.output) || !TakeText(in, &answer.errors) ||
      !TakeText(in, &answer.summary) || !TakeText(in, &answer.report) || !in.AtEnd()) {
    return std::nullopt;
  }
  answer.status = static_cast<int>(status);
  return answer;
}

}  // namespace marlwick
