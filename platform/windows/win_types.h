#pragma once
// Basic Windows types, sized as on Win64. wchar_t is 32-bit here and 16-bit
// on Windows; every buffer size counts characters, never bytes.

#ifdef _WIN32
#ifdef VELLORA_SHIPPING
// The plug-in as it ships calls Windows directly.
#include "platform/windows/win32/windows_api.h"
#else
#include "platform/windows/win32/controls.h"
#endif
#else
#include <cstdint>

#include "platform/windows/win_errors.h"

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef wchar_t WCHAR;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef void* LPVOID;
typedef void* HANDLE;
typedef DWORD LCID;
typedef void (*FARPROC)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#endif  // _WIN32
