/*
 * Prepares JSON output for scripts and writes it so that a reader finds either the old file or the
 * whole new one.
 */
#include "shell/json_document.h"

#include <memory>

#include "common/file_helpers.h"
#include "platform/board_text_utf8.h"
#include "platform/path_rules.h"
#include "platform/utf8.h"

namespace marlwick {

std::string JsonText(const std::string& text) {
  return WellFormedUtf8(text, kReplacementCharacter);
}

std::string JsonDocumentText(const nlohmann::ordered_json& document) {
  return document.dump(2) + "\n";
}

Status WriteJsonFile(Env& env, const std::string& path, const std::string& text) {
  size_t separator = LastSeparator(path);
  // "out/report.json" gives directory "out/" and name "report.json"; a path with no separator
  // works in ".".
  std::string directory = separator == std::string::npos ? "." : path.substr(0, separator + 1);
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  std::string beside;
  Status s = env.CreateUniqueTempFile(directory, JsonWorkFilePrefix(name), &beside);
  if (!s.ok()) return s;
  s = WriteDurably(env, beside, text);
  if (s.ok()) s = env.ReplaceFile(beside, path);
  // The work file is removed on any failure after it was made, so none is left beside the target.
  if (!s.ok()) DeleteFileIfExists(env, beside);
  return s;
}

std::string JsonWorkFilePrefix(const std::string& name) { return "." + name + "."; }

}  // namespace marlwick
