#pragma once
// Tick counts, local time formatting and sleeping. All three are real by
// default; tests fix the clocks and make Sleep record instead of wait
// through the controls in namespace standin below.

#include <vector>

#include "platform/windows/win_types.h"

#ifndef _WIN32
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

// Milliseconds since the machine started, wrapping after 49.7 days.
// A forced failure (standin::failCall) answers 0.
DWORD GetTickCount();

// Formats a time of day with a picture of h, hh, H, HH, m, mm, s, ss, t, tt
// and 'quoted' literal text ('' is a quote). A null time means the current
// local time. Returns the characters written with the NUL; an output size of
// 0 asks for the size needed; a buffer too small fails with 0 and
// ERROR_INSUFFICIENT_BUFFER. Only picture-driven formatting is offered, so
// the locale is accepted and ignored.
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format,
                   LPSTR out, int outSize);

// Pauses the calling thread (see standin::SleepMode). A forced failure
// returns at once without pausing or recording.
void Sleep(DWORD milliseconds);
#endif  // _WIN32

namespace standin {

// GetTickCount answers `ticks` until the clock moves or becomes real again.
void setTickCount(DWORD ticks);
// Moves the fixed tick clock forward; fixes it at the real value first when
// it was running.
void advanceTickCount(DWORD milliseconds);
void useRealTickCount();

// The current local time that GetTimeFormatA sees when given no time.
void setLocalTime(WORD hour, WORD minute, WORD second);
void useRealLocalTime();

enum class SleepMode {
    Real,      // pauses for the time asked; nothing recorded (the default)
    Recorded,  // records the time asked and returns at once
    Scaled,    // records the time asked, then pauses for time / divisor
};
// `divisor` only matters for Scaled (values below 1 count as 1). In
// Recorded mode a fixed tick clock also moves forward by the time asked,
// so code that measures a pause sees it pass.
void setSleepMode(SleepMode mode, DWORD divisor = 1);
SleepMode sleepMode();
// The times asked of Sleep in Recorded and Scaled mode, in call order.
std::vector<DWORD> recordedSleeps();
void clearRecordedSleeps();

// Real clocks, real sleep, nothing recorded.
void resetTime();

}  // namespace standin
