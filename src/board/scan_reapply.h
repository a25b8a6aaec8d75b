#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/file_database.h"
#include "board/file_record.h"
#include "board/network_spool.h"

namespace marlwick {

// A record a directory scan added, with its long description.
struct AddedFile {
  FileRecord record;
  std::string description;
};

// What one scan did to a database, in a form that can be done again to the pair as the board
// left it: the records the database scan removed, each held by a 64-bit hash of its bytes
// rather than the 582 bytes, since a scan may remove a whole database (a record the board has
// changed or added since is not one of them), with how many records of those bytes went; or
// the records the directory scan added and whether they are hatched.
struct ScanResult {
  std::unordered_map<uint64_t, int64_t> removed;
  std::vector<AddedFile> added;
  bool hatch = false;
  int32_t validate_hatch = 0;
};

// The hash by which ScanResult::removed holds a record.
uint64_t RemovedRecordHash(const FileRecord& record);

// The spool entries of the records a directory scan added, when they are hatched.
PendingHatch HatchOf(const ScanResult& result);

// Applies a scan's result again to the live pair, for when the board changed it while the
// scan worked (its changes are kept, never overwritten): every live record that is not one
// the scan removed, then the added records whose key the board has not added meanwhile, after them,
// with their descriptions at the new store's end, hatched once they are in place. The records
// kept are the board's as they are; the next run refreshes them. Nothing is repeated that the scan
// did outside the pair (no extraction, no new sequence number). Should the board change the pair
// once more meanwhile, it is left alone and the result says so. `result->added` and
// `result->removed` keep only the records placed and removed.
Status ReapplyScanResult(FileDatabase& database, ScanResult* result);

}  // namespace marlwick
