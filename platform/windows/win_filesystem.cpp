#include "platform/windows/win_filesystem.h"

#include "platform/windows/win_faults.h"
#include "platform/windows/win_path.h"

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

unsigned short windowsMode(mode_t mode) {
    unsigned short type = 0;
    if (S_ISDIR(mode)) {
        type = _S_IFDIR;
    } else if (S_ISREG(mode)) {
        type = _S_IFREG;
    } else if (S_ISCHR(mode)) {
        type = _S_IFCHR;
    } else if (S_ISFIFO(mode)) {
        type = _S_IFIFO;
    }
    return static_cast<unsigned short>(type | (mode & 0777));
}

// The mode letters this C library knows; 't' (text) is the same as 'b' here.
std::string streamMode(const wchar_t* mode) {
    std::string narrow;
    for (const wchar_t* m = mode; m != nullptr && *m != L'\0' && *m != L','; ++m) {
        if (*m == L'r' || *m == L'w' || *m == L'a' || *m == L'+' || *m == L'b') {
            narrow += static_cast<char>(*m);
        }
    }
    return narrow;
}

// A positioning call told to fail, or given no stream: EINVAL.
bool refusedOnStream(const char* function, FILE* stream) {
    if (!standin::consumeFailure(function) && stream != nullptr) return false;
    errno = EINVAL;
    return true;
}

}  // namespace

int _wstat64i32(const wchar_t* path, struct _stat64i32* status) {
    if (standin::consumeFailure("_wstat64i32")) {
        errno = ENOENT;
        return -1;
    }
    if (status == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const std::string native = standin::nativePath(path);
    if (native.empty()) {
        errno = ENOENT;
        return -1;
    }
    struct stat nativeStatus {};
    if (::stat(native.c_str(), &nativeStatus) != 0) return -1;

    // In member order: this C library makes the time members' names macros.
    *status = _stat64i32{static_cast<unsigned int>(nativeStatus.st_dev),
                         static_cast<unsigned short>(nativeStatus.st_ino),
                         windowsMode(nativeStatus.st_mode),
                         static_cast<short>(nativeStatus.st_nlink),
                         0,
                         0,
                         static_cast<unsigned int>(nativeStatus.st_rdev),
                         static_cast<int32_t>(nativeStatus.st_size),
                         nativeStatus.st_atim.tv_sec,
                         nativeStatus.st_mtim.tv_sec,
                         nativeStatus.st_ctim.tv_sec};
    return 0;
}

FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int /*shareFlag*/) {
    if (standin::consumeFailure("_wfsopen")) {
        errno = EACCES;
        return nullptr;
    }
    const std::string native = standin::nativePath(path);
    struct stat nativeStatus {};
    if (!native.empty() && ::stat(native.c_str(), &nativeStatus) == 0 && S_ISDIR(nativeStatus.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    const std::string nativeMode = streamMode(mode);
    if (native.empty() || nativeMode.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(native.c_str(), nativeMode.c_str());
}

int _fseeki64(FILE* stream, int64_t offset, int origin) {
    if (refusedOnStream("_fseeki64", stream)) return -1;
    return fseeko(stream, static_cast<off_t>(offset), origin);
}

int64_t _ftelli64(FILE* stream) {
    if (refusedOnStream("_ftelli64", stream)) return -1;
    return static_cast<int64_t>(ftello(stream));
}
