#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// The one place that turns Windows error codes into the layer's error values: `operation`
// ("open", "rename", ...) failed on `path`, with the system's own text and the code's name
// (ERROR_ACCESS_DENIED). Another program's hold on the file (a sharing or lock violation) is a
// sharing violation.
Status WindowsError(DWORD code, std::string_view operation, const std::string& path);
// The calling thread's last error.
Status LastError(std::string_view operation, const std::string& path);
// A file this program will not trust or write (`why`: a link, a second name).
Status UntrustedError(DWORD code, std::string_view operation, const std::string& path,
                      const std::string& why);

// Only these codes mean that a file or directory does not exist; every other failure (access
// denied, a drive that is not ready, a network error) is an error, never "not found".
bool IsMissing(DWORD code);

}  // namespace marlwick::win32
