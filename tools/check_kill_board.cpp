// The kill test's checker: compares a board with the board before the run (START) and the
// board an uninterrupted run left (REFERENCE), and prints one line per finding:
//   FAIL <category> <detail>   a fault
//   NOTE <category> <detail>   worth counting, allowed
//
//   check_kill_board killed START REFERENCE BOARD    after a run was killed
//   check_kill_board next-run START REFERENCE BOARD  after the run that followed the kill
//   check_kill_board reference START REFERENCE       whether the uninterrupted run changed
//                                                    what the test needs changed
// Each argument is a board's root, the directory holding FILEDB and DATA. Exit status 0
// without a FAIL line, 1 with one, 2 when a board cannot be read.
//
// The categories, per database where one applies:
//   partial-record    NAME.DAT does not hold whole records
//   torn-pair         a record points past NAME.BIN or at a description not its file's
//   lost-record       a file kept by the run has no record (after the next run: any file the
//                     uninterrupted run left has none)
//   doubled-record    a file has two records
//   stray-record      a record of a file the database holds neither before nor after the run
//                     (after the next run: one the uninterrupted run removed)
//   statistics-above  a counter counts more files than were added
//   statistics-lost   a counter is short by more than one database's files
//   statistics-short  (NOTE) a counter is short by one database's files
//   spool-lost, spool-doubled, spool-torn
//                     after the next run: fewer or more entries for a file in SPOOL.NET or
//                     VALIDATE.0 than the uninterrupted run wrote, or an entry cut short
//   leftover-file     after the next run: FILEDB or TEMP holds a file the uninterrupted run
//                     did not leave
//   unkept-removal    a record the database held before the run is neither in it nor in the
//                     removal journal
//   swap-pending      (NOTE) the run was killed inside a database's swap: its marker names
//                     live files still to be replaced, and the pair is checked as the next
//                     probe completes it

#include <algorithm>
#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "kill_board_state.h"

namespace {

using marlwick::kill_test::BoardState;
using marlwick::kill_test::DatabaseState;
using marlwick::kill_test::ReadBoardState;
using marlwick::kill_test::StoredFile;

enum class Stage { kKilled, kNextRun };

class Findings {
 public:
  // Counts a finding of a category within one database; Print shows the count and the first.
  void Add(const std::string& kind, const std::string& category, const std::string& where,
           const std::string& example) {
    Finding& finding = findings_[{kind, category, where}];
    if (finding.count++ == 0) finding.example = example;
  }

  int Print() const {
    bool failed = false;
    for (const auto& [id, finding] : findings_) {
      const auto& [kind, category, where] = id;
      std::cout << kind << " " << category << " " << where << ": ";
      if (finding.count == 1) {
        std::cout << (finding.example.empty() ? "1" : finding.example) << "\n";
      } else {
        std::cout << finding.count << " (first " << finding.example << ")\n";
      }
      failed = failed || kind == "FAIL";
    }
    return failed ? 1 : 0;
  }

