#include "FileReplace.h"

#include "platform/windows/win_services.h"

namespace nox {

bool replaceFileWith(const std::wstring& target, const std::wstring& replacement) {
    if (ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr)) return true;
    // A target that is gone (never there, or removed meanwhile) is a new
    // file, with nothing of an earlier one to keep.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    return MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace nox
