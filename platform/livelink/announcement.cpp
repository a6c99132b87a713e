#include "platform/livelink/announcement.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace livelink {
namespace {

constexpr const char kPrefix[] = "renderer_";
constexpr const char kSuffix[] = ".announce";

bool makeFolders(const std::string& folder) {
    std::string partial;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || (folder[i] == '/' && i > 0)) {
            partial = folder.substr(0, i);
            if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t wallClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// One "key value" pair per line; unknown keys are skipped, a missing key
// makes the whole file unusable.
bool parseAnnouncement(FILE* file, Announcement& out) {
    char line[128];
    int seen = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char key[32];
        unsigned long long value = 0;
        if (std::sscanf(line, "%31s %llu", key, &value) != 2) continue;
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
    return seen == 31;
}

}  // namespace

std::string announceDirectory() {
    const char* configured = std::getenv("VELLORA_LIVELINK_DIR");
    if (configured != nullptr && *configured != '\0') return configured;
    const char* temp = std::getenv("TMPDIR");
    std::string base = (temp != nullptr && *temp != '\0') ? temp : "/tmp";
    return base + "/vellora-livelink-" + std::to_string(getuid());
}

std::string announcementPath(const std::string& folder, int64_t processId) {
    return folder + "/" + kPrefix + std::to_string(processId) + kSuffix;
}

std::string writeAnnouncement(const std::string& folder, int versionMajor, int port) {
    if (!makeFolders(folder)) return std::string();
    const int64_t pid = getpid();
    const std::string path = announcementPath(folder, pid);
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) return std::string();
    std::fprintf(file,
                 "version_major %d\nprocess_id %" PRId64 "\nlivelink_port %d\n"
                 "process_start %" PRIu64 "\nannounced_ns %" PRIu64 "\n",
                 versionMajor, pid, port, processStartTime(pid), wallClockNs());
    const bool written = std::fclose(file) == 0;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return std::string();
    }
    return path;
}

std::vector<Announcement> readAnnouncements(const std::string& folder) {
    std::vector<Announcement> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    const size_t prefixLength = std::strlen(kPrefix);
    const size_t suffixLength = std::strlen(kSuffix);
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefixLength + suffixLength || name.compare(0, prefixLength, kPrefix) != 0 ||
            name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0) {
            continue;
        }
        FILE* file = std::fopen((folder + "/" + name).c_str(), "r");
        if (file == nullptr) continue;
        Announcement record;
        const bool parsed = parseAnnouncement(file, record);
        std::fclose(file);
        if (!parsed || record.process_id <= 0 || record.process_start == 0) continue;
        // A renderer killed without cleaning up leaves its file; its pid may
        // since belong to another process, which the start time tells apart.
        if (processStartTime(record.process_id) != record.process_start) continue;
        found.push_back(record);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const Announcement& a, const Announcement& b) {
        if (a.announced_ns != b.announced_ns) return a.announced_ns < b.announced_ns;
        return a.process_id < b.process_id;
    });
    return found;
}

std::string instancesXml(const std::vector<Announcement>& renderers) {
    std::string xml = "<instances>\n";
    for (const Announcement& renderer : renderers) {
        xml += " <instance>\n  <version_major>" + std::to_string(renderer.version_major) +
               "</version_major>\n  <process_id>" + std::to_string(renderer.process_id) +
               "</process_id>\n  <livelink_port>" + std::to_string(renderer.livelink_port) +
               "</livelink_port>\n </instance>\n";
    }
    xml += "</instances>\n";
    return xml;
}

uint64_t processStartTime(int64_t processId) {
    if (processId <= 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%" PRId64 "/stat", processId);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return 0;
    char text[1024];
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
    int field = 2;
    const char* cursor = rest;
    while (*cursor != '\0' && field < 22) {
        while (*cursor == ' ') ++cursor;
        if (*cursor == '\0') break;
        ++field;
        if (field == 3) state = *cursor;
        if (field == 22) start = std::strtoull(cursor, nullptr, 10);
        while (*cursor != ' ' && *cursor != '\0') ++cursor;
    }
    if (field != 22 || state == 'Z' || state == 'X') return 0;
    return start;
}

}  // namespace livelink
