#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "describe/archive_description.h"
#include "shell/preview_env.h"
#include "sync/run_session.h"

namespace marlwick {

// A field of SYSPATHS.CFG as the check found it.
struct PathFinding {
  std::string field;       // "HomePath"
  std::string board_path;  // as the field holds it, trimmed
  std::string directory;   // the directory it names on this system; "" when it names none
  std::string state;       // "ok", "empty", "missing", "unmapped", "not writable", ...
  std::string detail;      // what the system said, for any state but "ok"
  bool problem = false;
};

// A database of the walk as the check found it.
struct DatabaseFinding {
  std::string name;
  std::string group;
  std::string board_path;
  std::string directory;           // "" when the path names nothing on this system
  std::optional<int64_t> records;  // none without a record file
  bool held = false;               // another program holds its record file or store
  bool network = false;            // NAME.NET is there: new files are hatched
  bool cd_rom = false;
  std::string action;  // what a run would do to it
  bool problem = false;
};

// The board's own numbers a run takes or changes.
struct BoardFacts {
  bool read = false;                     // false when DataPath could not be read
  std::string uploader;                  // USERFILE.DAT record 1's name
  std::string system_id;                 // NET.1's systemid
  std::optional<int32_t> next_sequence;  // DBSEQ.DAT's next number
  bool sequence_file = false;
  std::optional<int32_t> statistics_at52;  // STATKELB.DAT's two counters
  std::optional<int32_t> statistics_at56;
  bool statistics_file = false;
};

// How Marlwick reads a board: its paths, the databases of the walk with what a run would do to
// each, the archivers, the board's numbers, and every problem that would fail a run or lose
// records. Texts taken from the board keep the board's bytes.
struct BoardCheck {
  std::vector<PathFinding> paths;
  bool home_read = false;  // HomePath could be read: the configuration and ARCS.CFG were looked at
  bool walked = false;     // DBGROUP.CFG and DATABASE.CFG were there
  std::vector<DatabaseFinding> databases;
  bool archivers_file = false;  // ARCS.CFG is there
  std::vector<ArchiverUse> archivers;
  BoardFacts facts;
  std::vector<std::string> problems;
};

// Reads the board of `session` as a run with its options would, on the preview's layer: what a
// run would do to each database is what the database scan does in a preview. Changes nothing
// on the board and writes no log; the failures a run would log are problems.
BoardCheck CheckBoard(RunSession& session, PreviewEnv& env);

}  // namespace marlwick
