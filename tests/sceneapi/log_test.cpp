// The scene API log: exact lines under a fixed clock, the levels, the
// 20 MiB restart, and the log's absence or failure to open.

#include "log.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "install_lookup.h"
#include "platform/windows/win_faults.h"
#include "tests/fixtures/scratch.h"

using testing_support::addInstallation;
using testing_support::Installation;
using testing_support::readFile;
using testing_support::ScratchDir;

namespace {

// Tick count that SetUp gives the clock. The first successful time stamp of a test records the
// tick, and each later line shows the ticks elapsed since then, modulo 1000, as its milliseconds.
constexpr DWORD kFirstTick = 100000;

// Each test starts with no log state, an empty registry, no injected failures, a fixed clock at
// 14:03:07 and one installation under HKEY_CURRENT_USER. The log is expected in that
// installation's resource folder.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the log file and first tick kept from an earlier test. Without this, a test would
        // append to another test's log and measure milliseconds from another test's first tick.
        reset_log_state();
        standin::registry().clear();
        standin::clearFailures();
        standin::setTickCount(kFirstTick);
        standin::setLocalTime(14, 3, 7);
        // The installation must be registered before any message, because the log finds its folder
        // through the registry when it first opens.
        install_ = addInstallation(scratch_, HKEY_CURRENT_USER, L"Vellora 9");
        logPath_ = install_.resourceFolder + "/sceneapi.log";
    }
    void TearDown() override {
        // Runs the reset again so the next test, or a later suite in the same executable, starts
        // from a fresh process state.
        reset_log_state();
        standin::registry().clear();
        standin::clearFailures();
        standin::resetTime();
    }

    std::string logText() const { return readFile(logPath_); }

    ScratchDir scratch_;
    Installation install_;
    std::string logPath_;
};

TEST_F(LogTest, LineNamesFileLineTimeLevelAndMessage) {
    // The path mixes backslashes and slashes, and only the text after the last separator appears.
    // The line reads name:line, a dash, the time with milliseconds, the level word, a colon and
    // two spaces, then the message.
    SCENEAPI_LOG_AT(LogLevel::Warning, "C:\\src\\importers/sceneapi/dev/velloralive_loader.cpp", 234)
        << "NO shared handle";
    EXPECT_EQ(logText(), testing_support::textModeBytes("velloralive_loader.cpp:234 - 14:03:07.000 WARNING:  NO shared handle\n"));
}

TEST_F(LogTest, MacroNamesTheCallersSourceLine) {
    // The macro sits on the line after this one, so the two statements must stay adjacent.
    const int line = __LINE__ + 1;
    SCENEAPI_LOG(LogLevel::Info) << "here " << 42 << ' ' << 1.5;
    EXPECT_EQ(logText(), testing_support::textModeBytes("log_test.cpp:" + std::to_string(line) + " - 14:03:07.000 INFO:  here 42 1.5\n"));
}

TEST_F(LogTest, EveryLevelUpToDebug4IsWrittenWithItsWord) {
    const struct {
        LogLevel level;
        const char* word;
    } levels[] = {
        {LogLevel::Error, "ERROR"},   {LogLevel::Warning, "WARNING"}, {LogLevel::Info, "INFO"},
        {LogLevel::Debug, "DEBUG"},   {LogLevel::Debug1, "DEBUG1"},   {LogLevel::Debug2, "DEBUG2"},
        {LogLevel::Debug3, "DEBUG3"}, {LogLevel::Debug4, "DEBUG4"},   {LogLevel::None, nullptr},
    };
    std::string expected;
    // Every level is written in turn, but LogLevel::None has no word and produces no line. Only
    // the admitted levels add to the expected text.
    for (const auto& l : levels) {
        SCENEAPI_LOG_AT(l.level, "a.cpp", 1) << "m";
        if (l.word != nullptr) expected += std::string("a.cpp:1 - 14:03:07.000 ") + l.word + ":  m\n";
    }
    EXPECT_EQ(logText(), testing_support::textModeBytes(expected));
    EXPECT_STREQ(log_level_word(LogLevel::None), "NONE");
}

