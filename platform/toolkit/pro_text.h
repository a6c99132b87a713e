#pragma once
// Text conversions of the TOOLKIT and the lookup of message-file texts.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

// Windows-1252, one byte per character ('?' for characters it lacks), so the
// narrow text has as many characters as the wide one: a ProName fits a
// ProCharName. Null in (either pointer), null out; otherwise returns `narrow`.
char* tkWideToChar(const wchar_t* wide, char* narrow);
// The inverse, one character per byte; returns `wide`, or null for null.
wchar_t* tkCharToWide(const char* narrow, wchar_t* wide);

// The text of `key` from the message file `file`, cut to one line (80
// characters). The texts take no arguments. A key the file lacks fails with
// PRO_TK_E_NOT_FOUND and leaves the buffer as it was.
ProError ProMessageToBuffer(ProLine buffer, const wchar_t* file, const char* key);

PRO_END_C_DECLS
