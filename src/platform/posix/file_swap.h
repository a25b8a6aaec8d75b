#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace marlwick::posix {

// One file of a swap: the POSIX paths `from` and `to`, with the board paths `source` and
// `target` for the error texts.
struct NativeReplacement {
  std::string from;
  std::string to;
  std::string source;
  std::string target;
  uint64_t expected_stamp = 0;  // see FileReplacement
};

// The steps of a swap, in their order, each done for every file before the next begins.
enum class SwapStep {
  kStage,           // the new content is written beside the target under a hidden name
  kFlushStaged,     // and flushed to disk
  kLockLive,        // the live target is locked exclusively, without waiting
  kKeepOld,         // the old content gets a hidden second name, to restore it from
  kRename,          // the staged copy is renamed over the target
  kRestore,         // after a failed rename: an old target is put back
  kFlushDirectory,  // once per directory, after the last rename
  kRemoveSource,
};

// Called before each step with the POSIX path it is about; a result other than 0 fails the
// step with that error number, as if the system had refused it. Lets tests fail or race
// every step; a swap without one runs the steps plainly.
using SwapProbe = std::function<int(SwapStep step, const std::string& native)>;

// Puts each `from` in place of its `to`, all or none. Every staged copy is complete, flushed
// and locked, and every live target locked, before the first rename; a target that another
// program holds fails the swap with a sharing violation before anything is renamed. The
// renames then follow each other with nothing in between; a rename that fails puts the
// targets renamed before it back from their second names. A swap killed between two renames
// leaves the earlier targets new and the later ones old. The sources are removed last.
Status ReplaceNativeFiles(const std::vector<NativeReplacement>& replacements,
                          const SwapProbe& probe = nullptr);

// Removes the staged copies and second names that killed swaps left in `directory`, told by
// their names; one that a running swap still holds locked stays.
void RemoveSwapLeftovers(const std::string& directory);

}  // namespace marlwick::posix
