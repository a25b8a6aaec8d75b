// Any bytes as the board's text and record files: ARCS.CFG with an archive header, FILES.BBS
// lines, board paths and names, the text helpers the scans feed them to, the removal journal,
// whose entries must read back as they are written, and the requests and answers a watcher
// and a later start exchange, which must read back as they are written too.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/file_record.h"
#include "board/removal_journal_format.h"
#include "common/text.h"
#include "describe/archiver_config.h"
#include "platform/path_rules.h"
#include "shell/handover_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view header = input.substr(0, 20);
  std::string_view rest = input.substr(header.size());

  marlwick::FindArchiver(rest, header);
  marlwick::SignatureMatches(rest.substr(0, 40), header);

  std::vector<std::string> lines;
  marlwick::SplitString(marlwick::kCrLf, marlwick::NormalizeNewLines(rest), lines);
  std::vector<std::string> parts;
  for (const std::string& line : lines) marlwick::SplitString(" ", line, parts, 2, 2);

  int32_t width = size > 0 ? static_cast<int32_t>(data[0] % 100) - 10 : 78;
  marlwick::WordWrap(rest, width, size > 1 && (data[1] & 1));
  marlwick::PadString(rest, width, rest.substr(0, 1), rest.substr(0, 12));
  marlwick::TrimNewLines(rest, true);
  std::string find(header.substr(0, 2));
  std::string replacement(header.substr(std::min<size_t>(2, header.size()), 3));
  marlwick::CountOccurrences(rest, find, width);
  marlwick::ReplaceText(rest, find, replacement, width, size > 2 && (data[2] & 1));

  std::string name(rest.substr(0, 255));
  marlwick::IsShortName(name);
  marlwick::ShortNameAlias(name, size % 4);
  marlwick::WildcardMatch(header, name);

  marlwick::JournalContent journal = marlwick::DecodeJournal(input);
  for (const marlwick::JournalRemoval& removal : journal.removals) {
    std::string again = marlwick::kJournalHeader + marlwick::EncodeRemoval(removal);
    marlwick::JournalContent reread = marlwick::DecodeJournal(again);
    if (reread.removals.size() != 1 || reread.removals[0].description != removal.description ||
        reread.removals[0].record.bytes() != removal.record.bytes()) {
      __builtin_trap();
    }
  }
  marlwick::OutstandingRemovals(journal);

  if (auto request = marlwick::DecodeHandoverRequest(input)) {
    if (marlwick::EncodeHandoverRequest(*request) != input) __builtin_trap();
  }
  if (auto answer = marlwick::DecodeHandoverAnswer(input)) {
    if (marlwick::EncodeHandoverAnswer(*answer) != input) __builtin_trap();
  }

  marlwick::FileRecord record = marlwick::FileRecord::FromBytes(rest);
  for (const marlwick::FieldSpec& field : marlwick::FileRecordLayout::kFields) {
    if (field.kind == marlwick::FieldKind::kText) {
      record.SetText(field, record.Text(field));
    } else if (field.kind != marlwick::FieldKind::kBytes) {
      record.SetInt(field, record.Int(field));
    }
  }
  return 0;
}
