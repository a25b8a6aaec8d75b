#include <cstdio>

#include "common/run_context.h"

int main() {
  std::printf("Marlwick %s: the synchronisation run is not part of this build yet.\n",
              marlwick::kAppVersion);
  return 0;
}