// A level outside the enumeration takes the word of NONE and never reads
// outside the words.
TEST_F(LogTest, LevelsOutsideTheEnumerationReadNoWordOutsideTheTable) {
    // Values below zero and from 9 upward all map to NONE.
    for (const int level : {-1, -2, INT_MIN, 9, INT_MAX}) {
        EXPECT_STREQ(log_level_word(static_cast<LogLevel>(level)), "NONE") << level;
    }
    // Unlike LogLevel::None, the out-of-range value -1 is written to the log, with the word NONE.
    SCENEAPI_LOG_AT(static_cast<LogLevel>(-1), "o.cpp", 4) << "below";
    EXPECT_EQ(logText(), testing_support::textModeBytes("o.cpp:4 - 14:03:07.000 NONE:  below\n"));
}

// A source that ends in a separator, such as "dir/", leaves an empty file name in the line.
TEST_F(LogTest, SourceFileIsTheTextAfterTheLastSeparatorOfEitherKind) {
    const struct {
        const char* source;
        const char* name;
    } cases[] = {
        {"a/b/c.cpp", "c.cpp"},   {"a\\b\\c.cpp", "c.cpp"}, {"a\\b/c.cpp", "c.cpp"},
        {"a/b\\c.cpp", "c.cpp"},  {"c.cpp", "c.cpp"},       {"dir/", ""},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCENEAPI_LOG_AT(LogLevel::Info, c.source, 7) << "x";
        expected += std::string(c.name) + ":7 - 14:03:07.000 INFO:  x\n";
    }
    EXPECT_EQ(logText(), testing_support::textModeBytes(expected));
}

TEST_F(LogTest, MillisecondsCountFromTheFirstTimeStamp) {
    const struct {
        DWORD tick;
        const char* millis;
    } steps[] = {
        {kFirstTick, "000"},        {kFirstTick + 7, "007"},     {kFirstTick + 42, "042"},
        {kFirstTick + 999, "999"},  {kFirstTick + 1000, "000"},  {kFirstTick + 123456, "456"},
        {kFirstTick - 1, "295"},  // counter set back: (2^32 - 1) mod 1000, never negative
    };
    std::string expected;
    // The milliseconds are the unsigned 32-bit difference from the first tick, modulo 1000. For
    // example, kFirstTick + 123456 is 123456 ms later, so the line shows 456.
    for (const auto& step : steps) {
        standin::setTickCount(step.tick);
        SCENEAPI_LOG_AT(LogLevel::Debug, "t.cpp", 3) << step.tick;
        expected += std::string("t.cpp:3 - 14:03:07.") + step.millis + " DEBUG:  " + std::to_string(step.tick) + "\n";
    }
    EXPECT_EQ(logText(), testing_support::textModeBytes(expected));
}

TEST_F(LogTest, MillisecondsSurviveTheTickCounterWrapping) {
    // The seconds come from the local time, which stays at 14:03:07. Only the milliseconds follow
    // the tick count across the wrap.
    standin::setTickCount(0xFFFFFF00u);
    SCENEAPI_LOG_AT(LogLevel::Info, "w.cpp", 1) << "before";
    standin::setTickCount(0x10u);  // 0x110 = 272 ms later
    SCENEAPI_LOG_AT(LogLevel::Info, "w.cpp", 2) << "after";
    EXPECT_EQ(logText(), testing_support::textModeBytes("w.cpp:1 - 14:03:07.000 INFO:  before\nw.cpp:2 - 14:03:07.272 INFO:  after\n"));
}

// The same case as the fresh-process executable, checked here after SetUp's reset.
TEST_F(LogTest, FirstTimeStampOfAProcessIsZeroWhateverTheClockShows) {
    standin::setTickCount(987654321);
    standin::setLocalTime(23, 59, 59);
    SCENEAPI_LOG_AT(LogLevel::Info, "f.cpp", 9) << "first";
    EXPECT_EQ(logText(), testing_support::textModeBytes("f.cpp:9 - 23:59:59.000 INFO:  first\n"));
}

TEST_F(LogTest, UnformattableTimeIsReplacedByAnErrorText) {
    // When time formatting fails, the whole time text is replaced and the level word still
    // follows. The second message then shows 000 even though five ticks passed.
    standin::failCall("GetTimeFormatA");
    SCENEAPI_LOG_AT(LogLevel::Error, "e.cpp", 5) << "no time";
    standin::setTickCount(kFirstTick + 5);
    SCENEAPI_LOG_AT(LogLevel::Error, "e.cpp", 6) << "time";
    // The first tick is taken at the first successful time stamp.
    EXPECT_EQ(logText(), testing_support::textModeBytes("e.cpp:5 - Error in NowTime() ERROR:  no time\ne.cpp:6 - 14:03:07.000 ERROR:  time\n"));
}

