// The C runtime's file calls, with injected failures in front of them.
#define VELLORA_WIN32_REAL_CALLS
#include "platform/windows/replace_failure_states.h"
#include "platform/windows/win_crt.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_filesystem.h"

#include <cerrno>
#include <cwchar>
#include <string>

namespace {

// A failure the test asked for: errno set as the call would set it.
bool failing(const char* function, int error) {
    // Each call consumes at most one pending failure for the name; errno is set only when a
    // failure is taken, so a passing call leaves errno as the real function sets it.
    if (!standin::consumeFailure(function)) return false;
    errno = error;
    return true;
}

// Windows refuses a plain path whose absolute form has MAX_PATH characters
// or more unless the process opted into long paths, which Creo does not;
// Wine takes such paths. Only the "\\?\" form passes the limit.
bool beyondMaxPath(const wchar_t* path) {
    if (path == nullptr || std::wcsncmp(path, L"\\\\?\\", 4) == 0) return false;
    // The size counts the terminating NUL; a name too long to make absolute
    // is beyond the limit by its own length.
    const DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
    // With MAX_PATH at 260, an absolute form of 260 characters gives size 261 and is refused,
    // while one of 259 gives 260 and passes; when GetFullPathNameW fails, the raw length has no
    // terminator counted, so >= applies the same limit.
    return size == 0 ? std::wcslen(path) >= MAX_PATH : size > MAX_PATH;
}

}  // namespace

extern "C" {

FILE* vellora_wfopen(const wchar_t* path, const wchar_t* mode) {
    // The length check comes before any injected failure, so a long path fails with ENOENT without
    // consuming a failure that a test queued for _wfopen.
    if (beyondMaxPath(path)) {
        errno = ENOENT;
        return nullptr;
    }
    // VELLORA_WIN32_REAL_CALLS is defined above every include, so _wfopen here is the real
    // function and not the macro.
    return failing("_wfopen", EACCES) ? nullptr : _wfopen(path, mode);
}

errno_t vellora_wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode) {
    // A null stream is refused before a queued failure is consumed.
    if (stream == nullptr) return EINVAL;
    if (failing("_wfopen_s", EACCES)) {
        *stream = nullptr;
        return EACCES;
    }
    return _wfopen_s(stream, path, mode);
}

// Descriptor calls told to fail give -1 with EBADF, the errno for a bad descriptor.
int vellora_dup(int fd) { return failing("_dup", EBADF) ? -1 : _dup(fd); }

int vellora_dup2(int fd, int target) { return failing("_dup2", EBADF) ? -1 : _dup2(fd, target); }

int vellora_close(int fd) { return failing("_close", EBADF) ? -1 : _close(fd); }

BOOL vellora_MoveFileExW(LPCWSTR existing, LPCWSTR replacement, DWORD flags) {
    if (beyondMaxPath(existing) || beyondMaxPath(replacement)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    if (!standin::consumeFailure("MoveFileExW")) return MoveFileExW(existing, replacement, flags);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL vellora_ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                          LPVOID reserved) {
    if (beyondMaxPath(replaced) || beyondMaxPath(replacement) || beyondMaxPath(backup)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    // 0 means nothing is queued and the real call runs; kPlainFailure comes from failCall without
    // an error; any other value is a ReplaceFileW code to play out.
    const unsigned long fault = standin::consumeFailureError("ReplaceFileW");
    if (fault == 0) return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
    if (fault == standin::kPlainFailure) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The files are left as Windows leaves them on that code.
    switch (replacedFileFate(fault, backup != nullptr)) {
    case ReplacedFileFate::Kept:
        break;
    case ReplacedFileFate::Removed:
        DeleteFileW(replaced);
        break;
    case ReplacedFileFate::MovedToBackup:
        MoveFileExW(replaced, backup, MOVEFILE_REPLACE_EXISTING);
        break;
    case ReplacedFileFate::MovedAside:
        // The aside name is the replaced path with kMovedAsideEnding appended, so C:\a\x.dat
        // becomes C:\a\x.dat.replaced; with flags 0, an existing file of that name stops the move.
        MoveFileExW(replaced, (std::wstring(replaced) + kMovedAsideEnding).c_str(), 0);
        break;
    }
    // Set after the moves and deletes above, so that their errors cannot overwrite the code the
    // caller reads.
    SetLastError(fault);
    return FALSE;
}

HANDLE vellora_CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (!standin::consumeFailure("CreateFileW")) {
        return CreateFileW(name, access, share, security, disposition, flags, templateFile);
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

// An injected failure here reports ERROR_NOT_ENOUGH_MEMORY, unlike the access-denied errors of the
// file calls.
BOOL vellora_ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                  PSECURITY_DESCRIPTOR* descriptor, PULONG size) {
    if (!standin::consumeFailure("ConvertStringSecurityDescriptorToSecurityDescriptorW")) {
        return ConvertStringSecurityDescriptorToSecurityDescriptorW(text, revision, descriptor, size);
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
}

BOOL vellora_GetFileSecurityW(LPCWSTR name, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor,
                              DWORD length, LPDWORD needed) {
    if (!standin::consumeFailure("GetFileSecurityW")) {
        return GetFileSecurityW(name, requested, descriptor, length, needed);
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL vellora_DeleteFileW(LPCWSTR path) {
    if (!standin::consumeFailure("DeleteFileW")) return DeleteFileW(path);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

int vellora_commit(int fd) { return failing("_commit", EBADF) ? -1 : _commit(fd); }

// An injected failure looks like a bad handle: FILE_TYPE_UNKNOWN with ERROR_INVALID_HANDLE.
DWORD vellora_GetFileType(HANDLE file) {
    if (!standin::consumeFailure("GetFileType")) return GetFileType(file);
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
}

FILE* vellora_fdopen(int fd, const char* mode) { return failing("_fdopen", EBADF) ? nullptr : _fdopen(fd, mode); }

int vellora_setmode(int fd, int mode) { return failing("_setmode", EINVAL) ? -1 : _setmode(fd, mode); }

// An injected failure reads as a missing file, ENOENT.
int vellora_wstat64i32(const wchar_t* path, struct _stat64i32* status) {
    return failing("_wstat64i32", ENOENT) ? -1 : _wstat64i32(path, status);
}

FILE* vellora_wfsopen(const wchar_t* path, const wchar_t* mode, int shareFlag) {
    return failing("_wfsopen", EACCES) ? nullptr : _wfsopen(path, mode, shareFlag);
}

// Positioning calls told to fail give -1 with EINVAL.
int vellora_fseeki64(FILE* stream, int64_t offset, int origin) {
    return failing("_fseeki64", EINVAL) ? -1 : _fseeki64(stream, offset, origin);
}

int64_t vellora_ftelli64(FILE* stream) { return failing("_ftelli64", EINVAL) ? -1 : _ftelli64(stream); }

}  // extern "C"
