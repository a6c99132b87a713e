#pragma once
// Code-page conversion and wide formatting. The ANSI code page (CP_ACP) is
// Windows-1252 here, as on a Western Windows, so ANSI and UTF-8 text differ.

#include "platform/windows/win_types.h"

#ifndef _WIN32
#define CP_ACP 0
#define CP_UTF8 65001
#define WC_COMPOSITECHECK 0x00000200
#define MB_ERR_INVALID_CHARS 0x00000008

DWORD GetLastError();
void SetLastError(DWORD code);

// As on Windows: a length of -1 means NUL-terminated (the NUL is converted
// and counted); an output size of 0 asks for the size needed; an output too
// small fails with 0 and ERROR_INSUFFICIENT_BUFFER after filling what fits.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength,
                        LPWSTR out, int outChars);
// Characters outside the code page become the default character ('?' unless
// given); usedDefault, when not null, tells whether that happened.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength,
                        LPSTR out, int outBytes, LPCSTR defaultChar, BOOL* usedDefault);

// Windows formatting: %s takes a wide string. Writes at most 1024 characters
// with the NUL, as wsprintfW does, and returns the characters written.
int wsprintfW(LPWSTR out, LPCWSTR format, ...);
#endif  // _WIN32