TEST_F(LogTest, MessagesAreAppendedToAnExistingLog) {
    // The earlier line is written as raw bytes, not through text mode.
    testing_support::writeFile(logPath_, "earlier line\n");
    SCENEAPI_LOG_AT(LogLevel::Info, "a.cpp", 1) << "one";
    reset_log_state();  // as a later process would
    SCENEAPI_LOG_AT(LogLevel::Info, "a.cpp", 2) << "two";
    // The earlier line was written as it stands; the log appends in text mode.
    EXPECT_EQ(logText(), "earlier line\n" + testing_support::textModeBytes("a.cpp:1 - 14:03:07.000 INFO:  one\n"
                                                                           "a.cpp:2 - 14:03:07.000 INFO:  two\n"));
}

// The size the log has before the message, and whether the message is expected to start a fresh
// log.
struct SizeCase {
    off_t size;
    bool emptied;
};

class LogRestart : public LogTest, public ::testing::WithParamInterface<SizeCase> {};

// The limit is 20971520 bytes, 20 × 1024 × 1024. A log of that size or larger is emptied before
// the line is written, while 20971519 bytes still appends.
TEST_P(LogRestart, LogOfTwentyMebibytesStartsAfresh) {
    testing_support::writeFile(logPath_, "");
    // Truncating the empty file to a larger length extends it with zero bytes, so no real content
    // has to be written.
    ASSERT_EQ(::truncate(logPath_.c_str(), GetParam().size), 0);
    SCENEAPI_LOG_AT(LogLevel::Info, "r.cpp", 1) << "next process";
    const std::string line = testing_support::textModeBytes("r.cpp:1 - 14:03:07.000 INFO:  next process\n");
    const uint64_t size = file_size(testing_support::widen(logPath_));
    if (GetParam().emptied) {
        EXPECT_EQ(logText(), line);
    } else {
        // When the log was not emptied, the file must be exactly the old size plus the new line.
        ASSERT_EQ(size, static_cast<uint64_t>(GetParam().size) + line.size());
        EXPECT_EQ(logText().substr(static_cast<size_t>(GetParam().size)), line);
    }
}

// Names each parameter by its byte count in the test output.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " bytes"; }

INSTANTIATE_TEST_SUITE_P(Sizes, LogRestart,
                         ::testing::Values(SizeCase{0, false}, SizeCase{20971519, false}, SizeCase{20971520, true},
                                           SizeCase{20971521, true}));

TEST_F(LogTest, LogStaysOpenOnceOpened) {
    SCENEAPI_LOG_AT(LogLevel::Info, "o.cpp", 1) << "one";
    // acquire_log_file yields a pointer to the FILE* the log holds.
    FILE* const opened = *acquire_log_file();
    // With the registry cleared, the installation can no longer be found. The second message must
    // still reach the same open file, with no new lookup.
    standin::registry().clear();  // the installation goes away
    SCENEAPI_LOG_AT(LogLevel::Info, "o.cpp", 2) << "two";
    EXPECT_EQ(*acquire_log_file(), opened);
    EXPECT_EQ(logText(), testing_support::textModeBytes("o.cpp:1 - 14:03:07.000 INFO:  one\no.cpp:2 - 14:03:07.000 INFO:  two\n"));
}

// Counts how often the message was built.
struct Counted {
    // operator<< increments this count. A count of zero proves that the message was never
    // streamed.
    int* count;
};
std::ostream& operator<<(std::ostream& out, const Counted& counted) {
    ++*counted.count;
    return out << "counted";
}

TEST_F(LogTest, NothingIsBuiltForALevelThatIsNotAdmitted) {
    int built = 0;
    // None is not admitted: the argument is never formatted and no file is created. Debug4 is
    // admitted, so its message is built once.
    SCENEAPI_LOG_AT(LogLevel::None, "n.cpp", 1) << Counted{&built};
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(testing_support::pathExists(logPath_)) << "not even the file is opened";
    SCENEAPI_LOG_AT(LogLevel::Debug4, "n.cpp", 2) << Counted{&built};
    EXPECT_EQ(built, 1);
}

