#pragma once
// Wide text to and from the system's ANSI code page in fixed buffers. Text
// that does not fit is not cut: the buffer is left empty and the call says
// so, because a shortened path or name would name something else.

#include <cstddef>

// WideCharToMultiByte with CP_ACP and WC_COMPOSITECHECK; characters the code
// page lacks come out as the conversion gives them.
bool wideToAnsi(const wchar_t* text, char* out, int outBytes);

// MultiByteToWideChar with the given code page (0 is CP_ACP; or CP_UTF8) and no
// flags.
bool ansiToWide(const char* text, wchar_t* out, int outChars, unsigned codePage = 0);
