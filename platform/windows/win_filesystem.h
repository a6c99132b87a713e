#pragma once
// File status and shared-access opening with the C runtime's Windows names.
// Status modes carry Windows' type bits only (_S_IFDIR, _S_IFREG, _S_IFCHR,
// _S_IFIFO), so a test of S_IFDIR means "directory" and nothing else.

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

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
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
BOOL DeleteFileW(LPCWSTR path);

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

// The full path of the file open behind `file`, links resolved. The count
// of characters written without the NUL; when `size` is too small, the size
// needed with the NUL; 0 with the last error on failure.
#define FILE_NAME_NORMALIZED 0x0
#define VOLUME_NAME_DOS 0x0
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags);
#endif  // _WIN32
