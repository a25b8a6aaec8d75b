#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace marlwick {

// FNV-1a over 64 bits: a quick hash of bytes that is the same on every system and in every
// run, so what is made from it (an 8.3 alias, a change stamp) can be compared across runs.
class Fnv1a {
 public:
  void Add(unsigned char byte) {
    hash_ ^= byte;
    hash_ *= 1099511628211ull;
  }
  void AddBytes(std::string_view bytes) {
    for (char c : bytes) Add(static_cast<unsigned char>(c));
  }
  // The word's eight bytes, lowest first.
  void AddWord(uint64_t word) {
    for (int byte = 0; byte < 8; ++byte) Add(static_cast<unsigned char>(word >> (8 * byte)));
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

// A file's change stamp from the facts that move when the file changes; never 0, which
// stands for "cannot tell".
inline uint64_t ChangeStampOf(std::initializer_list<uint64_t> facts) {
  Fnv1a hash;
  for (uint64_t fact : facts) hash.AddWord(fact);
  return hash.value() == 0 ? 1 : hash.value();
}

}  // namespace marlwick
