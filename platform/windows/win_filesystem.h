#pragma once
// File status and shared-access opening with the C runtime's Windows names.
// Status modes carry Windows' type bits only (_S_IFDIR, _S_IFREG, _S_IFCHR,
// _S_IFIFO), so a test of S_IFDIR means "directory" and nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "platform/windows/win_security.h"
#include "platform/windows/win_types.h"

#ifndef _WIN32
static_assert(S_IFDIR == 0x4000, "the directory bit has the Windows value");

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFIFO 0x1000
#define _S_IFREG 0x8000

// Share flags of _wfsopen.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

typedef int64_t __time64_t;

// This C library makes the time members macros; the Windows structure
// keeps their plain names.
#pragma push_macro("st_atime")
#pragma push_macro("st_mtime")
#pragma push_macro("st_ctime")
#undef st_atime
#undef st_mtime
#undef st_ctime
struct _stat64i32 {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    int32_t st_size;  // cut to 32 bits, as the structure's name says
    __time64_t st_atime;
    __time64_t st_mtime;
    __time64_t st_ctime;
};
#pragma pop_macro("st_ctime")
#pragma pop_macro("st_mtime")
#pragma pop_macro("st_atime")

// 0 and the status, or -1 with errno (ENOENT for a missing path).
int _wstat64i32(const wchar_t* path, struct _stat64i32* status);

// Opens a file like _wfopen with a share flag. Only files open: a
// directory fails with EACCES, as on Windows. Sharing is not enforced here.
FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int shareFlag);

// 64-bit positioning of a stream.
int _fseeki64(FILE* stream, int64_t offset, int origin);
int64_t _ftelli64(FILE* stream);

// Moving and deleting files (Windows API). MoveFileExW with
// MOVEFILE_REPLACE_EXISTING replaces an existing target in one step, as a
// rename within a folder does; without it an existing target fails.
#define MOVEFILE_REPLACE_EXISTING 0x1
#define MOVEFILE_WRITE_THROUGH 0x8
// Windows refuses to replace a read-only file: here one without its owner's
// write bit, whoever asks (Windows' read-only attribute binds every user).
// Without MOVEFILE_REPLACE_EXISTING a target that exists, or comes to exist
// meanwhile, is never replaced.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
BOOL DeleteFileW(LPCWSTR path);

// Replaces an existing file by another in one step, as MoveFileExW does,
// while the file keeps what belonged to the one it replaces: its
// permissions (here the mode) and, where the caller may give it, its owner.
// With a backup name the replaced file goes there (replacing whatever file
// was there), still in the same step: the name replaced never stands empty.
// A read-only replaced file is refused (ERROR_ACCESS_DENIED), as a missing
// one (ERROR_FILE_NOT_FOUND); a mode that cannot be given fails unless
// REPLACEFILE_IGNORE_MERGE_ERRORS; a replacement that cannot take the place
// fails with ERROR_UNABLE_TO_REMOVE_REPLACED, both files keeping their
// names. Windows' other failure states have no cause here: a test asks for
// one with standin::failCallWith("ReplaceFileW", code), and the files are
// then left as Windows documents for that code (replace_failure_states.h).
#define REPLACEFILE_WRITE_THROUGH 0x1
#define REPLACEFILE_IGNORE_MERGE_ERRORS 0x2
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x4
BOOL ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                  LPVOID reserved);

// Who may do what with a file, as Windows gives it: here a descriptor of
// the stand-in's own that carries the file's permission bits (links
// followed; set-id bits are no access and stay out). Only the DACL is
// asked for. ERROR_INSUFFICIENT_BUFFER with the size needed when
// `length` is too small.
#define DACL_SECURITY_INFORMATION 0x4
BOOL GetFileSecurityW(LPCWSTR name, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor, DWORD length,
                      LPDWORD needed);

// The Windows handle behind a C-runtime descriptor: here the descriptor
// itself; -1 with EBADF when it is not open.
intptr_t _get_osfhandle(int fd);
// Puts what was written through a descriptor on the disk (FlushFileBuffers
// on Windows, fsync here): 0, or -1 with errno.
int _commit(int fd);

// What stands behind an open handle: a file on a disk, a character device,
// a pipe; FILE_TYPE_UNKNOWN with the last error on failure.
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
DWORD GetFileType(HANDLE file);

// What a name stands for (links followed): FILE_ATTRIBUTE_DIRECTORY, or
// FILE_ATTRIBUTE_NORMAL for anything else, with FILE_ATTRIBUTE_READONLY for
// a file without its owner's write bit. INVALID_FILE_ATTRIBUTES with the
// last error otherwise: ERROR_FILE_NOT_FOUND for a free name,
// ERROR_FILENAME_EXCED_RANGE for one too long to be a name.
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))
#define FILE_ATTRIBUTE_READONLY 0x01
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80
DWORD GetFileAttributesW(LPCWSTR name);

// Opens what a name stands for, to ask about it through DeviceIoControl
// (OPEN_EXISTING: with FILE_FLAG_OPEN_REPARSE_POINT a link is opened as
// itself, not as the file it names; that handle is for DeviceIoControl and
// CloseHandle only), or creates a new file for reading and writing
// (CREATE_NEW), which fails with ERROR_FILE_EXISTS whenever anything holds
// the name: a file, a folder, a link, even one to nothing. A new file takes
// the permissions of the security descriptor given (GetFileSecurityW's),
// else the ordinary ones of a new file. Other dispositions fail with
// ERROR_INVALID_PARAMETER. INVALID_HANDLE_VALUE with the last error on
// failure.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_SHARE_READ 0x1
#define FILE_SHARE_WRITE 0x2
#define FILE_SHARE_DELETE 0x4
#define CREATE_NEW 1
#define OPEN_EXISTING 3
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, struct _SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);

// A C-runtime descriptor for a file handle CreateFileW gave, which the
// descriptor then owns: closing it closes the handle. -1 with EBADF for
// any other handle. The flags (_O_TEXT, _O_BINARY) change nothing here.
int _open_osfhandle(intptr_t handle, int flags);

// FSCTL_GET_REPARSE_POINT on a handle of a link: what the link holds, in the
// layout below (ERROR_NOT_A_REPARSE_POINT for anything else; ERROR_MORE_DATA
// when `out` is too small). Other codes fail with ERROR_INVALID_PARAMETER.
#define FSCTL_GET_REPARSE_POINT 0x000900A8
#define IO_REPARSE_TAG_SYMLINK 0xA000000C
#define SYMLINK_FLAG_RELATIVE 1
#define MAXIMUM_REPARSE_DATA_BUFFER_SIZE (16 * 1024)
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPVOID overlapped);

namespace standin {
// Closes a handle CreateFileW gave; false for any other handle.
bool closeFileHandle(HANDLE handle);
// How many handles CreateFileW gave are not closed yet.
std::size_t openFileHandles();
}  // namespace standin
#endif  // _WIN32

// What FSCTL_GET_REPARSE_POINT gives for a symbolic link: the head of the
// driver kit's REPARSE_DATA_BUFFER, which <windows.h> leaves out. Offsets
// and lengths count bytes from PathBuffer.
struct SymbolicLinkReparseData {
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    DWORD Flags;
    WCHAR PathBuffer[1];
};
