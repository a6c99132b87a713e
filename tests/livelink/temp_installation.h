#pragma once
// A throw-away renderer installation for live-link tests: a temporary
// folder with the live library in its BinFolder, the built renderer as
// BinName, a resource folder (where sceneapi.log goes), a free block of
// loopback ports, and the registry key "SOFTWARE\Corvan\Vellora <major>"
// published in a .reg file so that renderers started from this process see
// it. Renderers announce themselves and store scenes in folders of their
// own below the temporary folder, so tests running side by side never see
// each other's renderers. At teardown every renderer announced there, and
// every renderer the fixture started, is stopped.
//
// Renderers started by launch_renderer read the same registry and folders
// from the environment; with VELLORA_RENDERER_NO_ANNOUNCE set (ScopedEnv)
// they listen on the registry range without being listed. startRenderer
// passes further options: "--modelset NAME" / "--inactive-modelset NAME"
// (model sets shown from the start), "--refuse-live", "--idle-ms N";
// startHiddenRenderer starts one with "--no-announce".
//
// VELLORA_LIVELINK_MODULE and VELLORA_RENDERER_PATH name the built live
// library and renderer (compile definitions of the test targets).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "importers/sceneapi/dev/velloralive_loader.h"
#include "importers/sceneapi/log.h"
#include "platform/livelink/announcement.h"
#include "platform/livelink/loopback.h"
#include "platform/livelink/socket_calls.h"
#include "platform/livelink/wire_protocol.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_library.h"
#include "platform/windows/win_services.h"
#include "tests/fixtures/scratch.h"
#include "tests/livelink/test_processes.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>
#endif

