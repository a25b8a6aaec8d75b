# Cross-builds the Windows program on Debian with mingw-w64:
#   cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
# The -posix compilers carry the threads that GoogleTest needs. Everything links statically,
# so marlwick.exe and the test program run on a bare Windows (or Wine) with no DLLs beside.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MARLWICK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MARLWICK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARLWICK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MARLWICK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MARLWICK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Test programs are run, not just built: through Wine on this machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
