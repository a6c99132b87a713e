/*
 * Implements the Windows-only C runtime calls declared in win_crt.h on top of POSIX for
 * non-Windows builds. Paths go through nativePath, Windows mode strings are narrowed to letters
 * fopen knows, and descriptors are used as they are. Every call first consumes any failure a test
 * queued under its own name and reports it with a fixed errno.
 */
#include "platform/windows/win_crt.h"

#include "platform/windows/win_faults.h"
#include "platform/windows/win_path.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows mode letters that this C library does not know are dropped; 't'
// (text) and 'b' are the same thing here.
std::string nativeMode(const wchar_t* mode) {
    std::string narrow;
    // Copying stops at a ',' so that a suffix such as ",ccs=UTF-8" is dropped, and unknown letters
    // are skipped; for example L"rt+" becomes "r+".
    for (const wchar_t* m = mode; m != nullptr && *m != L'\0' && *m != L','; ++m) {
        if (*m == L'r' || *m == L'w' || *m == L'a' || *m == L'+' || *m == L'b' || *m == L'x') {
            narrow += static_cast<char>(*m);
        }
    }
    return narrow;
}

}  // namespace

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (standin::consumeFailure("_wfopen")) {
        errno = EACCES;
        return nullptr;
    }
    const std::string native = standin::nativePath(path);
    const std::string nMode = nativeMode(mode);
    // An empty native path, or a mode with no known letter, gives EINVAL without touching the file
    // system.
    if (native.empty() || nMode.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    FILE* stream = std::fopen(native.c_str(), nMode.c_str());
    // Windows refuses to open a folder as a file; Linux lets "r" through.
    struct stat status;
    if (stream != nullptr && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        errno = EACCES;
        return nullptr;
    }
    return stream;
}

errno_t _wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode) {
    if (stream == nullptr) return EINVAL;
    if (standin::consumeFailure("_wfopen_s")) {
        *stream = nullptr;
        return EACCES;
    }
    *stream = _wfopen(path, mode);
    // If _wfopen failed but left errno at 0, EINVAL is returned so that a failure never reads as
    // success.
    return *stream != nullptr ? 0 : (errno != 0 ? errno : EINVAL);
}

int _fileno(FILE* stream) { return stream != nullptr ? fileno(stream) : -1; }

int _dup(int fd) {
    if (standin::consumeFailure("_dup")) {
        errno = EBADF;
        return -1;
    }
    return dup(fd);
}

int _dup2(int fd, int target) {
    if (standin::consumeFailure("_dup2")) {
        errno = EBADF;
        return -1;
    }
    // Windows _dup2 answers 0 on success while POSIX answers the target, so a result equal to the
    // target maps to 0.
    return dup2(fd, target) == target ? 0 : -1;
}

int _close(int fd) {
    if (standin::consumeFailure("_close")) {
        errno = EBADF;
        return -1;
    }
    return close(fd);
}

FILE* _fdopen(int fd, const char* mode) {
    if (standin::consumeFailure("_fdopen")) {
        errno = EBADF;
        return nullptr;
    }
    return fdopen(fd, mode);
}

int _setmode(int fd, int /*mode*/) {
    if (standin::consumeFailure("_setmode")) {
        errno = EINVAL;
        return -1;
    }
    if (fcntl(fd, F_GETFD) == -1) {
        errno = EBADF;
        return -1;
    }
    // The descriptor is only checked for being open; its mode never changes, and _O_TEXT is always
    // answered.
    return _O_TEXT;
}
