#pragma once
// Where the replaced file is after ReplaceFileW failed with a given code, as
// Windows documents it. The replacement always keeps its own name. Both the
// stand-in and the Windows build's control play these states on request, so
// that tests reach every path of a caller.

#include "platform/windows/win_types.h"

enum class ReplacedFileFate {
    Kept,           // under its own name
    Removed,        // gone
    MovedToBackup,  // under the backup name given
    MovedAside,     // under a name of the system's own
};

constexpr ReplacedFileFate replacedFileFate(unsigned long error, bool backupGiven) {
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        return backupGiven ? ReplacedFileFate::Kept : ReplacedFileFate::Removed;
    }
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        return backupGiven ? ReplacedFileFate::MovedToBackup : ReplacedFileFate::MovedAside;
    }
    return ReplacedFileFate::Kept;
}

// The name of the system's own that a replaced file moved aside takes here.
constexpr const wchar_t* kMovedAsideEnding = L".replaced";
