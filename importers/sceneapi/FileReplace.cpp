#include "FileReplace.h"

#include "FileBeside.h"
#include "platform/windows/win_services.h"

#include <cstdio>
#include <vector>

namespace nox {
namespace {

constexpr DWORD kHoldPauseMilliseconds = 50;

bool nameTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// Failures that leave both files under their own names and that a moment's
// hold on either file explains.
bool heldReplace(DWORD error) {
    return error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
           error == ERROR_SHARING_VIOLATION;
}

// ReplaceFileW, tried again while a hold explains its failure: 0, or the
// last error.
DWORD replaceWaitingOutHolds(const std::wstring& target, const std::wstring& replacement,
                             const std::wstring& backup) {
    for (int attempt = 1;; ++attempt) {
        if (ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr, nullptr)) return 0;
        const DWORD error = GetLastError();
        if (!heldReplace(error) || attempt == kHoldAttempts) return error;
        Sleep(kHoldPauseMilliseconds);
    }
}

// A move to a free name, tried again unless the name was taken.
bool moveWaitingOutHolds(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
        if (nameTaken(GetLastError()) || attempt == kHoldAttempts) return false;
        Sleep(kHoldPauseMilliseconds);
    }
}

// The earlier file went to the backup name and the replacement stayed
// where it was, so the target's name stands free: either file may take it.
ReplaceResult recoverFreedTarget(const std::wstring& target, const std::wstring& replacement,
                                 const std::wstring& backup, std::wstring& earlierKeptAs) {
    if (moveWaitingOutHolds(replacement, target)) {
        DeleteFileW(backup.c_str());
        return ReplaceResult::Replaced;
    }
    const bool restored = moveWaitingOutHolds(backup, target);
    if (!restored) earlierKeptAs = backup;
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return restored ? ReplaceResult::TargetUnchanged : ReplaceResult::BothKeptBeside;
}

// Wide text as UTF-8.
std::string utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::vector<char> bytes(static_cast<size_t>(size));
    if (WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, bytes.data(), size, nullptr, nullptr) <= 0) {
        return std::string();
    }
    return std::string(bytes.data());
}

}  // namespace

ReplaceResult replaceFileWith(const std::wstring& target, const std::wstring& replacement,
                              std::wstring& earlierKeptAs) {
    earlierKeptAs.clear();
    // Writers of one name take turns at it: a free name another writer takes
    // meanwhile is replaced in turn, a few times at most.
    for (int turn = 0; turn < 3; ++turn) {
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) {
            // Only a free name is taken: whatever holds the name (a folder,
            // another writer's file) is never moved over.
            if (moveWaitingOutHolds(replacement, target)) return ReplaceResult::Replaced;
            if (!nameTaken(GetLastError())) return ReplaceResult::TargetUnchanged;
            continue;
        }
        // A folder is not a file to replace (Wine's ReplaceFileW would).
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return ReplaceResult::TargetUnchanged;
        }
        const std::wstring backup = reserveNameBeside(target, kBackupEnding);
        if (backup.empty()) return ReplaceResult::TargetUnchanged;
        const DWORD error = replaceWaitingOutHolds(target, replacement, backup);
        if (error == 0) {
            DeleteFileW(backup.c_str());
            return ReplaceResult::Replaced;
        }
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            return recoverFreedTarget(target, replacement, backup, earlierKeptAs);
        }
        // Any other failure leaves both files under their own names, and
        // the backup name holds the empty file reserved.
        DeleteFileW(backup.c_str());
        SetLastError(error);
        if (error != ERROR_FILE_NOT_FOUND) return ReplaceResult::TargetUnchanged;
    }
    return ReplaceResult::TargetUnchanged;
}

void reportKeptBeside(const char* what, const std::wstring& replacement, const std::wstring& earlier) {
    std::fprintf(stderr, "%s kept in \"%s\" and the earlier file in \"%s\"\n", what, utf8(replacement).c_str(),
                 utf8(earlier).c_str());
}

}  // namespace nox
