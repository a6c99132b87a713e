// The tick clock, time formatting and Sleep with the stand-in's controls:
// on Windows in front of the real calls, here in their place.
#define VELLORA_WIN32_REAL_CALLS
#include "platform/windows/win_time.h"

#include "platform/windows/win_faults.h"
#include "platform/windows/win_text.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The state behind every clock and sleep control, shared by all threads; each reader and writer
// takes mutex first. The fixed values stay in place when their flags are cleared and are simply
// ignored.
struct TimeControl {
    std::mutex mutex;
    bool tickFixed = false;
    DWORD fixedTick = 0;
    bool localTimeFixed = false;
    SYSTEMTIME fixedLocalTime{};
    standin::SleepMode sleepMode = standin::SleepMode::Real;
    DWORD sleepDivisor = 1;
    std::vector<DWORD> sleeps;
};

TimeControl& control() {
    // Created on first use, so the controls work from any static initialiser that calls them.
    static TimeControl state;
    return state;
}

#ifdef _WIN32
DWORD realTickCount() { return GetTickCount(); }

void realSleep(DWORD milliseconds) { Sleep(milliseconds); }
#else
DWORD realTickCount() {
    // The cast to DWORD keeps the low 32 bits of the millisecond count, so this clock wraps after
    // 2^32 ms, just like GetTickCount.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

SYSTEMTIME realLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Seconds come from to_time_t and the milliseconds from the same instant modulo 1000, so both
    // parts describe one moment.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    SYSTEMTIME time{};
    // tm counts years from 1900 and months from 0, while SYSTEMTIME counts calendar years and
    // months from 1.
    time.wYear = static_cast<WORD>(local.tm_year + 1900);
    time.wMonth = static_cast<WORD>(local.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time.wDay = static_cast<WORD>(local.tm_mday);
    time.wHour = static_cast<WORD>(local.tm_hour);
    time.wMinute = static_cast<WORD>(local.tm_min);
    time.wSecond = static_cast<WORD>(local.tm_sec);
    time.wMilliseconds = static_cast<WORD>(ms);
    return time;
}

void realSleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

SYSTEMTIME currentLocalTime() {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Copies the fixed time under the lock, so a concurrent setLocalTime never leaves half-written
    // fields.
    return state.localTimeFixed ? state.fixedLocalTime : realLocalTime();
}

void appendNumber(std::string& out, unsigned value, bool twoDigits) {
    // Pads only in the two-digit form: 7 gives "07", and 15 gives "15" in either form.
    if (twoDigits && value < 10) out += '0';
    out += std::to_string(value);
}

// Expands a time picture. An unclosed quote runs to the end, as on Windows.
void expandPicture(const SYSTEMTIME& time, const char* picture, std::string& out) {
    for (const char* p = picture; *p != '\0';) {
        const char c = *p;
        if (c == '\'') {
            ++p;
            for (;;) {
                // The literal text before an unclosed quote has already been added to out, and the
                // rest of the picture is dropped.
                if (*p == '\0') return;
                if (*p == '\'') {
                    if (p[1] == '\'') {
                        out += '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                out += *p++;
            }
            continue;
        }
        if (c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't') {
            size_t run = 0;
            while (p[run] == c) ++run;
            p += run;
            const bool two = run >= 2;
            switch (c) {
            case 'H': appendNumber(out, time.wHour, two); break;
            // Midnight and noon print as 12, not 0.
            case 'h': appendNumber(out, time.wHour % 12 == 0 ? 12u : time.wHour % 12u, two); break;
            case 'm': appendNumber(out, time.wMinute, two); break;
            case 's': appendNumber(out, time.wSecond, two); break;
            default: out += two ? (time.wHour < 12 ? "AM" : "PM") : (time.wHour < 12 ? "A" : "P"); break;
            }
            continue;
        }
        // Every other character, including letters such as 'd' or 'M', is copied as it stands.
        out += c;
        ++p;
    }
}
#endif

}  // namespace

DWORD STANDIN_CALL(GetTickCount)() {
    // A forced failure is answered before the lock is taken, so it neither reads nor changes the
    // clock state.
    if (standin::consumeFailure("GetTickCount")) return 0;
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.tickFixed ? state.fixedTick : realTickCount();
}

#ifdef _WIN32
// A fixed local time stands for the current one; the rest is Windows' own.
int vellora_GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out,
                           int outSize) {
    if (standin::consumeFailure("GetTimeFormatA")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The fixed time is copied into a local before the lock is released, so the pointer handed to
    // Windows stays valid without holding the mutex during the real call.
    SYSTEMTIME fixed{};
    if (time == nullptr) {
        TimeControl& state = control();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.localTimeFixed) {
            fixed = state.fixedLocalTime;
            time = &fixed;
        }
    }
    return GetTimeFormatA(locale, flags, time, format, out, outSize);
}
#else
int GetTimeFormatA(LCID /*locale*/, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out,
                   int outSize) {
    if (standin::consumeFailure("GetTimeFormatA")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Any flag at all is refused with ERROR_INVALID_FLAGS; the other argument errors give
    // ERROR_INVALID_PARAMETER.
    if (format == nullptr || flags != 0 || outSize < 0 || (outSize > 0 && out == nullptr)) {
        SetLastError(flags != 0 ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const SYSTEMTIME when = time != nullptr ? *time : currentLocalTime();
    // Only the time-of-day fields are range-checked; the date fields are never read.
    if (when.wHour > 23 || when.wMinute > 59 || when.wSecond > 59 || when.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    expandPicture(when, format, text);
    // needed includes the NUL: "HH:mm" at 9:05 gives "09:05" and 6, so an outSize of 5 fails and
    // nothing is written to out.
    const int needed = static_cast<int>(text.size()) + 1;
    if (outSize == 0) return needed;
    if (outSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return needed;
}
#endif

void STANDIN_CALL(Sleep)(DWORD milliseconds) {
    if (standin::consumeFailure("Sleep")) return;
    TimeControl& state = control();
    DWORD pause = milliseconds;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        switch (state.sleepMode) {
        case standin::SleepMode::Real:
            break;
        case standin::SleepMode::Recorded:
            // Recorded mode returns while still holding the lock and never waits; a fixed tick
            // clock moves by the full time asked, and a running one is left alone.
            state.sleeps.push_back(milliseconds);
            if (state.tickFixed) state.fixedTick += milliseconds;
            return;
        case standin::SleepMode::Scaled:
            state.sleeps.push_back(milliseconds);
            // Integer division: 250 ms with a divisor of 100 waits 2 ms, and anything below the
            // divisor waits 0. The divisor is never 0 because setSleepMode clamps it.
            pause = milliseconds / state.sleepDivisor;
            break;
        }
    }
    // The real wait happens outside the lock, so other threads can read the clocks and change the
    // controls while this one sleeps.
    realSleep(pause);
}

namespace standin {

void setTickCount(DWORD ticks) {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.tickFixed = true;
    state.fixedTick = ticks;
}

void advanceTickCount(DWORD milliseconds) {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A running clock is first fixed at its current real value, so the advance is measured from
    // now; the DWORD addition wraps in the same way as the real clock.
    if (!state.tickFixed) {
        state.tickFixed = true;
        state.fixedTick = realTickCount();
    }
    state.fixedTick += milliseconds;
}

void useRealTickCount() {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.tickFixed = false;
}

void setLocalTime(WORD hour, WORD minute, WORD second) {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.localTimeFixed = true;
    // Zeroing first leaves the milliseconds and day of week at 0. The date fields get constants
    // that GetTimeFormatA never prints.
    state.fixedLocalTime = SYSTEMTIME{};
    state.fixedLocalTime.wYear = 2024;
    state.fixedLocalTime.wMonth = 1;
    state.fixedLocalTime.wDay = 1;
    state.fixedLocalTime.wHour = hour;
    state.fixedLocalTime.wMinute = minute;
    state.fixedLocalTime.wSecond = second;
}

void useRealLocalTime() {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.localTimeFixed = false;
}

void setSleepMode(SleepMode mode, DWORD divisor) {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sleepMode = mode;
    // Clamped so that Scaled mode never divides by zero.
    state.sleepDivisor = divisor < 1 ? 1 : divisor;
}

SleepMode sleepMode() {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.sleepMode;
}

std::vector<DWORD> recordedSleeps() {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Returned by value, so later sleeps do not change a list that the caller already holds.
    return state.sleeps;
}

void clearRecordedSleeps() {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sleeps.clear();
}

// The fixed tick and time values themselves are not cleared; with their flags off they are ignored
// until a setter fixes them again.
void resetTime() {
    TimeControl& state = control();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.tickFixed = false;
    state.localTimeFixed = false;
    state.sleepMode = SleepMode::Real;
    state.sleepDivisor = 1;
    state.sleeps.clear();
}

}  // namespace standin
