/*
 * Keeps one process-wide log stream and turns each message into a single prefixed line.
 * log_accepts is asked first: it rejects levels above kLogReportingLevel, then calls
 * acquire_log_file, which tries to open sceneapi.log in the resource folder read for majors 5 to
 * 20, on every call until one open succeeds. Log::start_line writes the file name, line, time
 * stamp and level word into the line's stream, and Output2FILE::output writes and flushes the
 * finished line. The millisecond field counts from a first tick shared under a mutex;
 * reset_log_state closes the stream and forgets that tick.
 */
#include "log.h"

#include "install_lookup.h"
#include "platform/windows/win_services.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <mutex>

namespace {

// The log reads the resource folder of any installed major version.
constexpr int kLogMinMajor = 5;
constexpr int kLogMaxMajor = 20;

// Stays null until acquire_log_file opens the file; while it is null, log_accepts refuses every
// message and output drops any line it is given.
FILE* log_stream = nullptr;

// taken separates an unset tick from a real tick of 0, and the mutex lets several threads stamp
// lines at once.
struct FirstTick {
    std::mutex mutex;
    bool taken = false;
    DWORD tick = 0;
};

// A function-local static is built at its first call, so the mutex exists before any first use,
// whatever order the statics are initialised in.
FirstTick& first_tick() {
    static FirstTick first;
    return first;
}

// The tick of the process's first time stamp, taken at the first call.
DWORD first_tick_count() {
    FirstTick& first = first_tick();
    std::lock_guard<std::mutex> lock(first.mutex);
    if (!first.taken) {
        first.tick = GetTickCount();
        first.taken = true;
    }
    return first.tick;
}

// Keeps the text after the last '/' or '\\': "a/b\\c.cpp" gives "c.cpp", and a path that ends in a
// separator gives "".
const char* file_name_of(const char* source_path) {
    if (source_path == nullptr) return "";
    const char* name = source_path;
    for (const char* p = source_path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

}  // namespace

const char* log_level_word(LogLevel level) {
    static const char* const words[] = {"ERROR",  "WARNING", "INFO",   "DEBUG", "DEBUG1",
                                        "DEBUG2", "DEBUG3",  "DEBUG4", "NONE"};
    const int index = static_cast<int>(level);
    // A value outside 0..8, such as a cast of 12, gives "NONE" rather than reading past the table.
    return index >= 0 && index <= static_cast<int>(LogLevel::None) ? words[index] : "NONE";
}

FILE** acquire_log_file() {
    if (log_stream != nullptr) return &log_stream;
    const std::wstring folder = read_resource_folder(kLogMinMajor, kLogMaxMajor);
    if (folder.empty()) return &log_stream;
    const std::wstring path = join_path(folder, L"sceneapi.log");
    // A log that has grown to the limit starts afresh with this process.
    const wchar_t* mode = file_size(path) < kLogRestartSize ? L"a" : L"w";
    log_stream = _wfopen(path.c_str(), mode);
    if (log_stream == nullptr) {
        // Only stderr hears of the failure; log_stream stays null, so the next admitted message
        // tries the open again.
        std::cerr << "could not open log file:" << std::endl;
        std::perror("opening log");
    }
    return &log_stream;
}

std::string log_time_stamp() {
    char clock[200];
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH':'mm':'ss", clock, sizeof clock) == 0) {
        return "Error in NowTime()";
    }
    // Counted from the first time stamp, not the wall clock's millisecond.
    // Unsigned, so the field stays 0..999 when the tick counter wraps.
    const DWORD first = first_tick_count();
    // With first = 4294967000 and a wrapped tick of 200, elapsed is 496, so the field reads 496.
    const DWORD elapsed = GetTickCount() - first;
    char stamp[256];
    std::snprintf(stamp, sizeof stamp, "%s.%03ld", clock, static_cast<long>(elapsed % 1000));
    return stamp;
}

void reset_log_state() {
    if (log_stream != nullptr) std::fclose(log_stream);
    log_stream = nullptr;
    FirstTick& first = first_tick();
    std::lock_guard<std::mutex> lock(first.mutex);
    // The stale tick stays in place, but taken = false makes the next time stamp record a fresh
    // one.
    first.taken = false;
}

void Output2FILE::output(const std::string& line) {
    if (log_stream == nullptr) return;
    std::fprintf(log_stream, "%s", line.c_str());
    // Flushing each line keeps the file complete up to the last message, even if the process ends
    // without closing it.
    std::fflush(log_stream);
}

template <typename OutputPolicy>
std::ostringstream& Log<OutputPolicy>::start_line(LogLevel level, const char* source_file, int line) {
    line_ << file_name_of(source_file) << ':' << line << ' ' << "- " << log_time_stamp() << ' '
          << log_level_word(level) << ": " << ' ';
    return line_;
}

template class Log<Output2FILE>;

bool log_accepts(LogLevel level) {
    // Compared as ints, so Debug4 (7) admits every level except None (8).
    if (static_cast<int>(level) > static_cast<int>(kLogReportingLevel)) return false;
    return *acquire_log_file() != nullptr;
}
