// Tick counts, time formatting and sleeping, with the clocks and the sleep
// under the tests' control.

#include "platform/windows/win_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/windows/win_faults.h"

namespace {

// The fixture resets the fixed clocks, the sleep mode and every forced failure both before and
// after each test, so nothing set in one test carries into the next.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::resetTime();
        standin::clearFailures();
    }
    void TearDown() override {
        standin::resetTime();
        standin::clearFailures();
    }
};

// Measured on steady_clock, so changes to the wall clock cannot disturb the sleep timings.
long long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// ---- GetTickCount ------------------------------------------------------

TEST_F(TimeTest, FixedTickCountMovesOnlyWhenTold) {
    // Once set, the count stays fixed across reads until it is advanced or set again.
    standin::setTickCount(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTickCount(), 1000u);
    standin::advanceTickCount(250);
    EXPECT_EQ(GetTickCount(), 1250u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which in 32 bits is 0x10.
    standin::setTickCount(0xFFFFFFF0u);
    standin::advanceTickCount(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u) << "wraps like the 32-bit counter";
}

TEST_F(TimeTest, RealTickCountRuns) {
    // Windows moves the count in steps of about 16 ms, so a pause shows up
    // less one step or so.
    const DWORD first = GetTickCount();
    Sleep(100);
    const DWORD later = GetTickCount();
    // The unsigned subtraction still gives the right span if the count wraps between the two
    // reads; the loose lower bound allows for the coarse steps of the real count.
    EXPECT_GE(later - first, 50u);
    EXPECT_LT(later - first, 5000u);
}

TEST_F(TimeTest, AdvancingARunningClockFixesItFirst) {
    const DWORD before = GetTickCount();
    // Advancing a count that is still running fixes it at its current value and then adds, so
    // later reads give at least before + 100000 and stay there.
    standin::advanceTickCount(100000);
    const DWORD fixed = GetTickCount();
    EXPECT_GE(fixed - before, 100000u);
    EXPECT_EQ(GetTickCount(), fixed);
    standin::useRealTickCount();
    // Back on the real count, the jump disappears and only real elapsed time separates the reads.
    EXPECT_LT(GetTickCount() - before, 100000u);
}

TEST_F(TimeTest, TickCountAnswersZeroWhenMadeToFail) {
    standin::setTickCount(1000);
    // One forced failure makes only the next call answer 0; the call after it reads the fixed
    // count again.
    standin::failCall("GetTickCount");
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_EQ(GetTickCount(), 1000u);
}

// How many calls a failure covers: a count, every call (-1), or none (0).
TEST_F(TimeTest, FailuresCoverAsManyCallsAsAsked) {
    standin::setTickCount(1000);
    // Each case lists what five successive calls return after failCall with that count, where 0
    // marks a failed call and 1000 the fixed count.
    const struct {
        int times;
        std::vector<DWORD> ticks;  // five calls
    } cases[] = {
        {1, {0, 1000, 1000, 1000, 1000}},
        {3, {0, 0, 0, 1000, 1000}},
        {-1, {0, 0, 0, 0, 0}},
        {0, {1000, 1000, 1000, 1000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.times);
        // Failures are cleared for each case; otherwise the -1 case would keep failing calls in
        // the 0 case after it.
        standin::clearFailures();
        standin::failCall("GetTickCount", c.times);
        std::vector<DWORD> ticks;
        for (int call = 0; call < 5; ++call) ticks.push_back(GetTickCount());
        EXPECT_EQ(ticks, c.ticks);
    }
}

// ---- GetTimeFormatA ------------------------------------------------------

struct PictureCase {
    const char* picture;
    WORD hour, minute, second;
    const char* text;
};

// Combines the time fixture with value parameters, so each picture case runs with the clocks
// reset.
class TimePicture : public TimeTest, public ::testing::WithParamInterface<PictureCase> {};

// The printer hook lets gtest name a failing case by its picture and expected text instead of raw
// struct bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.picture << " -> " << c.text; }

TEST_P(TimePicture, FormatsTheFixedLocalTime) {
    const PictureCase& c = GetParam();
    standin::setLocalTime(c.hour, c.minute, c.second);
    char out[200];
    // A null time makes the call format the local time fixed just above.
    const int written = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, c.picture, out, sizeof out);
    // The returned count includes the NUL, hence strlen + 1; for the empty picture that is 1.
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.text)) + 1);
    EXPECT_STREQ(out, c.text);
}

