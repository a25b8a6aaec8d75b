/*
 * Each getter returns its cached value once it is set; otherwise it reads the value and caches it
 * only when the read succeeds.
 */
#include "sync/database_upload_values.h"

#include "board/net_entry.h"
#include "board/user_file.h"
#include "common/file_helpers.h"
#include "common/text.h"

namespace marlwick {

const std::string& DatabaseUploadValues::Uploader() {
  if (uploader_) return *uploader_;
  bool failed = false;
  std::string name = Trim(GetUser(context_, 1, failed).Text(UserRecordLayout::kUserName));
  // Returns the empty member without caching, so the next call reads again.
  if (failed) return blank_;
  return uploader_.emplace(std::move(name));
}

const std::string& DatabaseUploadValues::SystemId() {
  if (system_id_) return *system_id_;
  bool failed = false;
  std::string id = GetNetEntry(context_, 1, "systemid", failed);
  if (failed) return blank_;
  return system_id_.emplace(std::move(id));
}

bool DatabaseUploadValues::NetworkMarkerExists() {
  // Caches the first answer, true or false, with no failure path.
  if (!network_marker_exists_) network_marker_exists_ = FileExists(context_.env, network_marker_);
  return *network_marker_exists_;
}

}  // namespace marlwick