 private:
  struct Finding {
    int count = 0;
    std::string example;
  };
  std::map<std::tuple<std::string, std::string, std::string>, Finding> findings_;
};

std::map<std::string, int> KeyCounts(const DatabaseState* database) {
  std::map<std::string, int> counts;
  if (database != nullptr) {
    for (const StoredFile& file : database->files) ++counts[file.key];
  }
  return counts;
}

const DatabaseState* Find(const BoardState& board, const std::string& name) {
  auto it = board.databases.find(name);
  return it == board.databases.end() ? nullptr : &it->second;
}

// The descriptions a key may carry: the one it had before the run or the one the run gave it.
std::multimap<std::string, std::string> Descriptions(const DatabaseState* before,
                                                     const DatabaseState* after) {
  std::multimap<std::string, std::string> descriptions;
  for (const DatabaseState* database : {before, after}) {
    if (database == nullptr) continue;
    for (const StoredFile& file : database->files) {
      descriptions.emplace(file.key, file.description);
    }
  }
  return descriptions;
}

bool DescriptionAllowed(const std::multimap<std::string, std::string>& allowed,
                        const StoredFile& file) {
  auto [first, last] = allowed.equal_range(file.key);
  return std::any_of(first, last,
                     [&](const auto& entry) { return entry.second == file.description; });
}

// Whole records, descriptions in their store and their own, no key lost, doubled or unknown.
// After the kill a key may be as before the run or as after it; after the next run the
// records are the uninterrupted run's.
void CheckDatabases(Stage stage, const BoardState& start, const BoardState& reference,
                    const BoardState& board, Findings& findings) {
  for (const auto& [name, reference_database] : reference.databases) {
    const DatabaseState* before = Find(start, name);
    const DatabaseState* database = Find(board, name);
    if (database == nullptr) {
      findings.Add("FAIL", "lost-record", name, "NAME.DAT missing");
      continue;
    }
    if (!database->whole_records) findings.Add("FAIL", "partial-record", name, "");
    if (database->swap_pending) findings.Add("NOTE", "swap-pending", name, "");
    auto allowed = Descriptions(before, &reference_database);
    for (const StoredFile& file : database->files) {
      if (!file.inside_store) {
        findings.Add("FAIL", "torn-pair", name, file.key + " points past NAME.BIN");
      } else if (allowed.count(file.key) != 0 && !DescriptionAllowed(allowed, file)) {
        findings.Add("FAIL", "torn-pair", name, file.key + " has another file's description");
      }
    }
    std::map<std::string, int> before_keys = KeyCounts(before);
    std::map<std::string, int> after_keys = KeyCounts(&reference_database);
    std::map<std::string, int> keys = KeyCounts(database);
    for (const auto& [key, count] : keys) {
      if (count > 1) findings.Add("FAIL", "doubled-record", name, key);
      bool known =
          after_keys.count(key) != 0 || (stage == Stage::kKilled && before_keys.count(key) != 0);
      if (!known) findings.Add("FAIL", "stray-record", name, key);
    }
    for (const auto& [key, count] : after_keys) {
      bool kept = stage == Stage::kNextRun || before_keys.count(key) != 0;
      if (kept && keys.count(key) == 0) findings.Add("FAIL", "lost-record", name, key);
    }
  }
}

// Every record a run removed is kept in the removal journal: none is in neither.
void CheckJournal(const BoardState& start, const BoardState& board, Findings& findings) {
  for (const auto& [name, before] : start.databases) {
    std::map<std::string, int> keys = KeyCounts(Find(board, name));
    for (const StoredFile& file : before.files) {
      if (keys.count(file.key) == 0 && board.journalled.count(name + "/" + file.key) == 0) {
        findings.Add("FAIL", "unkept-removal", name, file.key);
      }
    }
  }
}

// The files each database of `after` gained since `before`.
std::map<std::string, int> Additions(const BoardState& before, const BoardState& after) {
  std::map<std::string, int> additions;
  for (const auto& [name, database] : after.databases) {
    std::map<std::string, int> before_keys = KeyCounts(Find(before, name));
    for (const auto& [key, count] : KeyCounts(&database)) {
      additions[name] += before_keys.count(key) == 0;
    }
  }
  return additions;
}

// Each counter counts the files added so far (after the kill those its records show, after
// the next run the uninterrupted run's), never more, and less only by the files of one
// database: a kill between a database's move back and its count loses that count.
void CheckStatistics(Stage stage, const BoardState& start, const BoardState& reference,
                     const BoardState& board, Findings& findings) {
  std::map<std::string, int> added = Additions(start, stage == Stage::kKilled ? board : reference);
  int total = 0;
  for (const auto& [name, count] : added) total += count;
  for (size_t i = 0; i < board.statistics.size(); ++i) {
    int32_t counted = board.statistics[i] - start.statistics[i];
    int32_t missing = total - counted;
    std::string where = "counter at " + std::to_string(52 + 4 * i);
    std::string detail = std::to_string(counted) + " counted, " + std::to_string(total) + " added";
    bool one_database = std::any_of(added.begin(), added.end(), [missing](const auto& entry) {
      return entry.second == missing;
    });
    if (missing < 0) {
      findings.Add("FAIL", "statistics-above", where, detail);
    } else if (missing > 0) {
      findings.Add(one_database ? "NOTE" : "FAIL",
                   one_database ? "statistics-short" : "statistics-lost", where, detail);
    }
  }
}

void CheckSpools(const BoardState& reference, const BoardState& board, Findings& findings) {
  if (!board.spools_whole) findings.Add("FAIL", "spool-torn", "DATA", "");
  std::set<std::string> entries;
  for (const auto& [entry, count] : reference.spooled) entries.insert(entry);
  for (const auto& [entry, count] : board.spooled) entries.insert(entry);
  for (const std::string& entry : entries) {
    auto count = [&entry](const BoardState& state) {
      auto it = state.spooled.find(entry);
      return it == state.spooled.end() ? 0 : it->second;
    };
    std::string spool = entry.substr(0, entry.find(' '));
    std::string file = entry.substr(entry.find(' ') + 1);
    if (count(board) < count(reference)) findings.Add("FAIL", "spool-lost", spool, file);
    if (count(board) > count(reference)) findings.Add("FAIL", "spool-doubled", spool, file);
  }
}

// Staged copies, work copies and move markers are gone once a run completed.
void CheckLeftovers(const BoardState& reference, const BoardState& board, Findings& findings) {
  for (const std::string& file : board.work_files) {
    if (reference.work_files.count(file) != 0) continue;
    size_t slash = file.find('/');
    findings.Add("FAIL", "leftover-file", file.substr(0, slash), file.substr(slash + 1));
  }
}

// The test needs a run that removes, adds, hatches into both spools and counts.
void CheckReference(const BoardState& start, const BoardState& reference, Findings& findings) {
  CheckDatabases(Stage::kNextRun, start, reference, reference, findings);
  CheckJournal(start, reference, findings);
  int added = 0, removed = 0;
  for (const auto& [name, count] : Additions(start, reference)) added += count;
  for (const auto& [name, database] : start.databases) {
    std::map<std::string, int> after = KeyCounts(Find(reference, name));
    for (const StoredFile& file : database.files) removed += after.count(file.key) == 0;
  }
  if (added == 0) findings.Add("FAIL", "nothing-added", "reference", "");
  if (removed == 0) findings.Add("FAIL", "nothing-removed", "reference", "");
  for (const char* spool : {"SPOOL.NET", "VALIDATE.0"}) {
    bool hatched = std::any_of(reference.spooled.begin(), reference.spooled.end(),
                               [&](const auto& entry) { return entry.first.rfind(spool, 0) == 0; });
    if (!hatched) findings.Add("FAIL", "nothing-hatched", spool, "");
  }
  for (size_t i = 0; i < start.statistics.size(); ++i) {
    if (reference.statistics[i] - start.statistics[i] != added) {
      findings.Add("FAIL", "statistics-not-added", "counter at " + std::to_string(52 + 4 * i),
                   std::to_string(added) + " added");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string stage = argc > 1 ? argv[1] : "";
  bool reference_only = stage == "reference" && argc == 4;
  if (!reference_only && !((stage == "killed" || stage == "next-run") && argc == 5)) {
    std::cerr << "usage: " << argv[0] << " killed|next-run START REFERENCE BOARD\n"
              << "       " << argv[0] << " reference START REFERENCE\n";
    return 2;
  }
  try {
    BoardState start = ReadBoardState(argv[2]);
    BoardState reference = ReadBoardState(argv[3]);
    Findings findings;
    if (reference_only) {
      CheckReference(start, reference, findings);
      return findings.Print();
    }
    BoardState board = ReadBoardState(argv[4]);
    Stage at = stage == "killed" ? Stage::kKilled : Stage::kNextRun;
    CheckDatabases(at, start, reference, board, findings);
    CheckStatistics(at, start, reference, board, findings);
    CheckJournal(start, board, findings);
    if (at == Stage::kNextRun) {
      CheckSpools(reference, board, findings);
      CheckLeftovers(reference, board, findings);
    }
    return findings.Print();
  } catch (const std::exception& failure) {
    std::cerr << "check_kill_board: " << failure.what() << "\n";
    return 2;
  }
}
