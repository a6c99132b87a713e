#pragma once
// Where the replaced file is after ReplaceFileW failed with a given code, as
// Windows documents it. The replacement always keeps its own name. Both the
// stand-in and the Windows build's control play these states on request, so
// that tests reach every path of a caller.

enum class ReplacedFileFate {
    Kept,           // under its own name
    Removed,        // gone
    MovedToBackup,  // under the backup name given
    MovedAside,     // under a name of the system's own
};

constexpr unsigned long kReplacedNotRemoved = 1175;   // ERROR_UNABLE_TO_REMOVE_REPLACED
constexpr unsigned long kReplacementNotMoved = 1176;  // ERROR_UNABLE_TO_MOVE_REPLACEMENT
constexpr unsigned long kReplacementNotMoved2 = 1177; // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2

constexpr ReplacedFileFate replacedFileFate(unsigned long error, bool backupGiven) {
    if (error == kReplacementNotMoved) return backupGiven ? ReplacedFileFate::Kept : ReplacedFileFate::Removed;
    if (error == kReplacementNotMoved2) {
        return backupGiven ? ReplacedFileFate::MovedToBackup : ReplacedFileFate::MovedAside;
    }
    return ReplacedFileFate::Kept;
}

// The name of the system's own that a replaced file moved aside takes here.
constexpr const wchar_t* kMovedAsideEnding = L".replaced";
