// The first time stamp of a process that never logged before: its own
// executable, so that no earlier test has reset or taken the first tick.

#include "log.h"

#include <gtest/gtest.h>

#include "platform/windows/win_time.h"
#include "tests/fixtures/scratch.h"

namespace {

TEST(LogFreshProcess, MillisecondsOfTheFirstTimeStampAreZero) {
    testing_support::ScratchDir scratch;
    const testing_support::Installation install =
        testing_support::addInstallation(scratch, HKEY_CURRENT_USER, L"Vellora 9");
    standin::setTickCount(987654321);
    standin::setLocalTime(23, 59, 59);
    SCENEAPI_LOG_AT(LogLevel::Info, "f.cpp", 9) << "first";
    standin::setTickCount(987654321 + 42);
    SCENEAPI_LOG_AT(LogLevel::Info, "f.cpp", 10) << "second";
    EXPECT_EQ(testing_support::readFile(install.resourceFolder + "/sceneapi.log"),
              testing_support::textModeBytes("f.cpp:9 - 23:59:59.000 INFO:  first\nf.cpp:10 - 23:59:59.042 INFO:  second\n"));
    reset_log_state();
    standin::registry().clear();
    standin::resetTime();
}

}  // namespace
