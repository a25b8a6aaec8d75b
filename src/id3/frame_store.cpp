/*
 * Keeps ID3 frame texts grouped by identifier, with order_ listing each identifier once, in the
 * order it was first added. AddTag, RemoveFrame and RemoveTag each change both containers
 * together, so order_ and tags_ always hold the same identifiers.
 */
#include "id3/frame_store.h"

#include <algorithm>

namespace marlwick {

std::optional<std::string> FrameStore::Frame(int32_t position) const {
  if (position < 1 || position > FrameCount()) return std::nullopt;
  return order_[static_cast<size_t>(position - 1)];
}

int32_t FrameStore::TagsInFrame(const std::string& id) const {
  auto it = tags_.find(id);
  return it == tags_.end() ? 0 : static_cast<int32_t>(it->second.size());
}

const std::vector<std::string>& FrameStore::Tags(const std::string& id) const {
  static const std::vector<std::string> kNone;
  auto it = tags_.find(id);
  return it == tags_.end() ? kNone : it->second;
}

void FrameStore::AddTag(const std::string& id, std::string text) {
  auto [it, added] = tags_.try_emplace(id);
  if (added) order_.push_back(id);
  it->second.push_back(std::move(text));
}

bool FrameStore::RemoveFrame(const std::string& id) {
  if (tags_.erase(id) == 0) return false;
  // The find cannot come back empty here, because tags_ and order_ hold the same identifiers.
  order_.erase(std::find(order_.begin(), order_.end(), id));
  return true;
}

bool FrameStore::RemoveTag(const std::string& id, int32_t number) {
  if (number < 1 || number > TagsInFrame(id)) return false;
  std::vector<std::string>& tags = tags_.at(id);
  tags.erase(tags.begin() + (number - 1));
  // Removing a frame's last tag drops the whole frame, so no identifier stays stored with an empty
  // list.
  if (tags.empty()) RemoveFrame(id);
  return true;
}

}  // namespace marlwick
