#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marlwick {

// Appends the `bytes` lowest bytes of `value`, lowest first (little-endian).
inline void PutWord(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Reads little-endian words and byte runs off the front of a text of this program's own
// formats; each read fails, taking nothing, past the text's end.
class ByteReader {
 public:
  explicit ByteReader(std::string_view text) : rest_(text) {}
  bool Word(int bytes, uint64_t* value) {
    if (rest_.size() < static_cast<size_t>(bytes)) return false;
    *value = 0;
    for (int i = 0; i < bytes; ++i) {
      *value |= static_cast<uint64_t>(static_cast<unsigned char>(rest_[i])) << (8 * i);
    }
    rest_.remove_prefix(static_cast<size_t>(bytes));
    return true;
  }
  bool Bytes(size_t n, std::string* out) {
    if (rest_.size() < n) return false;
    out->assign(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace marlwick
