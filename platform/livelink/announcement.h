#pragma once
// How running renderers make themselves known to the live-link library: one
// small file per renderer in a shared folder, removed when it exits. Files
// of processes that are gone are ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace livelink {

struct Announcement {
    int version_major = 0;
    int64_t process_id = 0;
    int livelink_port = 0;
    // The kernel's start time of the process, to tell a reused pid apart.
    uint64_t process_start = 0;
    // Wall-clock nanoseconds of the announcement; lists are in this order.
    uint64_t announced_ns = 0;
};

// The folder named by VELLORA_LIVELINK_DIR, else "vellora-livelink-<uid>"
// in the system's temporary folder; on Windows, whose temporary folder is
// the user's own, "vellora-livelink" there.
std::string announceDirectory();

// Writes the announcement of the calling process (atomically, by rename);
// returns the file's path, empty on failure. Creates the folder if needed.
std::string writeAnnouncement(const std::string& folder, int versionMajor, int port);

// Running renderers of the folder, oldest announcement first.
std::vector<Announcement> readAnnouncements(const std::string& folder);

// The running-instance reply of the query interface for these renderers:
// <instances><instance><version_major>..</version_major><process_id>..
// </process_id><livelink_port>..</livelink_port></instance>...</instances>
std::string instancesXml(const std::vector<Announcement>& renderers);

// The announcement file of one process id in the folder.
std::string announcementPath(const std::string& folder, int64_t processId);

// Start time of a process as the kernel counts it; 0 when it does not run
// (a zombie counts as not running).
uint64_t processStartTime(int64_t processId);

}  // namespace livelink