// Quoted text is copied as it stands, a doubled quote inside quotes gives one quote, HHH formats
// as HH, an unclosed quote runs to the end, and h shows both 0 and 12 as 12. For example, 14:03:07
// with "hh:mm tt" gives "02:03 PM".
INSTANTIATE_TEST_SUITE_P(Pictures, TimePicture,
                         ::testing::Values(PictureCase{"HH':'mm':'ss", 14, 3, 7, "14:03:07"},
                                           PictureCase{"HH':'mm':'ss", 0, 0, 0, "00:00:00"},
                                           PictureCase{"HH':'mm':'ss", 23, 59, 59, "23:59:59"},
                                           PictureCase{"H:m:s", 9, 5, 3, "9:5:3"},
                                           PictureCase{"hh:mm tt", 14, 3, 7, "02:03 PM"},
                                           PictureCase{"h t", 0, 0, 0, "12 A"},
                                           PictureCase{"h tt", 12, 0, 0, "12 PM"},
                                           PictureCase{"'It''s' HH 'o''clock'", 9, 0, 0, "It's 09 o'clock"},
                                           PictureCase{"HHH", 7, 0, 0, "07"},
                                           PictureCase{"HH 'x", 14, 0, 0, "14 x"},
                                           PictureCase{"", 7, 0, 0, ""}));

TEST_F(TimeTest, FormatsAGivenTimeRatherThanTheClock) {
    // The fixed 01:02:03 is set only to show that a time passed in the call takes precedence over
    // it.
    standin::setLocalTime(1, 2, 3);
    SYSTEMTIME time{};
    time.wHour = 18;
    time.wMinute = 30;
    time.wSecond = 45;
    char out[32];
    ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, "HH':'mm':'ss", out, sizeof out), 0);
    EXPECT_STREQ(out, "18:30:45");
}

TEST_F(TimeTest, RealLocalTimeHasTheShapeOfATime) {
    char out[32];
    // The result is 9, eight characters and the NUL; positions 2 and 5 hold the separators
    // whatever the actual time is.
    ASSERT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH':'mm':'ss", out, sizeof out), 9);
    EXPECT_EQ(out[2], ':');
    EXPECT_EQ(out[5], ':');
}

TEST_F(TimeTest, BufferSizeIsAskedForOrRespected) {
    standin::setLocalTime(14, 3, 7);
    // A null buffer with size 0 asks for the length needed, 9 including the NUL.
    EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH':'mm':'ss", nullptr, 0), 9);
    char out[12];
    // Filling the buffer with 'Z' makes any write past the given size visible.
    std::memset(out, 'Z', sizeof out);
    SetLastError(0);
    // Eight bytes hold the text but not its NUL, so the call fails.
    EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH':'mm':'ss", out, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Windows (Wine) fills what fits before failing; nothing goes past it.
    for (size_t i = 8; i < sizeof out; ++i) EXPECT_EQ(out[i], 'Z') << "nothing written past the buffer";
    // Exactly 9 bytes fits; out[9] still being 'Z' shows that nothing was written beyond the
    // count.
    EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH':'mm':'ss", out, 9), 9);
    EXPECT_STREQ(out, "14:03:07");
    EXPECT_EQ(out[9], 'Z') << "nothing written past the NUL";
}

