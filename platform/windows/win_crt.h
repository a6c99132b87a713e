#pragma once
// The C-runtime calls that only Windows has: wide-path streams and the
// descriptor calls behind redirecting standard output.

#include <cstdio>

#include "platform/windows/win_types.h"

#ifndef _WIN32
typedef int errno_t;

#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
errno_t _wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode);
int _fileno(FILE* stream);
int _dup(int fd);
int _dup2(int fd, int target);
int _close(int fd);
FILE* _fdopen(int fd, const char* mode);
// There is no text mode here; the call only answers the previous mode.
int _setmode(int fd, int mode);
#endif  // _WIN32
