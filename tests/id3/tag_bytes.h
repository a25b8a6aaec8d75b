#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Builders of tag bytes for fixtures, written out by hand from the ID3 layouts rather than
// through the code under test.
namespace marlwick::id3_test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

inline std::string BigEndian32(uint32_t v) {
  return Bytes({static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
                static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)});
}

inline std::string Synchsafe(uint32_t v) {
  return Bytes({static_cast<int>((v >> 21) & 0x7F), static_cast<int>((v >> 14) & 0x7F),
                static_cast<int>((v >> 7) & 0x7F), static_cast<int>(v & 0x7F)});
}

inline std::string TagHeader(int version, uint32_t size) {
  return "ID3" + Bytes({version, 0, 0}) + Synchsafe(size);
}

inline std::string V3Frame(std::string_view id, std::string_view data) {
  return std::string(id) + BigEndian32(static_cast<uint32_t>(data.size())) + Bytes({0, 0}) +
         std::string(data);
}

inline std::string V4Frame(std::string_view id, std::string_view data) {
  return std::string(id) + Synchsafe(static_cast<uint32_t>(data.size())) + Bytes({0, 0}) +
         std::string(data);
}

inline std::string V2Frame(std::string_view id, std::string_view data) {
  auto n = static_cast<uint32_t>(data.size());
  return std::string(id) +
         Bytes({static_cast<int>(n >> 16), static_cast<int>((n >> 8) & 0xFF),
                static_cast<int>(n & 0xFF)}) +
         std::string(data);
}

// A whole tag: header, frames, then `padding` zero bytes, the size counting all after the
// header.
inline std::string Tag(int version, const std::vector<std::string>& frames, size_t padding = 0) {
  std::string body;
  for (const std::string& frame : frames) body += frame;
  body.append(padding, '\0');
  return TagHeader(version, static_cast<uint32_t>(body.size())) + body;
}

// A text frame's data as taggers write it: encoding byte 00, then the text.
inline std::string Latin1(std::string_view text) {
  return std::string(1, '\0') + std::string(text);
}

// Audio-like bytes: an MPEG frame marker, then a pattern that never spells "ID3".
inline std::string Audio(size_t n) {
  std::string out = "\xFF\xFB";
  for (size_t i = out.size(); i < n; ++i) out += static_cast<char>(i % 251);
  out.resize(n);
  return out;
}

}  // namespace marlwick::id3_test
