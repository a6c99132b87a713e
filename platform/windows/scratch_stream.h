#pragma once
// A scratch stream of the stand-ins and tests, removed when closed.

#include <cstdio>

#include "platform/windows/win_services.h"

namespace standin {

// On Windows the C runtime's tmpfile makes its file in the root of the
// drive, which a user may not write, and under Wine programs started
// together were handed one name: a unique file of the user's temporary
// folder instead. Null when none can be made.
inline std::FILE* scratchStream() {
#ifdef _WIN32
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"vls", 0, name) == 0) return nullptr;
    return _wfopen(name, L"w+bD");
#else
    return std::tmpfile();
#endif
}

}  // namespace standin
