#pragma once
// The scene API's diagnostic log: "sceneapi.log" in the renderer's resource
// folder, one line per message:
//
//   velloralive_loader.cpp:234 - 14:03:07.042 WARNING:  NO shared handle
//
// (source file name, line, local time of day with the milliseconds counted
// from the process's first time stamp, level, message).
//
// Write through the macro, which builds nothing unless the level is
// admitted and the log file is open:
//
//   SCENEAPI_LOG(LogLevel::Warning) << "NO shared handle";
//   SCENEAPI_LOG_AT(LogLevel::Debug4, __FILE__, 153) << text;  // a fixed line
//
// The log file is opened at the first admitted message and stays open for
// the life of the process; a log that has reached 20 MiB is started afresh
// at that moment. With no installation there is no log and no complaint.

#include <cstdio>
#include <sstream>
#include <string>

enum class LogLevel : int {
    Error = 0,
    Warning = 1,
    Info = 2,
    Debug = 3,
    Debug1 = 4,
    Debug2 = 5,
    Debug3 = 6,
    Debug4 = 7,
    None = 8,
};

// "ERROR", "WARNING", ..., "NONE"; "NONE" for values outside the levels.
const char* log_level_word(LogLevel level);

// Messages up to this level are written; None never is.
inline constexpr LogLevel kLogReportingLevel = LogLevel::Debug4;

// A log that has reached this size is emptied when the next process opens it.
inline constexpr unsigned long long kLogRestartSize = 0x1400000;  // 20 MiB

// The process-wide log stream slot, opening the log file when it is not open
// yet; the slot holds null while no log file could be opened.
FILE** acquire_log_file();

// "hh:mm:ss.mmm", or "Error in NowTime()" when the time cannot be formatted.
std::string log_time_stamp();

// Closes the log and forgets the first time stamp, as if the process had
// just started. For tests; nothing in the products calls it.
void reset_log_state();

// Output policy: one finished line, written with one fprintf and flushed.
class Output2FILE {
public:
    static void output(const std::string& line);
};

// One line of the log, collected in a stream and written when the object
// goes away. Use it as a temporary, one per message.
template <typename OutputPolicy>
class Log {
public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    virtual ~Log() {
        line_ << '\n';
        OutputPolicy::output(line_.str());
    }

    // Writes the line's prefix and returns the stream for the message.
    std::ostringstream& start_line(LogLevel level, const char* source_file, int line);

protected:
    std::ostringstream line_;
};

class FILELog : public Log<Output2FILE> {};

extern template class Log<Output2FILE>;

// True when a message of `level` would be written now: the level is
// admitted and the log file is open (opening it if needed).
bool log_accepts(LogLevel level);

// Makes the logging statement one expression, safe inside if/else.
struct LogStatementEnd {
    void operator&(std::ostream&) const {}
};

#define SCENEAPI_LOG_AT(level, source_file, source_line)  \
    !log_accepts(level) ? (void)0                         \
                        : LogStatementEnd() & FILELog().start_line((level), (source_file), (source_line))

#define SCENEAPI_LOG(level) SCENEAPI_LOG_AT(level, __FILE__, __LINE__)