TEST_F(TimeTest, BadArgumentsFail) {
    char out[32];
    SYSTEMTIME bad{};
    // An hour of 24 is out of range, so the given time is refused with ERROR_INVALID_PARAMETER.
    bad.wHour = 24;
    const struct {
        const char* name;
        DWORD flags;
        const SYSTEMTIME* time;
        const char* picture;
        DWORD error;
    } cases[] = {
        {"hour 24", 0, &bad, "HH", ERROR_INVALID_PARAMETER},
#ifndef _WIN32
        // The stand-in formats pictures only; Windows takes the locale's
        // own picture for none and knows flags such as 1 (no minutes).
        {"no picture", 0, nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {"flags", 1, nullptr, "HH", ERROR_INVALID_FLAGS},
#endif
    };
    for (const auto& c : cases) {
        // The last error is cleared first, so a value left by an earlier call cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, c.flags, c.time, c.picture, out, sizeof out), 0) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // The forced failure covers only the next call; the call after it formats normally again.
    standin::failCall("GetTimeFormatA");
    EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH", out, sizeof out), 0);
    EXPECT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH", out, sizeof out), 0);
}

// ---- Sleep ---------------------------------------------------------------

TEST_F(TimeTest, RecordedSleepReturnsAtOnceAndMovesAFixedClock) {
    // In recorded mode, Sleep logs its argument and adds it to the fixed tick count without
    // pausing. Nineteen one-second sleeps return almost at once and move the count from 5000 to
    // 24000; Sleep(0) is logged but adds nothing.
    standin::setSleepMode(standin::SleepMode::Recorded);
    standin::setTickCount(5000);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 19; ++i) Sleep(1000);
    Sleep(0);
    EXPECT_LT(elapsedMs(start), 500);
    const std::vector<DWORD> expected = [] {
        std::vector<DWORD> sleeps(19, 1000);
        sleeps.push_back(0);
        return sleeps;
    }();
    EXPECT_EQ(standin::recordedSleeps(), expected);
    EXPECT_EQ(GetTickCount(), 5000u + 19000u);
    standin::clearRecordedSleeps();
    EXPECT_TRUE(standin::recordedSleeps().empty());
}

TEST_F(TimeTest, ScaledSleepRecordsTheAskedTimeAndPausesAFraction) {
    // Each asked time is recorded in full, while the pause is only a fraction of it; the 30 ms
    // lower bound is 3 x 1000 / 100.
    standin::setSleepMode(standin::SleepMode::Scaled, 100);
    EXPECT_EQ(standin::sleepMode(), standin::SleepMode::Scaled);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) Sleep(1000);
    const long long took = elapsedMs(start);
    EXPECT_GE(took, 30);
    EXPECT_LT(took, 1000);
    EXPECT_EQ(standin::recordedSleeps(), std::vector<DWORD>(3, 1000));
}

TEST_F(TimeTest, RealSleepPausesAndRecordsNothing) {
    // Real is the mode left behind by the fixture's reset.
    EXPECT_EQ(standin::sleepMode(), standin::SleepMode::Real);
    const auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(elapsedMs(start), 20);
    EXPECT_TRUE(standin::recordedSleeps().empty());
}

TEST_F(TimeTest, FailedSleepNeitherPausesNorRecords) {
    standin::setSleepMode(standin::SleepMode::Recorded);
    standin::failCall("Sleep");
    // A failed sleep is swallowed whole: nothing is recorded, and the next call is recorded as
    // usual.
    Sleep(1000);
    EXPECT_TRUE(standin::recordedSleeps().empty());
    Sleep(1000);
    EXPECT_EQ(standin::recordedSleeps().size(), 1u);
}

TEST_F(TimeTest, ResetBringsBackTheRealClocksAndSleep) {
    standin::setTickCount(1);
    standin::setLocalTime(1, 1, 1);
    // A scaled mode and a recorded sleep leave state behind for resetTime to undo.
    standin::setSleepMode(standin::SleepMode::Scaled, 0);
    Sleep(1);
    standin::resetTime();
    EXPECT_EQ(standin::sleepMode(), standin::SleepMode::Real);
    EXPECT_TRUE(standin::recordedSleeps().empty());
    // Back on the real count, which is not expected to read exactly 1.
    EXPECT_NE(GetTickCount(), 1u);
}

}  // namespace
