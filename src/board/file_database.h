#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/network_spool.h"
#include "common/run_context.h"
#include "platform/status.h"

namespace marlwick {

// The files of one file database: the live record file NAME.DAT and description store
// NAME.BIN in FileDbPath with the network marker NAME.NET, and in TempPath the work copies
// the scans build and the move-back marker NAME.MOV.
//
// Moving back replaces the live pair together, in one swap of the layer: both live files
// are locked before either is replaced, and the two replacements follow each other at the
// end. NAME.MOV names the live files still to be replaced and is written before the swap; a
// run killed inside the swap leaves it with the work copies it names, and the next scan of
// the database completes the pair before anything else, so a record file never stays paired
// with a store it does not point into. The network entries of the database's new files wait
// in NAME.HAT beside it, named by the marker, and go to the spool right after the swap; the
// marker goes right after them, so that an interrupted run's entries are written once.
// The change stamps of a live pair as a scan read it (0 where unknown): the scan's result
// replaces the pair only while it is still so.
struct LivePairStamps {
  uint64_t records = 0;
  uint64_t store = 0;
  // Both stamps move with any write made after they were read.
  bool settled = false;

  bool operator==(const LivePairStamps& other) const {
    return records == other.records && store == other.store;
  }
  // Both files' stamps were read (0 is "cannot tell").
  bool Known() const { return records != 0 && store != 0; }
};

class FileDatabase {
 public:
  // `name` is DatabaseRecord.Name as stored; the files are named by it trimmed and upper-cased.
  FileDatabase(RunContext& context, std::string_view name);

  Env& env() const { return env_; }
  const std::string& name() const { return name_; }
  const std::string& live_records() const { return live_records_; }
  const std::string& live_store() const { return live_store_; }
  const std::string& work_records() const { return work_records_; }
  const std::string& work_store() const { return work_store_; }
  const std::string& network_marker() const { return network_marker_; }
  // A preview's run: the live pair is only read, never created, emptied or replaced.
  bool previewing() const { return context_.preview != nullptr; }

  // The probe before a scan works on the database. Completes a move back that an earlier run
  // left unfinished, then tests the live NAME.DAT for a lock. False means the database must
  // be left alone: another program holds the record file, or a live file that the unfinished
  // move back must replace.
  bool ReadyForScan();

  // Deletes work copies that an interrupted scan left behind. Throws ProcedureFailure when an
  // unfinished move back still needs them.
  void ClearWorkCopies();

  // Makes the live NAME.DAT and NAME.BIN empty files, creating them when missing, record file
  // first so that no record ever points into a store that is gone. Touches nothing and
  // returns false while an unfinished move back cannot be completed; false also when a file
  // could not be emptied. A preview's run touches nothing and returns true.
  bool Empty();

  // Called once the work copies are closed. A work copy equal byte for byte to its live file
  // is deleted and the live file left alone, so that changes the board made meanwhile
  // survive; the others replace their live files together (never half written, mode kept).
  // While another program holds either live file nothing is replaced and the result is a
  // sharing violation: the database counts as locked. A failure leaves the work copies in
  // TempPath and the live pair as it was; should the layer fail to put back a live file it
  // had already replaced, the next scan's probe completes the pair. `hatch` is written to its
  // spool once the records are in place, and only then. When the board changed a live file
  // since `read` (Status::changed()), nothing is replaced. A preview's run deletes the work
  // copies and replaces and hatches nothing: what the move back would do is done.
  Status MoveBack(const PendingHatch& hatch = {}, const LivePairStamps& read = {});

  // The live pair's change stamps now. Taken before a scan opens the files, so that any
  // change the scan might not see moves them.
  LivePairStamps ReadLiveStamps();

 private:
  // True when no move back is pending any more.
  bool FinishPendingMoveBack();
  Status WriteMoveMarker(const std::string& content);
  bool ReadMoveMarker(std::string* content);
  // Writes the waiting network entries of NAME.HAT to `spool` and deletes NAME.HAT. Where
  // they go is first kept in NAME.SPO; `written_at` is where an earlier try was putting
  // them: found there whole, they are not written again, found in part, they are completed.
  // A failure is logged and returns false: the entries, and the marker that names them,
  // wait for the next try.
  bool DeliverHatch(const std::string& spool, std::optional<uint64_t> written_at);
  // The spool offset an ended run kept in NAME.SPO, when it was written whole.
  std::optional<uint64_t> ReadSpoolOffset();

  RunContext& context_;
  Env& env_;
  std::string name_;
  std::string live_records_;
  std::string live_store_;
  std::string work_records_;
  std::string work_store_;
  std::string network_marker_;
  std::string move_marker_;
  std::string hatch_file_;
  std::string spool_offset_file_;
};

}  // namespace marlwick
