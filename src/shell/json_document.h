#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/env.h"
#include "platform/status.h"

namespace marlwick {

// The documents Marlwick writes for scripts (the board check, the run report) carry this
// format number; a change that could break a reader raises it.
inline constexpr int kJsonFormat = 1;

// A path of this system, or any other text that is not the board's, as UTF-8: a byte that
// begins no character becomes U+FFFD, so that no text stops the document being written.
std::string JsonText(const std::string& text);

// The document, indented, with a line end.
std::string JsonDocumentText(const nlohmann::ordered_json& document);

// Writes a document's text (JsonDocumentText) to `path` (a path as the file layer takes it) so
// that a reader never finds half of it: a new file beside it, flushed, then renamed over it.
Status WriteJsonFile(Env& env, const std::string& path, const std::string& text);
// How the names of the files that WriteJsonFile makes beside the file `name` begin.
std::string JsonWorkFilePrefix(const std::string& name);

}  // namespace marlwick
