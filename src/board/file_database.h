#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "board/live_pair_stamps.h"
#include "board/network_spool.h"
#include "common/run_context.h"
#include "platform/status.h"

namespace marlwick {

// How the board layer fails (this header and its neighbours in board/): every operation that
// can fail returns a Status, either the operating-system layer's failure as it came (operation,
// paths, code and kind) or one of this layer's own with its text. None reports by bool and
// none throws. The readers the board's own programs trap (GetSysPathsCfg, GetUser,
// GetNetEntry, GetSeqNum) keep that shape instead: they log a failure themselves and say so
// through `failed`. A procedure that traps ends on a failed Status with ThrowIfFailed, whose
// ProcedureFailure carries the Status whole.

// The files of one file database: the live record file NAME.DAT and description store
// NAME.BIN in FileDbPath with the network marker NAME.NET, and in TempPath the work copies
// the scans build, the move-back marker NAME.MOV and the network entries of NAME.HAN,
// NAME.HAT and NAME.SPO.
//
// Moving back replaces the live pair together, in one swap of the layer: both live files
// are locked before either is replaced, and the two replacements follow each other at the
// end. NAME.MOV names the live files still to be replaced and is written before the swap; a
// run killed inside the swap leaves it with the work copies it names, and the next probe of
// the database completes the pair before anything else, so a record file never stays paired
// with a store it does not point into.
//
// Network entries: the database's entries still waiting for their spool are in NAME.HAT
// (the spool's name on its first line, then the entries). A move back that hatches writes
// the waiting entries followed by its new ones to NAME.HAN, then names it in NAME.MOV ("HATCH"
// line); once the pair is in place NAME.HAN takes the place of NAME.HAT whole, so the
// entries wait exactly when their records are in the database. Delivering NAME.HAT keeps in
// NAME.SPO where in the spool the entries go, and marks NAME.SPO delivered once the spool is
// flushed, before NAME.HAT goes: a run ended anywhere in between delivers them once.
//
// The formats of NAME.MOV, NAME.HAN, NAME.HAT and NAME.SPO are in marker_formats.h. Each is
// read back only while it is this program's own file holding only what it writes there;
// otherwise the database waits, untouched, until the sysop removes it (Status::untrusted()).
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

  // The probe before a scan works on the database. Completes a move back that an earlier run
  // left unfinished, offers waiting network entries to their spool, then tests the live
  // NAME.DAT and NAME.BIN for a lock. A sharing violation means another program holds one of
  // them (the database is left alone); any other failure is what kept the probe from the
  // file (no permission, a read-only file system).
  Status ProbeForScan();

  // Deletes work copies that an interrupted scan left behind. Fails, keeping them, while an
  // unfinished move back still needs them.
  Status ClearWorkCopies();

  // Makes the live NAME.DAT and NAME.BIN empty files, creating them when missing: both are
  // locked first, and while either cannot be (another program holds it) neither is touched.
  // The record file is emptied first, so that no record ever points into a store that is gone.
  // `records_removed` gets the number of whole records the record file held once it is
  // emptied, and stays -1 while it is not. `keep`, when given, is shown the two files (null
  // where one is missing) once both are held and before either is emptied, to keep what they
  // hold; should it fail, nothing is emptied.
  using KeepBeforeEmptying = std::function<Status(File* records, File* store)>;
  Status Empty(int64_t* records_removed, const KeepBeforeEmptying& keep = {});

  // Called once the work copies are closed. A work copy equal byte for byte to its live file
  // is deleted and the live file left alone, so that changes the board made meanwhile
  // survive; the others replace their live files together (never half written, mode kept).
  // While another program holds either live file nothing is replaced, the work copies are
  // deleted and the result is a sharing violation: the database counts as locked. Any other
  // failure leaves the live pair as it was; should the layer fail to put back a live file it
  // had already replaced, the pair is completed at once or by the next probe. `hatch` joins
  // the waiting network entries once the records are in place, and only then, and they are
  // offered to their spool. When the board changed a live file since `read`
  // (Status::changed()), nothing is replaced.
  Status MoveBack(const PendingHatch& hatch = {}, const LivePairStamps& read = {});

  // True while a move back that has begun waits to be completed (its marker is there): the
  // live files may already be partly the new ones, and the next probe completes them.
  bool MoveBackPending();

  // True while network entries of an earlier run wait in NAME.HAT for their spool.
  bool EntriesWaiting();

  // The live pair's change stamps now. Taken before a scan opens the files, so that any
  // change the scan might not see moves them.
  LivePairStamps ReadLiveStamps();

 private:
  // Completes the swap and the hatch commitment an ended run's NAME.MOV names; OK when no
  // move back is pending any more.
  Status FinishPendingMoveBack();
  Status WriteMoveMarker(const std::string& content);
  // Puts NAME.HAN in place of NAME.HAT.
  Status CommitNewEntries();
  // The spool and the entries NAME.HAT holds ("" and "" when nothing waits), after removing a
  // NAME.HAT whose delivery an ended run completed, and a NAME.SPO without a NAME.HAT. A
  // NAME.HAT or NAME.SPO that is not this program's own file is untrusted.
  Status WaitingEntries(std::string* spool, std::string* entries);
  // Both live files tested for a lock.
  Status ProbeLivePair();
  // Offers NAME.HAT's entries to their spool. A spool that cannot take them is reported once
  // per run; the entries wait for the next try. Fails only when NAME.HAT or NAME.SPO is not
  // this program's own file (Status::untrusted()): the database is then left alone.
  Status DeliverWaitingEntries();
  // DeliverWaitingEntries once the records are in place, naming an untrusted file in the
  // error log.
  void OfferWaitingEntries();
  // Writes waiting entries to `spool`, completing what an ended try wrote, marks them
  // delivered and removes NAME.HAT.
  Status Deliver(const std::string& spool, const std::string& entries);
  // Notes in NAME.SPO that the spool holds the entries.
  Status MarkDelivered();

  RunContext& context_;
  Env& env_;
  std::string name_;
  std::string live_records_;
  std::string live_store_;
  std::string work_records_;
  std::string work_store_;
  std::string network_marker_;
  std::string move_marker_;
  std::string new_hatch_file_;
  std::string hatch_file_;
  std::string spool_offset_file_;
};

}  // namespace marlwick
