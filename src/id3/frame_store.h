#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace marlwick {

// The frames of a tag: every distinct identifier in the order of its first appearance, and
// for each its tags (the frame occurrences' texts) numbered from 1.
class FrameStore {
 public:
  int32_t FrameCount() const { return static_cast<int32_t>(order_.size()); }
  // The identifier at a 1-based position; nothing outside 1 to FrameCount.
  std::optional<std::string> Frame(int32_t position) const;
  int32_t TagsInFrame(const std::string& id) const;
  // The texts of a frame's tags in number order; none when the frame is not stored.
  const std::vector<std::string>& Tags(const std::string& id) const;

  void AddTag(const std::string& id, std::string text);
  // False, changing nothing, when the frame is not stored.
  bool RemoveFrame(const std::string& id);
  // Removes one tag; the frame's later tags move down one number. False, changing nothing,
  // when the tag is not stored.
  bool RemoveTag(const std::string& id, int32_t number);

  const std::vector<std::string>& FrameIds() const { return order_; }

 private:
  std::vector<std::string> order_;
  std::unordered_map<std::string, std::vector<std::string>> tags_;
};

}  // namespace marlwick
