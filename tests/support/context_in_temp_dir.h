#pragma once

#include "common/run_context.h"
#include "support/counting_pump.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace marlwick::testing_support {

// A run context over a fault-injecting layer and a fake window, working in a fresh temporary
// directory that is the current directory (where BRDERROR.LOG goes) for the fixture's life.
class ContextInTempDir {
 protected:
  ContextInTempDir() : cwd_(dir_.path()), env_(Env::Default()), context_(env_, pump_) {}

  TempDir dir_;
  ScopedCurrentDir cwd_;
  FaultEnv env_;
  CountingPump pump_;
  RunContext context_;
};

}  // namespace marlwick::testing_support
