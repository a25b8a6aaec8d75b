#include "id3/tag_error.h"

#include "platform/path_rules.h"

namespace marlwick {

std::string TagErrorSource(Env& env, const std::string& component) {
  std::string name = env.ExecutablePath();
  size_t slash = LastSeparator(name);
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + component;
}

TagError TagErrorFromStatus(const Status& status, const std::string& source) {
  return TagError(static_cast<int32_t>(status.code()), status.message(), source);
}

}  // namespace marlwick
