#pragma once

#include <gtest/gtest.h>

#include "common/run_context.h"
#include "platform/env.h"
#include "support/board_writer.h"
#include "support/counting_pump.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace marlwick {

// A board in a temporary directory, run from its home directory (where the error log goes),
// through a layer in which a test can fail chosen calls.
class BoardFixture : public ::testing::Test {
 protected:
  BoardFixture() : board(EmptyBoard(temp.path())), env(Env::Default()), context(env, pump) {
    context.SysPaths = board.sys_paths();
  }

  static testing_support::BoardWriter EmptyBoard(const std::string& root) {
    testing_support::BoardWriter board(root);
    board.WriteEmptyBoard();
    return board;
  }

  std::string ErrorLog() const {
    std::string path = board.Path(testing_support::BoardDir::kHome, "BRDERROR.LOG");
    return testing_support::Exists(path) ? testing_support::ReadBytes(path) : "";
  }

  testing_support::TempDir temp;
  testing_support::BoardWriter board;
  testing_support::ScopedCurrentDir in_home{board.Path(testing_support::BoardDir::kHome, "")};
  testing_support::FaultEnv env;
  testing_support::CountingPump pump;
  RunContext context;
};

}  // namespace marlwick
