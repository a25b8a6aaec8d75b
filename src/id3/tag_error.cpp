/*
 * Builds the component text that names a tag error's source, and the TagError for a failed layer
 * Status.
 */
#include "id3/tag_error.h"

#include "platform/program_name.h"

namespace marlwick {

std::string TagErrorSource(Env& env, const std::string& component) {
  return ProgramName(env) + component;
}

TagError TagErrorFromStatus(const Status& status, const std::string& source) {
  return TagError(static_cast<int32_t>(status.code()), status.message(), source);
}

}  // namespace marlwick
