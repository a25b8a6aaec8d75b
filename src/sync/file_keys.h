#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "board/database_append.h"
#include "board/file_database.h"

namespace marlwick {

// The keys of a database's records (FileKeyOf), by which a listed file counts as present. Keys fit
// the twelve bytes of the field and are kept twelve bytes each, sorted once when first asked; keys
// inserted after that, and any longer key, go to a small set beside them.
class FileKeys {
 public:
  void Insert(std::string_view key);
  bool Contains(std::string_view key);
  size_t size() const { return compact_.size() + other_.size(); }

 private:
  static constexpr size_t kWidth = 12;
  using Compact = std::array<char, kWidth>;  // the key, then zero bytes

  static Compact Pack(std::string_view key);

  std::vector<Compact> compact_;
  bool sorted_ = false;
  std::unordered_set<std::string> other_;
};

// Inserts the key of every record of the live record file that `append` reads.
Status ReadLiveKeys(DatabaseAppend& append, FileKeys* keys);

// The keys the database scan found in a database it left exactly as it was, with the
// stamps of the pair it read them from: the directory scan takes them instead of reading the
// records again as long as the stamps have not moved.
struct ScannedKeys {
  LivePairStamps stamps;
  FileKeys keys;
};

}  // namespace marlwick
