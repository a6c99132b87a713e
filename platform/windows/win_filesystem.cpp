/*
 * Implements on POSIX the Win32 and C runtime file calls that Windows programs use: stat,
 * wide-path open, seek, move, replace, delete, security, attributes, file type and CreateFileW
 * handles. Each call first consumes any failure a test queued under its name, converts the wide
 * path with nativePath, and maps errno to a Windows error through windowsError. CreateFileW hands
 * out descriptors offset by kFileHandleBase and records them in a mutex-guarded set;
 * _open_osfhandle and closeFileHandle remove them, and descriptorOf accepts only handles still in
 * the set.
 */
#include "platform/windows/win_filesystem.h"

#include "platform/windows/replace_failure_states.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_path.h"
#include "platform/windows/win_process.h"
#include "platform/windows/win_text.h"
#include "platform/windows/win_utf8.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Keeps only the file types Windows has, plus permission bits 0777; a regular file 0100644 becomes
// _S_IFREG | 0644, and a socket keeps only its permission bits.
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
    // Unlike nativeMode in win_crt.cpp, this one also drops 'x'; a ',' ends the letters.
    for (const wchar_t* m = mode; m != nullptr && *m != L'\0' && *m != L','; ++m) {
        if (*m == L'r' || *m == L'w' || *m == L'a' || *m == L'+' || *m == L'b') {
            narrow += static_cast<char>(*m);
        }
    }
    return narrow;
}

