#pragma once

// <windows.h> for this layer and the native face. The ANSI forms of the Windows functions are
// called by their A names; the generic macros are removed because they would rename the Env
// members of the same names (CopyFile, DeleteFile, ...) in the files that see them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef MoveFile
#undef ReplaceFile
