/*
 * Spawns /bin/sh in a new session with descriptors 0 to 2 on /dev/null and an optional handed-over
 * descriptor as 3. Every descriptor above that is closed in the child.
 */
#include "platform/posix/detached_shell.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace marlwick::posix {

int SpawnDetachedShell(std::vector<std::string> arguments, int handed_over, pid_t* pid) {
  std::vector<char*> argv;
  // The pointers borrow the strings of the by-value `arguments`, which live until after
  // posix_spawn returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int first_closed = 3;
  if (handed_over >= 0) {
    // dup2 clears close-on-exec on the copy (also where the descriptor is 3 already).
    posix_spawn_file_actions_adddup2(&actions, handed_over, 3);
    first_closed = 4;
  }
  // The closing runs in the child before exec, so no descriptor from 4 reaches the shell (from 3
  // when none is handed over).
  posix_spawn_file_actions_addclosefrom_np(&actions, first_closed);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  int error = posix_spawn(pid, "/bin/sh", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace marlwick::posix
