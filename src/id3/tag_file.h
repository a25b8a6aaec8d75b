#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "id3/tag_error.h"
#include "platform/env.h"

namespace marlwick {

// An MP3 file opened through the operating-system layer for the span of one tag operation.
// Every failure comes back as a TagError carrying the layer's number and text.
class TagFile {
 public:
  // Opens an existing file; other programs may read it but not write it meanwhile.
  TagFile(Env& env, const std::string& path, Access access, std::string source);
  ~TagFile() = default;
  TagFile(const TagFile&) = delete;
  TagFile& operator=(const TagFile&) = delete;

  uint64_t Size();
  // Reads up to n bytes; fewer at the end of the file.
  std::string ReadAt(uint64_t offset, size_t n);
  void WriteAt(uint64_t offset, std::string_view data);
  void Close();

 private:
  void Check(const Status& status) const;

  std::unique_ptr<File> file_;
  std::string source_;
};

}  // namespace marlwick
