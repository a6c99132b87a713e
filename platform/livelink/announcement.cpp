/*
 * Running renderers make themselves known through files named renderer_<pid>.announce in a shared
 * folder. A renderer writes its record to a .tmp file and then renames it into place, so a reader
 * sees either no file or a whole one. A reader lists names that match the prefix and the suffix,
 * then parses the key and value lines of each file. It drops any record whose recorded start time
 * differs from the live process's, and sorts what is left by announcement time. Paths are UTF-8
 * text everywhere: on Windows they are converted to wide strings for the system calls, while POSIX
 * uses them as they are.
 */
#include "platform/livelink/announcement.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
// Windows itself, not the host's stand-in controls: renderers and the
// renderer's library must not take failures a test meant for the host.
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace livelink {
namespace {

// Both ends are checked by announcementNames, so a half-written "renderer_12.announce.tmp" never
// matches the suffix and is never read.
constexpr const char kPrefix[] = "renderer_";
constexpr const char kSuffix[] = ".announce";

namespace fs = std::filesystem;

#ifdef _WIN32

// Paths are UTF-8 text, Windows names files in UTF-16: malformed bytes
// become U+FFFD rather than an exception.
fs::path pathOf(const std::string& utf8) {
    if (utf8.empty()) return fs::path();
    // The first call only measures the UTF-16 length, and the second call fills a string of that
    // size.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) return fs::path();
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
    return fs::path(wide);
}

int64_t currentProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

bool makeFolders(const std::string& folder) {
    // MinGW's library may throw on names it cannot convert, error code or not.
    try {
        std::error_code error;
        fs::create_directories(pathOf(folder), error);
        // Success is judged by whether the folder exists afterwards, so a folder that was already
        // there counts as made.
        return fs::is_directory(pathOf(folder), error);
    } catch (const std::exception&) {
        return false;
    }
}

FILE* openFile(const std::string& path, bool forWriting) {
    // Binary mode on Windows, so the newline-separated lines are written and read without
    // translation.
    return _wfopen(pathOf(path).c_str(), forWriting ? L"wb" : L"rb");
}

// Replaces the file of an earlier process that had the same id.
bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(pathOf(from).c_str(), pathOf(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void removeFile(const std::string& path) { _wremove(pathOf(path).c_str()); }

std::string utf8Of(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// Windows' temporary folder is the user's own.
std::string defaultDirectory() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    std::string base;
    if (length > 0 && length <= MAX_PATH) {
        base = utf8Of(std::wstring(temp, length));
    } else if (const char* variable = std::getenv("TEMP")) {
        base = variable;
    }
    if (base.empty()) base = ".";
    // Example: a temporary folder of "C:\Temp" gives "C:\Temp\vellora-livelink", while a folder
    // that already ends in a separator gets no second one.
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    return base + "vellora-livelink";
}

#else

fs::path pathOf(const std::string& utf8) { return fs::path(utf8); }

int64_t currentProcessId() { return static_cast<int64_t>(getpid()); }

bool makeFolders(const std::string& folder) {
    std::string partial;
    for (size_t i = 0; i <= folder.size(); ++i) {
        // Each prefix that ends just before a '/' is created, and so is the full path. For
        // "/tmp/a/b" that means "/tmp", "/tmp/a" and "/tmp/a/b", while i > 0 skips an empty prefix
        // before a leading slash.
        if (i == folder.size() || (folder[i] == '/' && i > 0)) {
            partial = folder.substr(0, i);
            // Mode 0700 leaves the folder to its owner, and a part that already exists is not an
            // error.
            if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FILE* openFile(const std::string& path, bool forWriting) { return std::fopen(path.c_str(), forWriting ? "w" : "r"); }

// POSIX rename replaces an existing target in one step, so a reader never sees the file missing or
// half-written.
bool replaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void removeFile(const std::string& path) { std::remove(path.c_str()); }

// Shared by all users: the folder carries the user's id.
std::string defaultDirectory() {
    const char* temp = std::getenv("TMPDIR");
    std::string base = (temp != nullptr && *temp != '\0') ? temp : "/tmp";
    // The user id keeps the folders of different users apart inside the shared temporary folder.
    return base + "/vellora-livelink-" + std::to_string(getuid());
}

#endif

uint64_t wallClockNs() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

// The announcement files of a folder, by name; none when it cannot be read.
std::vector<std::string> announcementNames(const std::string& folder) {
    std::vector<std::string> names;
    const size_t prefixLength = std::strlen(kPrefix);
    const size_t suffixLength = std::strlen(kSuffix);
    try {
        std::error_code error;
        for (fs::directory_iterator it(pathOf(folder), error), end; !error && it != end; it.increment(error)) {
            std::string name;
            try {
                name = it->path().filename().u8string();
            } catch (const std::exception&) {
                continue;  // not one of ours: those names are ASCII
            }
            // Both prefix and suffix are nine characters, so the name must be longer than 18 and
            // hold at least one character between them: "renderer_.announce" is rejected.
            if (name.size() <= prefixLength + suffixLength || name.compare(0, prefixLength, kPrefix) != 0 ||
                name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0) {
                continue;
            }
            names.push_back(name);
        }
    } catch (const std::exception&) {
        // MinGW's library may throw, error code or not: what was listed stays.
    }
    return names;
}

// One "key value" pair per line; unknown keys are skipped, a missing key
// makes the whole file unusable.
bool parseAnnouncement(FILE* file, Announcement& out) {
    // Lines longer than 127 characters are read in pieces, and the keys of this format fit easily.
    char line[128];
    int seen = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char key[32];
        unsigned long long value = 0;
        // A line without a key followed by a number is skipped, so blank lines and stray text do
        // no harm.
        if (std::sscanf(line, "%31s %llu", key, &value) != 2) continue;
        // A value out of range does not set its bit, so the file is rejected unless a later valid
        // line for that key sets it. When a key repeats, the last valid value wins.
        if (std::strcmp(key, "version_major") == 0 && value <= 1000000) {
            out.version_major = static_cast<int>(value);
            seen |= 1;
        } else if (std::strcmp(key, "process_id") == 0 && value <= INT32_MAX) {
            out.process_id = static_cast<int64_t>(value);
            seen |= 2;
        } else if (std::strcmp(key, "livelink_port") == 0 && value <= 65535) {
            out.livelink_port = static_cast<int>(value);
            seen |= 4;
        } else if (std::strcmp(key, "process_start") == 0) {
            out.process_start = value;
            seen |= 8;
        } else if (std::strcmp(key, "announced_ns") == 0) {
            out.announced_ns = value;
            seen |= 16;
        }
    }
    // Each of the five keys sets its own bit, and 31 means all five were seen.
    return seen == 31;
}

}  // namespace

std::string announceDirectory() {
    const char* configured = std::getenv("VELLORA_LIVELINK_DIR");
    // An empty variable counts as unset.
    if (configured != nullptr && *configured != '\0') return configured;
    return defaultDirectory();
}

std::string announcementPath(const std::string& folder, int64_t processId) {
    // A forward slash is used on Windows too, where the system accepts it as a separator.
    return folder + "/" + kPrefix + std::to_string(processId) + kSuffix;
}

std::string writeAnnouncement(const std::string& folder, int versionMajor, int port) {
    if (!makeFolders(folder)) return std::string();
    const int64_t pid = currentProcessId();
    const std::string path = announcementPath(folder, pid);
    const std::string temporary = path + ".tmp";
    FILE* file = openFile(temporary, true);
    if (file == nullptr) return std::string();
    // The start time recorded here is what readers compare against. If it is 0 because the lookup
    // failed, readers reject the file.
    std::fprintf(file,
                 "version_major %d\nprocess_id %" PRId64 "\nlivelink_port %d\n"
                 "process_start %" PRIu64 "\nannounced_ns %" PRIu64 "\n",
                 versionMajor, pid, port, processStartTime(pid), wallClockNs());
    // Buffered write errors may show up only when the file is closed, so the result of fclose
    // decides success.
    const bool written = std::fclose(file) == 0;
    if (!written || !replaceFile(temporary, path)) {
        removeFile(temporary);
        return std::string();
    }
    return path;
}

std::vector<Announcement> readAnnouncements(const std::string& folder) {
    std::vector<Announcement> found;
    for (const std::string& name : announcementNames(folder)) {
        FILE* file = openFile(folder + "/" + name, false);
        if (file == nullptr) continue;
        Announcement record;
        const bool parsed = parseAnnouncement(file, record);
        std::fclose(file);
        // A start time of 0 means no start time could be taken, so such a record can never be
        // matched to a live process.
        if (!parsed || record.process_id <= 0 || record.process_start == 0) continue;
        // A renderer killed without cleaning up leaves its file; its pid may
        // since belong to another process, which the start time tells apart.
        if (processStartTime(record.process_id) != record.process_start) continue;
        found.push_back(record);
    }
    // Ties in announcement time are broken by process id, so the order is the same on every read.
    std::sort(found.begin(), found.end(), [](const Announcement& a, const Announcement& b) {
        if (a.announced_ns != b.announced_ns) return a.announced_ns < b.announced_ns;
        return a.process_id < b.process_id;
    });
    return found;
}

std::string instancesXml(const std::vector<Announcement>& renderers) {
    std::string xml = "<instances>\n";
    for (const Announcement& renderer : renderers) {
        // Only the version, the process id and the port are reported. Example:
        // <instance><version_major>3</version_major><process_id>42</process_id><livelink_port>7000</livelink_port></instance>.
        xml += " <instance>\n  <version_major>" + std::to_string(renderer.version_major) +
               "</version_major>\n  <process_id>" + std::to_string(renderer.process_id) +
               "</process_id>\n  <livelink_port>" + std::to_string(renderer.livelink_port) +
               "</livelink_port>\n </instance>\n";
    }
    xml += "</instances>\n";
    return xml;
}

#ifdef _WIN32

// The creation time of the process (FILETIME units); a process that has
// ended but whose handle someone still holds counts as not running.
uint64_t processStartTime(int64_t processId) {
    // Process ids are DWORD values on Windows, so anything outside that range cannot name a
    // process.
    if (processId <= 0 || processId > UINT32_MAX) return 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) return 0;
    uint64_t start = 0;
    DWORD exitCode = 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE &&
        GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        // FILETIME splits one 64-bit count into two 32-bit halves, which are joined here with the
        // high half first.
        start = (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }
    CloseHandle(process);
    return start;
}

#else

uint64_t processStartTime(int64_t processId) {
    if (processId <= 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%" PRId64 "/stat", processId);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return 0;
    char text[1024];
    // At most 1023 bytes are read, leaving room for the terminating zero. The fields up to the
    // start time fit within that.
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    // The command name may hold blanks and parentheses: fields resume after
    // the last ")". Then: state (field 3) ... starttime (field 22).
    const char* rest = std::strrchr(text, ')');
    if (rest == nullptr) return 0;
    ++rest;
    char state = 0;
    unsigned long long start = 0;
    // The pid and the command name are fields 1 and 2, so the first token after ")" is field 3.
    // Example: "7 (a) b) S 1 …" resumes at " S 1", and the state is 'S'.
    int field = 2;
    const char* cursor = rest;
    while (*cursor != '\0' && field < 22) {
        while (*cursor == ' ') ++cursor;
        if (*cursor == '\0') break;
        ++field;
        if (field == 3) state = *cursor;
        // The start time is counted in clock ticks since boot, which stays the same for the whole
        // life of one process.
        if (field == 22) start = std::strtoull(cursor, nullptr, 10);
        while (*cursor != ' ' && *cursor != '\0') ++cursor;
    }
    // A line that stops before field 22, and a process that is a zombie ('Z') or dead ('X'), both
    // give 0.
    if (field != 22 || state == 'Z' || state == 'X') return 0;
    return start;
}

#endif

}  // namespace livelink