// The Windows error of a failed file operation.
DWORD windowsError(int error) {
    // Only missing-file and existing-file errnos keep their meaning; every other errno, such as
    // EISDIR or ENOSPC, becomes ERROR_ACCESS_DENIED.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Windows' read-only attribute: no write bit for the owner.
bool readOnly(const struct stat& status) { return S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0; }

BOOL failWith(DWORD error) {
    SetLastError(error);
    return 0;
}

// A positioning call told to fail, or given no stream: EINVAL.
bool refusedOnStream(const char* function, FILE* stream) {
    // The queued failure is consumed before the null check, so a queued failure and a null stream
    // both give EINVAL.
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
    // stat sets errno itself when it fails, and that errno passes through to the caller.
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
    // A folder is refused with EACCES before the mode is checked, so a folder opened with a bad
    // mode still gives EACCES.
    if (!native.empty() && ::stat(native.c_str(), &nativeStatus) == 0 && S_ISDIR(nativeStatus.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    const std::string nativeMode = streamMode(mode);
    if (native.empty() || nativeMode.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    // shareFlag is ignored, so no sharing rules apply to the stream.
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

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    if (standin::consumeFailure("MoveFileExW")) return failWith(ERROR_ACCESS_DENIED);
    const std::string from = standin::nativePath(existing);
    const std::string to = standin::nativePath(target);
    // A path that nativePath cannot convert counts as a missing file.
    if (from.empty() || to.empty()) return failWith(ERROR_FILE_NOT_FOUND);
    struct stat targetStatus {};
    // An existing target needs MOVEFILE_REPLACE_EXISTING and may not be a folder; stat follows
    // links, so a link to a folder is refused too.
    if (::stat(to.c_str(), &targetStatus) == 0) {
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return failWith(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(targetStatus.st_mode)) return failWith(ERROR_ACCESS_DENIED);
    }
    // The entry itself is replaced, so its own bits count: a link is no
    // read-only file.
    if (::lstat(to.c_str(), &targetStatus) == 0 && readOnly(targetStatus)) return failWith(ERROR_ACCESS_DENIED);
    // Without the replace flag, RENAME_NOREPLACE covers the gap between the checks above and the
    // rename. EINVAL means the file system lacks that flag, and the plain rename below runs
    // instead.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
        // A file made under the name since it was looked at stays too.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
        if (errno != EINVAL) return failWith(windowsError(errno));
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) return failWith(windowsError(errno));
    return 1;
}

namespace {

// Leaves the replaced file where Windows leaves it on `error`.
void playReplaceFailure(unsigned long error, const std::string& replaced, const std::string& backup) {
    // Plays the same fates as the Windows control, with POSIX calls; results are ignored so that
    // the injected code is what reaches the caller.
    switch (replacedFileFate(error, !backup.empty())) {
    case ReplacedFileFate::Kept:
        break;
    case ReplacedFileFate::Removed:
        ::unlink(replaced.c_str());
        break;
    case ReplacedFileFate::MovedToBackup:
        ::rename(replaced.c_str(), backup.c_str());
        break;
    // RENAME_NOREPLACE leaves the file where it is if the aside name is already taken.
    case ReplacedFileFate::MovedAside:
        ::renameat2(AT_FDCWD, replaced.c_str(), AT_FDCWD, (replaced + standin::toUtf8(kMovedAsideEnding)).c_str(),
                    RENAME_NOREPLACE);
        break;
    }
}

// Gives the replaced file a second name, the backup, in place of whatever
// file had it, so that the replace that follows leaves no moment without
// the replaced name.
bool linkBackup(const std::string& replaced, const std::string& backup) {
    // A missing backup is fine; any other unlink error stops before the link, and link itself
    // fails when the two names lie on different file systems.
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) return false;
    return ::link(replaced.c_str(), backup.c_str()) == 0;
}

}  // namespace

// Puts replacement under the replaced name, optionally keeping the old file under backup; exclude
// and reserved are ignored.
BOOL ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID, LPVOID) {
    const unsigned long fault = standin::consumeFailureError("ReplaceFileW");
    // A plain failure returns before any path work, while a specific code waits until owner and
    // mode are copied, so its fate is played on files in their real state.
    if (fault == standin::kPlainFailure) return failWith(ERROR_ACCESS_DENIED);
    const std::string to = standin::nativePath(replaced);
    const std::string from = standin::nativePath(replacement);
    const std::string kept = backup != nullptr ? standin::nativePath(backup) : std::string();
    if (from.empty() || to.empty() || (backup != nullptr && kept.empty())) return failWith(ERROR_FILE_NOT_FOUND);
    struct stat target {};
    if (::stat(to.c_str(), &target) != 0) return failWith(windowsError(errno));
    // Only a writable regular file may be replaced; folders, devices and files with no owner write
    // bit give ERROR_ACCESS_DENIED.
    if (!S_ISREG(target.st_mode) || readOnly(target)) return failWith(ERROR_ACCESS_DENIED);
    struct stat source {};
    if (::stat(from.c_str(), &source) != 0) return failWith(windowsError(errno));
    // The owner where the caller may give it (another user's only to root),
    // else at least the group; before the mode, as a new owner clears the
    // set-id bits.
    if (::chown(from.c_str(), target.st_uid, target.st_gid) != 0) {
        // A uid of -1 leaves the owner as it is and changes the group alone.
        if (::chown(from.c_str(), static_cast<uid_t>(-1), target.st_gid) != 0) {
            // Best effort: the replacement keeps the caller's group.
        }
    }
    // Both files keep their names on failure: Windows' code for that.
    if (::chmod(from.c_str(), target.st_mode & 07777) != 0 && (flags & REPLACEFILE_IGNORE_MERGE_ERRORS) == 0) {
        // With REPLACEFILE_IGNORE_MERGE_ERRORS, a failed chmod is passed over and the replacement
        // keeps its own mode.
        return failWith(ERROR_UNABLE_TO_REMOVE_REPLACED);
    }
    // For example, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 with a backup name renames the replaced file
    // to the backup and leaves the replacement under its own name.
    if (fault != 0) {
        playReplaceFailure(fault, to, kept);
        return failWith(fault);
    }
    // The hard link comes before the rename, so afterwards the backup holds the old contents while
    // the replaced name never goes missing.
    if (!kept.empty() && !linkBackup(to, kept)) return failWith(ERROR_UNABLE_TO_REMOVE_REPLACED);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        // With a backup name both files keep their names: the backup goes.
        if (!kept.empty()) {
            ::unlink(kept.c_str());
            return failWith(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        }
        return failWith(ERROR_UNABLE_TO_REMOVE_REPLACED);
    }
    return 1;
}

BOOL GetFileSecurityW(LPCWSTR name, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor, DWORD length,
                      LPDWORD needed) {
    if (standin::consumeFailure("GetFileSecurityW")) return failWith(ERROR_ACCESS_DENIED);
    // Only a DACL request is served, and needed must be given because it carries the descriptor
    // size.
    if (needed == nullptr || requested != DACL_SECURITY_INFORMATION) return failWith(ERROR_INVALID_PARAMETER);
    const std::string native = name != nullptr ? standin::nativePath(name) : std::string();
    struct stat status {};
    if (native.empty() || ::stat(native.c_str(), &status) != 0) {
        return failWith(native.empty() ? ERROR_FILE_NOT_FOUND : windowsError(errno));
    }
    *needed = sizeof(standin::SecurityDescriptor);
    if (descriptor == nullptr || length < sizeof(standin::SecurityDescriptor)) return failWith(ERROR_INSUFFICIENT_BUFFER);
    standin::SecurityDescriptor made;
    // Only the 0777 permission bits are carried; newFilePermissions reads them back when
    // CreateFileW makes a file.
    made.permissions = static_cast<unsigned>(status.st_mode & 0777);
    std::memcpy(descriptor, &made, sizeof made);
    return 1;
}

DWORD GetFileAttributesW(LPCWSTR name) {
    if (standin::consumeFailure("GetFileAttributesW")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string native = name != nullptr ? standin::nativePath(name) : std::string();
    struct stat status {};
    if (native.empty() || ::stat(native.c_str(), &status) != 0) {
        // Only this call maps ENAMETOOLONG to ERROR_FILENAME_EXCED_RANGE; the others send it
        // through windowsError as access denied.
        SetLastError(native.empty() ? ERROR_FILE_NOT_FOUND
                     : errno == ENAMETOOLONG ? ERROR_FILENAME_EXCED_RANGE
                                             : windowsError(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    // A folder reports only FILE_ATTRIBUTE_DIRECTORY, since readOnly holds for regular files
    // alone.
    if (S_ISDIR(status.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return readOnly(status) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileW(LPCWSTR path) {
    if (standin::consumeFailure("DeleteFileW")) return failWith(ERROR_ACCESS_DENIED);
    const std::string native = standin::nativePath(path);
    if (native.empty()) return failWith(ERROR_FILE_NOT_FOUND);
    struct stat status {};
    // std::remove would delete an empty folder on POSIX, so folders are refused first.
    if (::stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return failWith(ERROR_ACCESS_DENIED);
    if (std::remove(native.c_str()) != 0) return failWith(windowsError(errno));
    return 1;
}

intptr_t _get_osfhandle(int fd) {
    // The handle is the descriptor number itself, checked only for being open.
    if (fd < 0 || fcntl(fd, F_GETFD) == -1) {
        errno = EBADF;
        return -1;
    }
    return fd;
}

int _commit(int fd) {
    if (standin::consumeFailure("_commit")) {
        errno = EBADF;  // what Windows' C runtime gives for any failed commit
        return -1;
    }
    // fsync flushes the file's data and metadata to the device.
    return ::fsync(fd) == 0 ? 0 : -1;
}

DWORD GetFileType(HANDLE file) {
    if (standin::consumeFailure("GetFileType")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    struct stat status {};
    if (::fstat(static_cast<int>(reinterpret_cast<intptr_t>(file)), &status) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    // Last error is cleared on success because FILE_TYPE_UNKNOWN is also a valid answer, and
    // callers tell the two cases apart by GetLastError.
    SetLastError(0);
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(status.st_mode)) return FILE_TYPE_CHAR;
    // Sockets count as pipes; anything else, such as a block device, is FILE_TYPE_UNKNOWN with
    // last error 0.
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

namespace {

// Handles of CreateFileW: descriptors lifted clear of the process handles
// (from 0x1000 up), kept here until CloseHandle.
constexpr intptr_t kFileHandleBase = intptr_t(1) << 40;

std::mutex& fileHandlesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<intptr_t>& fileHandles() {
    static std::set<intptr_t> handles;
    return handles;
}

// The descriptor behind a CreateFileW handle, or -1.
int descriptorOf(HANDLE handle) {
    const intptr_t value = reinterpret_cast<intptr_t>(handle);
    std::lock_guard<std::mutex> lock(fileHandlesMutex());
    // Handles not in the set, including ones already passed on or closed, give -1; kFileHandleBase
    // + 7 gives descriptor 7.
    return fileHandles().count(value) != 0 ? static_cast<int>(value - kFileHandleBase) : -1;
}

}  // namespace

namespace {

// A handle of CreateFileW for a descriptor, kept in the ledger.
HANDLE handOut(int fd) {
    std::lock_guard<std::mutex> lock(fileHandlesMutex());
    // A descriptor number reused after a close maps to the same handle value again, and the set
    // holds each value once.
    fileHandles().insert(kFileHandleBase + fd);
    return reinterpret_cast<HANDLE>(kFileHandleBase + fd);
}

HANDLE failHandle(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The permissions a new file is made with: the descriptor's, else those of
// any new file (the process's mask applies to both).
bool newFilePermissions(const struct _SECURITY_ATTRIBUTES* security, mode_t& permissions) {
    // 0666 is the default before the process umask. A descriptor whose tag does not match is
    // refused without its permissions being read.
    permissions = 0666;
    if (security == nullptr || security->lpSecurityDescriptor == nullptr) return true;
    standin::SecurityDescriptor given;
    std::memcpy(&given, security->lpSecurityDescriptor, sizeof given);
    // The tag is compared with the one a default-constructed SecurityDescriptor carries, so only
    // descriptors built from that type pass.
    if (std::memcmp(given.tag, standin::SecurityDescriptor().tag, sizeof given.tag) != 0) return false;
    permissions = static_cast<mode_t>(given.permissions & 0777);
    return true;
}

int accessFlags(DWORD access) {
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    // GENERIC_READ alone, and no access at all, both open read-only.
    return read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, struct _SECURITY_ATTRIBUTES* security, DWORD disposition,
                   DWORD flags, HANDLE) {
    if (standin::consumeFailure("CreateFileW")) return failHandle(ERROR_ACCESS_DENIED);
    const std::string native = name != nullptr ? standin::nativePath(name) : std::string();
    if (native.empty()) return failHandle(ERROR_FILE_NOT_FOUND);
    // Only CREATE_NEW makes a file; every disposition other than it and OPEN_EXISTING is refused
    // below.
    if (disposition == CREATE_NEW) {
        mode_t permissions = 0;
        if (!newFilePermissions(security, permissions)) return failHandle(ERROR_INVALID_SECURITY_DESCR);
        // O_EXCL refuses whatever holds the name, a link to nothing included.
        const int fd = ::open(native.c_str(), O_CREAT | O_EXCL | O_CLOEXEC | accessFlags(access), permissions);
        // EEXIST maps here to ERROR_FILE_EXISTS rather than the ERROR_ALREADY_EXISTS that
        // windowsError gives.
        if (fd < 0) return failHandle(errno == EEXIST ? ERROR_FILE_EXISTS : windowsError(errno));
        return handOut(fd);
    }
    if (disposition != OPEN_EXISTING) return failHandle(ERROR_INVALID_PARAMETER);
    const int noFollow = (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 ? O_NOFOLLOW : 0;
    // O_PATH gives a descriptor for locating the file, not for reading its data, whatever access
    // was asked. With FILE_FLAG_OPEN_REPARSE_POINT, O_NOFOLLOW makes the descriptor refer to a
    // link itself.
    const int fd = ::open(native.c_str(), O_PATH | O_CLOEXEC | noFollow);
    if (fd < 0) return failHandle(windowsError(errno));
    return handOut(fd);
}

int _open_osfhandle(intptr_t handle, int) {
    if (standin::consumeFailure("_open_osfhandle")) {
        errno = EMFILE;
        return -1;
    }
    std::lock_guard<std::mutex> lock(fileHandlesMutex());
    // Once removed from the set, the descriptor belongs to the caller: closeFileHandle no longer
    // closes it, and a second call on the same handle gives EBADF.
    if (fileHandles().erase(handle) == 0) {
        errno = EBADF;
        return -1;
    }
    return static_cast<int>(handle - kFileHandleBase);
}

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID, DWORD, LPVOID out, DWORD outSize, LPDWORD returned,
                     LPVOID) {
    if (standin::consumeFailure("DeviceIoControl")) return failWith(ERROR_ACCESS_DENIED);
    const int fd = descriptorOf(device);
    if (fd < 0) return failWith(ERROR_INVALID_HANDLE);
    // Only FSCTL_GET_REPARSE_POINT is served, and only with an output buffer.
    if (code != FSCTL_GET_REPARSE_POINT || out == nullptr) return failWith(ERROR_INVALID_PARAMETER);
    char text[4096];
    // An empty path makes readlinkat read the link the descriptor itself refers to. For anything
    // but a link, or for a target of 4096 bytes or more, the call gives ERROR_NOT_A_REPARSE_POINT.
    const ssize_t length = ::readlinkat(fd, "", text, sizeof text);
    if (length < 0 || static_cast<size_t>(length) >= sizeof text) return failWith(ERROR_NOT_A_REPARSE_POINT);
    // The print name alone, as Windows' own links made without a
    // substitute name carry it: the substitute name is empty.
    const std::wstring wide = standin::fromUtf8(std::string(text, static_cast<size_t>(length)));
    const std::size_t bytes = wide.size() * sizeof(WCHAR);
    const std::size_t head = offsetof(SymbolicLinkReparseData, PathBuffer);
    // ReparseDataLength is a WORD holding 12 + bytes, so bytes may be at most 0xFFFF - 12; a
    // 10-character target gives 20 bytes and a length of 32.
    if (bytes > 0xFFFF - 12) return failWith(ERROR_NOT_A_REPARSE_POINT);
    // An output too small for the header plus the name gives ERROR_MORE_DATA and writes nothing.
    if (head + bytes > outSize) return failWith(ERROR_MORE_DATA);
    SymbolicLinkReparseData data{};
    data.ReparseTag = IO_REPARSE_TAG_SYMLINK;
    data.ReparseDataLength = static_cast<WORD>(12 + bytes);
    data.PrintNameLength = static_cast<WORD>(bytes);
    // A target not starting with '/' is relative, so "../x" sets SYMLINK_FLAG_RELATIVE.
    data.Flags = text[0] == '/' ? 0 : SYMLINK_FLAG_RELATIVE;
    // The header is copied only up to PathBuffer, and the name follows it, so the output needs no
    // room for the struct's own PathBuffer array.
    std::memcpy(out, &data, head);
    std::memcpy(static_cast<char*>(out) + head, wide.data(), bytes);
    if (returned != nullptr) *returned = static_cast<DWORD>(head + bytes);
    return 1;
}

namespace standin {

// Closes the descriptor only for a handle still in the set; a handle already closed or passed to
// _open_osfhandle gives false and closes nothing.
bool closeFileHandle(HANDLE handle) {
    const intptr_t value = reinterpret_cast<intptr_t>(handle);
    std::lock_guard<std::mutex> lock(fileHandlesMutex());
    if (fileHandles().erase(value) == 0) return false;
    ::close(static_cast<int>(value - kFileHandleBase));
    return true;
}

// Counts CreateFileW handles that are neither closed nor passed to _open_osfhandle, so tests can
// check that none is left open.
std::size_t openFileHandles() {
    std::lock_guard<std::mutex> lock(fileHandlesMutex());
    return fileHandles().size();
}

}  // namespace standin
