#include "FileReplace.h"

#include "platform/windows/win_services.h"

namespace nox {

bool replaceFileWith(const std::wstring& target, const std::wstring& replacement) {
    // A folder is not a file to replace (Wine's ReplaceFileW would).
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Writers of one name take turns at it: a free name another writer takes
    // meanwhile is replaced in turn, a few times at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr)) return true;
        // A target that is not there (never was, or Windows removed it
        // before it failed to move the replacement in) is a new file, with
        // nothing to keep. Only a free name is taken: whatever holds the
        // name (a folder, another writer's file) is never moved over.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return false;
        if (MoveFileExW(replacement.c_str(), target.c_str(), 0)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

}  // namespace nox