namespace livelink_test {

inline const char* livelinkModulePath() { return VELLORA_LIVELINK_MODULE; }
inline const char* rendererPath() { return VELLORA_RENDERER_PATH; }

using testing_support::readFile;
using testing_support::widen;

inline bool fileExists(const std::string& path) { return testing_support::pathExists(path); }

// An export of a loaded module as the function it is: through the plain
// function pointer type, which converts to every other without complaint.
template <typename Function>
Function exportedFunction(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The library file name the loader looks for with an installed major version.
inline std::string liveLibraryName(int versionMajor, bool bits64 = true) {
    return std::string(versionMajor >= 6 ? "noxvelloralive6_" : "noxvelloralive") + (bits64 ? "64.so" : "32.so");
}

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        testing_support::setEnv(name, value);
    }
    ~ScopedEnv() {
        if (old_) {
            testing_support::setEnv(name_, old_->c_str());
        } else {
            testing_support::unsetEnv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

struct InstallationOptions {
    int version_major = 9;
    // Link the built live library into BinFolder under the name the loader
    // expects for version_major.
    bool library_in_bin_folder = true;
    // Write LiveLinkPort / LiveLinkMaxPort.
    bool with_ports = true;
    int port_count = 6;
    // Idle time of renderers started from this process (by launch or by
    // startRenderer), in ms.
    int renderer_idle_ms = 20000;
};

class TempInstallation {
public:
    explicit TempInstallation(InstallationOptions options = {})
        : options_(options),
          root_(scratch_.path()),
          announceEnv_("VELLORA_LIVELINK_DIR", root_ + "/announce"),
          sceneEnv_("VELLORA_RENDERER_SCENE_DIR", root_ + "/scenes"),
          idleEnv_("VELLORA_RENDERER_IDLE_MS", std::to_string(options.renderer_idle_ms)) {
        for (const char* folder : {"/bin", "/resources", "/announce", "/scenes"}) {
            testing_support::makeFolder(root_ + folder);
        }
        if (options_.library_in_bin_folder) {
            linkLibrary(binFolder() + "/" + liveLibraryName(options_.version_major));
        }
        pickFreePorts();
        standin::clearFailures();
        standin::clearLibraryLoadAttempts();
        standin::registry().clear();
        const std::wstring key = keyPath();
        standin::registry().setString(HKEY_CURRENT_USER, key, L"BinFolder", widen(binFolder()));
        standin::registry().setString(HKEY_CURRENT_USER, key, L"BinName", widen(rendererPath()));
        standin::registry().setString(HKEY_CURRENT_USER, key, L"ResourceFolder", widen(resourceFolder()));
        if (options_.with_ports) {
            standin::registry().setDword(HKEY_CURRENT_USER, key, L"LiveLinkPort", static_cast<DWORD>(firstPort_));
            standin::registry().setDword(HKEY_CURRENT_USER, key, L"LiveLinkMaxPort", static_cast<DWORD>(lastPort_));
        }
        publish();
        reset_log_state();
    }

    ~TempInstallation() {
        unload_live_library();
        stopRenderers();
        reset_log_state();
        standin::clearFailures();
        standin::registry().clear();
        testing_support::unsetEnv("VELLORA_STANDIN_REGISTRY");
    }

    TempInstallation(const TempInstallation&) = delete;
    TempInstallation& operator=(const TempInstallation&) = delete;

    const std::string& root() const { return root_; }
    std::string binFolder() const { return root_ + "/bin"; }
    std::string resourceFolder() const { return root_ + "/resources"; }
    std::string announceFolder() const { return root_ + "/announce"; }
    std::string sceneFolder() const { return root_ + "/scenes"; }
    std::string logPath() const { return resourceFolder() + "/sceneapi.log"; }
    std::string logText() const { return readFile(logPath()); }
    int versionMajor() const { return options_.version_major; }
    int firstPort() const { return firstPort_; }
    int lastPort() const { return lastPort_; }
    std::wstring keyPath() const { return L"SOFTWARE\\Corvan\\Vellora " + std::to_wstring(options_.version_major); }

    // Puts a live library (a link to `module`, by default the built one) at
    // `path`; on Windows a copy, as links there need privileges.
    static bool linkLibrary(const std::string& path, const char* module = livelinkModulePath()) {
        std::remove(path.c_str());
#ifdef _WIN32
        std::error_code failed;
        std::filesystem::copy_file(testing_support::fsPath(module), testing_support::fsPath(path), failed);
        const bool placed = !failed;
#else
        const bool placed = symlink(module, path.c_str()) == 0;
#endif
        if (!placed) ADD_FAILURE() << "cannot link " << path;
        return placed;
    }

    // Makes `module` the live library that the loader finds in BinFolder.
    void useLiveLibrary(const char* module) const {
        linkLibrary(binFolder() + "/" + liveLibraryName(options_.version_major), module);
    }

    // Saves the registry as it stands now for renderers started afterwards.
    void publish() {
        if (!standin::registry().publish(root_ + "/registry.reg")) ADD_FAILURE() << "registry not published";
    }

    // Starts a renderer with explicit options and waits until it has
    // announced itself; its process id, or -1 when it did not come up.
    // Further arguments ("--modelset", "Name", ...) are passed on.
    pid_t startRenderer(int versionMajor, const std::vector<std::string>& extra = {}) {
        const pid_t pid = spawn(rendererArguments(versionMajor, extra));
        if (pid > 0 && !waitForAnnouncement(pid)) {
            ADD_FAILURE() << "renderer " << pid << " did not announce itself";
            return -1;
        }
        return pid;
    }

    // Starts a renderer that listens on the port range without being listed
    // and waits until it answers there; its process id, or -1.
    pid_t startHiddenRenderer(int versionMajor) {
        const pid_t pid = spawn(rendererArguments(versionMajor, {"--no-announce"}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
            for (int port = firstPort_; port <= lastPort_; ++port) {
                if (pingedProcess(port) == pid) return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "hidden renderer " << pid << " did not come up";
        return -1;
    }

    // Starts a program and remembers it for teardown; -1 on failure.
    pid_t spawn(const std::vector<std::string>& args) {
        const pid_t pid = startProgram(args);
        if (pid > 0) started_.insert(pid);
        return pid;
    }

    // The announcement of a process once it is there (bounded wait).
    std::optional<livelink::Announcement> waitForAnnouncement(int64_t pid, int timeoutMs = 3000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            for (const livelink::Announcement& a : livelink::readAnnouncements(announceFolder())) {
                if (a.process_id == pid) return a;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

    // Waits until `count` renderers are announced; them, oldest first.
    std::vector<livelink::Announcement> waitForRenderers(size_t count, int timeoutMs = 3000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<livelink::Announcement> found;
        do {
            found = livelink::readAnnouncements(announceFolder());
            if (found.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return found;
    }

    std::vector<livelink::Announcement> runningRenderers() const {
        return livelink::readAnnouncements(announceFolder());
    }

    // Path of the n-th scene (from 1) a renderer stored.
    std::string scenePath(int64_t pid, int n = 1) const {
        return sceneFolder() + "/renderer_" + std::to_string(pid) + "_scene_" + std::to_string(n) + ".txt";
    }
    std::string storedScene(int64_t pid, int n = 1) const { return readFile(scenePath(pid, n)); }
    // Path of the preview picture the renderer draws beside that scene.
    std::string picturePath(int64_t pid, int n = 1) const {
        std::string path = scenePath(pid, n);
        return path.replace(path.size() - 4, 4, ".png");
    }

    // Waits for a process to end (reaping it when it is our child); true
    // when it ended within the time.
    static bool waitForExit(pid_t pid, int timeoutMs, int* status = nullptr) {
        return waitForProcessEnd(pid, timeoutMs, status);
    }

    // Kills a renderer at once (no goodbye) and reaps it.
    static void killRenderer(pid_t pid) {
        killProcess(pid);
        waitForExit(pid, 2000);
    }

    // Asks every renderer of this installation to quit (those announced, and
    // unannounced children of this process on the port range), kills those
    // that do not, and reaps them.
    void stopRenderers() {
        std::set<pid_t> pids(started_.begin(), started_.end());
        std::set<int> ports;
        for (const livelink::Announcement& a : livelink::readAnnouncements(announceFolder())) {
            pids.insert(static_cast<pid_t>(a.process_id));
            ports.insert(a.livelink_port);
        }
        for (int port = firstPort_; port > 0 && port <= lastPort_; ++port) {
            const long long pid = pingedProcess(port);
            if (pid > 0 && parentOf(pid) == currentProcessId()) {
                pids.insert(static_cast<pid_t>(pid));
                ports.insert(port);
            }
        }
        for (const int port : ports) {
            std::string reply;
            livelink::requestReply(port, livelink::kQuitRequest, reply, 64, 300);
        }
        for (const pid_t pid : pids) {
            if (!waitForExit(pid, 1000)) killRenderer(pid);
        }
        started_.clear();
    }

private:
    std::vector<std::string> rendererArguments(int versionMajor, const std::vector<std::string>& extra) const {
        std::vector<std::string> args = {rendererPath(), "--version", std::to_string(versionMajor), "--ports",
                                         std::to_string(firstPort_) + "-" + std::to_string(lastPort_),
                                         "--announce-dir", announceFolder(), "--scene-dir", sceneFolder(),
                                         "--idle-ms", std::to_string(options_.renderer_idle_ms)};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // The process id of the renderer answering a ping on the port, or -1.
    static long long pingedProcess(int port) {
        std::string pong;
        long long pid = 0;
        if (livelink::requestReply(port, livelink::kPingRequest, pong, 256, 200) &&
            std::sscanf(pong.c_str(), "PONG %*d %lld", &pid) == 1) {
            return pid;
        }
        return -1;
    }


    // A random block of free ports, so that tests running side by side do
    // not meet on the registry range.
    void pickFreePorts() {
        std::mt19937 random(static_cast<unsigned>(currentProcessId()) ^
                            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::uniform_int_distribution<int> base(20000, 60000);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int first = base(random);
            bool allFree = true;
            for (int port = first; port < first + options_.port_count && allFree; ++port) allFree = livelink::loopbackPortFree(port);
            if (allFree) {
                firstPort_ = first;
                lastPort_ = first + options_.port_count - 1;
                return;
            }
        }
        ADD_FAILURE() << "no free block of loopback ports";
    }

    InstallationOptions options_;
    testing_support::ScratchDir scratch_;  // removed with everything in it, last
    std::string root_;
    ScopedEnv announceEnv_;
    ScopedEnv sceneEnv_;
    ScopedEnv idleEnv_;
    int firstPort_ = 0;
    int lastPort_ = 0;
    std::set<pid_t> started_;
};

}  // namespace livelink_test
