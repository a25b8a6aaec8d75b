/*
 * Renders a BoardCheck two ways: as aligned text tables for a terminal and as one ordered JSON
 * document for scripts. The text form prints a section each for paths, databases, archivers and
 * the board's numbers, then one line per problem and a summary. The JSON form holds the same
 * findings under fixed keys, in insertion order because ordered_json keeps it. Board texts go
 * through display.Show for the terminal and through utf8.Convert for JSON.
 */
#include "shell/board_check_output.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "shell/json_document.h"

namespace marlwick {
namespace {

using json = nlohmann::ordered_json;
using Row = std::vector<std::string>;

// Characters, not bytes, so that UTF-8 text lines up on a terminal.
size_t Width(const std::string& text) {
  size_t width = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), e.g. "é" as C3 A9 counts
  // as one.
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// Rows under a header, each column as wide as its widest cell, two spaces between columns.
void Table(std::ostream& out, const Row& header, const std::vector<Row>& rows) {
  // Columns are sized from the header, so no row may have more cells than the header has.
  std::vector<size_t> widths(header.size(), 0);
  for (size_t i = 0; i < header.size(); ++i) widths[i] = Width(header[i]);
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  auto line = [&](const Row& row) {
    // The line starts with one space and each cell adds another, indenting every row by two.
    std::string text = " ";
    for (size_t i = 0; i < row.size(); ++i) {
      text += " " + row[i];
      // Pads to the column's width plus one; with the next cell's leading space this leaves two
      // spaces, e.g. width 5 and cell "ab" gives four spaces. The last cell is not padded, so
      // lines carry no trailing spaces.
      if (i + 1 < row.size()) text += std::string(widths[i] - Width(row[i]) + 1, ' ');
    }
    out << text << "\n";
  };
  line(header);
  for (const Row& row : rows) line(row);
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

template <typename T>
std::string Number(const std::optional<T>& value) {
  // An empty optional prints as "-", the same mark used for a missing directory.
  return value ? std::to_string(*value) : "-";
}

// A directory of this system, null where a path names none.
json DirectoryOf(const std::string& directory) {
  // Keeps the PathFinding rule that "" names no directory by emitting null rather than an empty
  // string.
  return directory.empty() ? json(nullptr) : json(JsonText(directory));
}

template <typename T>
json Optional(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

std::string BoardCheckText(const BoardCheck& check, const BoardTextDisplay& display) {
  std::ostringstream out;
  out << "SYSPATHS.CFG\n";
  std::vector<Row> rows;
  for (const PathFinding& path : check.paths) {
    // The detail follows the state after a colon, e.g. "not writable: reason".
    std::string state = path.state + (path.detail.empty() ? "" : ": " + path.detail);
    rows.push_back({path.field, display.Show(path.board_path), path.directory, state});
  }
  Table(out, {"Field", "Board path", "Directory", "State"}, rows);

  out << "\nDatabases, in the order a run walks them\n";
  rows.clear();
  for (const DatabaseFinding& db : check.databases) {
    rows.push_back({display.Show(db.name), display.Show(db.group), display.Show(db.board_path),
                    db.directory.empty() ? "-" : db.directory, Number(db.records), YesNo(db.held),
                    YesNo(db.network), YesNo(db.cd_rom), db.action});
  }
  // HomePath is tested first because ListDatabases runs only when it was read, so an empty list
  // there does not mean "none".
  if (!check.home_read) {
    out << "  not read: HomePath has a problem\n";
  } else if (rows.empty()) {
    out << "  none\n";
  } else {
    Table(out,
          {"Name", "Group", "Board path", "Directory", "Records", "Held", "Network", "CD-ROM",
           "A run would"},
          rows);
  }

  out << "\nARCS.CFG\n";
  rows.clear();
  for (const ArchiverUse& use : check.archivers) {
    auto program = [](const std::string& name, bool found) {
      // "-" when no program is configured; a configured one the check could not find is marked
      // "(not installed)".
      return name.empty() ? std::string("-") : name + (found ? "" : " (not installed)");
    };
    rows.push_back({use.signature, program(use.extractor, use.extractor_found),
                    program(use.commenter, use.commenter_found), YesNo(use.read_in_process)});
  }
  if (!check.home_read) {
    out << "  not read: HomePath has a problem\n";
  } else if (!check.archivers_file) {
    // Without ARCS.CFG the check found no archivers, which is not a problem.
    out << "  none: archives are described from FILES.BBS or their names\n";
  } else {
    Table(out, {"Signature", "Extracts with", "Comments with", "Read in-process"}, rows);
  }

  const BoardFacts& facts = check.facts;
  out << "\nBoard\n";
  // Shown only when DataPath could be read; a value that failed to read shows "-" with the file's
  // note.
  if (facts.read) {
    Table(out, {"File", "Value"},
          {{"USERFILE.DAT record 1 (the uploader)", display.Show(facts.uploader)},
           {"NET.1 systemid", facts.system_id.empty() ? "-" : display.Show(facts.system_id)},
           {"DBSEQ.DAT next number",
            Number(facts.next_sequence) + (facts.sequence_file ? "" : " (no DBSEQ.DAT yet)")},
           {"STATKELB.DAT counters at bytes 52 and 56",
            Number(facts.statistics_at52) + ", " + Number(facts.statistics_at56) +
                (facts.statistics_file ? "" : " (no STATKELB.DAT yet: a run makes it)")}});
  } else {
    out << "  not read: DataPath has a problem\n";
  }

  out << "\n";
  for (const std::string& problem : check.problems) {
    out << "problem: " << display.Show(problem) << "\n";
  }
  size_t n = check.problems.size();
  // The summary reads "ready" with no problems, else e.g. "1 problem" or "3 problems".
  out << (n == 0 ? std::string("ready") : std::to_string(n) + (n == 1 ? " problem" : " problems"))
      << "\n";
  return out.str();
}

json BoardCheckDocument(const BoardCheck& check, const std::string& board,
                        const BoardTextUtf8& utf8) {
  json paths = json::array();
  for (const PathFinding& path : check.paths) {
    // State and field are emitted as they are, while texts taken from the board are converted to
    // UTF-8.
    paths.push_back({{"field", path.field},
                     {"board_path", utf8.Convert(path.board_path)},
                     {"directory", DirectoryOf(path.directory)},
                     {"state", path.state},
                     {"detail", utf8.Convert(path.detail)},
                     {"problem", path.problem}});
  }
  json databases = json::array();
  for (const DatabaseFinding& db : check.databases) {
    databases.push_back({{"name", utf8.Convert(db.name)},
                         {"group", utf8.Convert(db.group)},
                         {"board_path", utf8.Convert(db.board_path)},
                         {"directory", DirectoryOf(db.directory)},
                         {"records", Optional(db.records)},
                         {"held", db.held},
                         {"network", db.network},
                         {"cd_rom", db.cd_rom},
                         {"action", utf8.Convert(db.action)},
                         {"problem", db.problem}});
  }
  json archivers = json::array();
  for (const ArchiverUse& use : check.archivers) {
    archivers.push_back({{"signature", utf8.Convert(use.signature)},
                         {"extractor", utf8.Convert(use.extractor)},
                         {"extractor_found", use.extractor_found},
                         {"commenter", utf8.Convert(use.commenter)},
                         {"commenter_found", use.commenter_found},
                         {"read_in_process", use.read_in_process}});
  }
  const BoardFacts& facts = check.facts;
  // Stays null when DataPath could not be read, unlike the individual values, which are null only
  // where their read failed.
  json numbers = json(nullptr);
  if (facts.read) {
    numbers = {{"uploader", utf8.Convert(facts.uploader)},
               {"system_id", utf8.Convert(facts.system_id)},
               {"next_sequence", Optional(facts.next_sequence)},
               {"sequence_file", facts.sequence_file},
               {"statistics_at52", Optional(facts.statistics_at52)},
               {"statistics_at56", Optional(facts.statistics_at56)},
               {"statistics_file", facts.statistics_file}};
  }
  json problems = json::array();
  for (const std::string& problem : check.problems) problems.push_back(utf8.Convert(problem));
  // "configured" carries the walk's result, and "ready" is true exactly when there are no
  // problems, the same test the text summary uses.
  return {
      {"format", kJsonFormat},
      {"board", JsonText(board)},
      {"paths", paths},
      {"home_read", check.home_read},
      {"configured", check.walked},
      {"databases", databases},
      {"archivers_file", check.archivers_file},
      {"archivers", archivers},
      {"board_numbers", numbers},
      {"problems", problems},
      {"ready", check.problems.empty()},
  };
}

}  // namespace marlwick
