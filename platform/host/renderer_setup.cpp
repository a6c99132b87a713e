#include "platform/host/renderer_setup.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/livelink/loopback.h"
#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

constexpr int kPortCount = 6;
const wchar_t* const kInstallKey = L"SOFTWARE\\Corvan\\Vellora 9";

int processNumber() {
#ifdef _WIN32
    return _getpid();
#else
    return ::getpid();
#endif
}

// An environment variable of this process that the processes it starts see.
void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());  // the C runtime's copy and the process's
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

// Puts the live library at `place`: a link here, a copy on Windows, where
// links need privileges.
void placeLibrary(const std::filesystem::path& library, const std::filesystem::path& place, std::error_code& failed) {
#ifdef _WIN32
    std::filesystem::copy_file(library, place, std::filesystem::copy_options::overwrite_existing, failed);
#else
    std::filesystem::create_symlink(library, place, failed);
#endif
}

// A block of consecutive loopback ports nobody listens on, or 0.
int freePortBlock() {
    for (int base = 41000 + (processNumber() % 400) * 40; base < 64000; base += kPortCount) {
        bool all = true;
        for (int port = base; port < base + kPortCount && all; ++port) all = livelink::loopbackPortFree(port);
        if (all) return base;
    }
    return 0;
}

}  // namespace

bool setUpRenderer(const std::string& root, const std::string& liveLibrary, const std::string& rendererProgram,
                   RendererSetup& setup, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path base = fs::absolute(root, failed);
    for (const char* folder : {"bin", "resources", "announce", "scenes"}) fs::create_directories(base / folder, failed);
    if (failed) {
        error = "cannot make the folders of " + base.string() + ": " + failed.message();
        return false;
    }
    // The scene library loads the live library by this name from BinFolder.
    const fs::path link = base / "bin" / "noxvelloralive6_64.so";
    fs::remove(link, failed);
    placeLibrary(fs::absolute(liveLibrary), link, failed);
    if (failed) {
        error = "cannot place the live library at " + link.string() + ": " + failed.message();
        return false;
    }
    const int firstPort = freePortBlock();
    if (firstPort == 0) {
        error = "no free block of loopback ports";
        return false;
    }
    setup.root = base.string();
    setup.sceneFolder = (base / "scenes").string();
    setEnvironment("VELLORA_LIVELINK_DIR", (base / "announce").string());
    setEnvironment("VELLORA_RENDERER_SCENE_DIR", setup.sceneFolder);

    auto& registry = standin::registry();
    registry.setString(HKEY_CURRENT_USER, kInstallKey, L"BinFolder", standin::fromUtf8((base / "bin").string()));
    registry.setString(HKEY_CURRENT_USER, kInstallKey, L"BinName", standin::fromUtf8(fs::absolute(rendererProgram).string()));
    registry.setString(HKEY_CURRENT_USER, kInstallKey, L"ResourceFolder", standin::fromUtf8((base / "resources").string()));
    registry.setDword(HKEY_CURRENT_USER, kInstallKey, L"LiveLinkPort", static_cast<DWORD>(firstPort));
    registry.setDword(HKEY_CURRENT_USER, kInstallKey, L"LiveLinkMaxPort", static_cast<DWORD>(firstPort + kPortCount - 1));
    if (!registry.publish((base / "registry.reg").string())) {
        error = "cannot write " + (base / "registry.reg").string();
        return false;
    }
    return true;
}

std::string newestStoredScene(const RendererSetup& setup) {
    namespace fs = std::filesystem;
    std::error_code failed;
    std::string newest;
    fs::file_time_type newestTime{};
    for (const auto& entry : fs::directory_iterator(setup.sceneFolder, failed)) {
        if (entry.path().extension() != ".txt") continue;
        const auto time = entry.last_write_time(failed);
        if (newest.empty() || time > newestTime) {
            newest = entry.path().string();
            newestTime = time;
        }
    }
    return newest;
}

}  // namespace host
