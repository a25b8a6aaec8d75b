#pragma once

#include <cstdint>
#include <string>

#include "common/sys_paths.h"
#include "common/window_port.h"
#include "platform/env.h"

namespace marlwick {

inline constexpr char kAppVersion[] = "1.7.070301";
inline constexpr char kErrorLogName[] = "BRDERROR.LOG";

// The run's shared state, handed to the code that needs it. SysPaths is written once at
// start-up and only read afterwards.
struct RunContext {
  RunContext(Env& env, WindowPort& window) : env(env), window(window) {}

  Env& env;
  WindowPort& window;
  SysPathsRecord SysPaths;
  std::string AppVersion = kAppVersion;
  bool RunActive = false;
  bool QuietMode = false;
  int32_t StopRequested = 0;  // 1 after Cancel; tested between databases only
};

}  // namespace marlwick