TEST_F(LogTest, MacroIsOneStatementInsideIfAndElse) {
    // The unbraced if/else compiles and pairs correctly only if the macro expands to a single
    // statement.
    for (bool which : {true, false}) {
        if (which)
            SCENEAPI_LOG_AT(LogLevel::Info, "i.cpp", 1) << "then";
        else
            SCENEAPI_LOG_AT(LogLevel::Info, "i.cpp", 2) << "else";
    }
    EXPECT_EQ(logText(), testing_support::textModeBytes("i.cpp:1 - 14:03:07.000 INFO:  then\ni.cpp:2 - 14:03:07.000 INFO:  else\n"));
}

TEST_F(LogTest, NoInstallationMeansNoLogAndNoComplaint) {
    // Without any installation, messages are dropped silently. Nothing is built or written to
    // standard error, acquire_log_file yields null, and no file appears.
    standin::registry().clear();
    int built = 0;
    ::testing::internal::CaptureStderr();
    SCENEAPI_LOG_AT(LogLevel::Error, "x.cpp", 1) << Counted{&built};
    SCENEAPI_LOG_AT(LogLevel::Error, "x.cpp", 2) << Counted{&built};
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(built, 0);
    EXPECT_EQ(*acquire_log_file(), nullptr);
    EXPECT_FALSE(testing_support::pathExists(logPath_));
}

TEST_F(LogTest, LogReadsTheResourceFolderOfVersionsFiveToTwenty) {
    standin::registry().clear();
    // Both installations are under HKEY_LOCAL_MACHINE. Vellora 21 is registered too, yet the line
    // lands in version 5's folder.
    const Installation five = addInstallation(scratch_, HKEY_LOCAL_MACHINE, L"Vellora 5");
    addInstallation(scratch_, HKEY_LOCAL_MACHINE, L"Vellora 21");
    SCENEAPI_LOG_AT(LogLevel::Info, "v.cpp", 1) << "five";
    EXPECT_EQ(readFile(five.resourceFolder + "/sceneapi.log"),
              testing_support::textModeBytes("v.cpp:1 - 14:03:07.000 INFO:  five\n"));
}

struct OpenFailureCase {
    const char* name;
    // When true, opening is made to fail by injection. When false, a real folder occupies the
    // log's path.
    bool useFaultInjection;  // else the log's name is taken by a folder
    const char* reason;
};

class LogOpenFailure : public LogTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(LogOpenFailure, ComplainsOnStandardErrorAndTriesAgainNextTime) {
    const OpenFailureCase& c = GetParam();
    if (c.useFaultInjection) {
        // The open fails three times: once for each of the two messages and once for
        // acquire_log_file below.
        standin::failCall("_wfopen", 3);  // two messages and the check below
    } else {
        ASSERT_TRUE(testing_support::makeFolder(logPath_));
    }
    int built = 0;
    ::testing::internal::CaptureStderr();
    SCENEAPI_LOG_AT(LogLevel::Error, "x.cpp", 1) << Counted{&built};
    SCENEAPI_LOG_AT(LogLevel::Error, "x.cpp", 2) << Counted{&built};
    // acquire_log_file also tries to open the log, which produces the third complaint.
    const bool opened = *acquire_log_file() != nullptr;
    const std::string complaint = std::string("could not open log file:\nopening log: ") + c.reason + "\n";
    // Each failed attempt prints the complaint again. A failure is not remembered, so every
    // message retries the open.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), complaint + complaint + complaint);
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(opened);
    if (c.useFaultInjection) {
        // The next message opens the log after all.
        SCENEAPI_LOG_AT(LogLevel::Error, "x.cpp", 3) << "now";
        EXPECT_EQ(logText(), testing_support::textModeBytes("x.cpp:3 - 14:03:07.000 ERROR:  now\n"));
    }
}

void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

// The lambda names each instance after its case name, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, LogOpenFailure,
                         ::testing::Values(OpenFailureCase{"OpenRefused", true, "Permission denied"},
                                           OpenFailureCase{"NameTakenByAFolder", false, testing_support::kFolderOpenReason}),
                         [](const ::testing::TestParamInfo<OpenFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
