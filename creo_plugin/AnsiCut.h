#pragma once
// Wide text in the ANSI code page for names, where a shortened name is
// better than none.

// Converts as much of `text` as fits into `outBytes` with its terminator,
// ending on a whole character; `out` is always terminated. Null text gives
// an empty name.
void wideToAnsiCut(const wchar_t* text, char* out, int outBytes);
