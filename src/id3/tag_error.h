#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/env.h"
#include "platform/status.h"

namespace marlwick {

// A failure of a tag class as its caller sees it: a number, a description and the component
// that raised it ("<program>.cMP3ID3v1" or "<program>.cMP3ID3v2").
class TagError : public std::exception {
 public:
  TagError(int32_t number, std::string description, std::string source)
      : number_(number), description_(std::move(description)), source_(std::move(source)) {}

  int32_t Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int32_t number_;
  std::string description_;
  std::string source_;
};

// Numbers the tag classes raise themselves; the rest are the operating system's.
inline constexpr int32_t kInvalidArgument = 5;
inline constexpr int32_t kNotStored = 9;
inline constexpr int32_t kNoTagLoaded = 91;
inline constexpr int32_t kNotAnMp3File = static_cast<int32_t>(0x80041001u);

// The executable's file name without directory and extension, followed by `component`.
std::string TagErrorSource(Env& env, const std::string& component);

TagError TagErrorFromStatus(const Status& status, const std::string& source);

}  // namespace marlwick
