#include "platform/host/renderer_setup.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/host/host_paths.h"
#include "platform/livelink/loopback.h"
#include "platform/renderer/file_bytes.h"
#include "platform/windows/win_registry_file.h"
#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

namespace fs = std::filesystem;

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
void setEnvironment(const wchar_t* name, const fs::path& value) {
#ifdef _WIN32
    _wputenv_s(name, value.c_str());  // the C runtime's copy and the process's
#else
    ::setenv(standin::toUtf8(name).c_str(), value.c_str(), 1);
#endif
}

// A name beside `target` that no other process or call uses.
fs::path scratchBeside(const fs::path& target) {
    static std::atomic<unsigned> made{0};
    fs::path scratch = target;
    scratch += ".part" + std::to_string(processNumber()) + "_" + std::to_string(made++);
    return scratch;
}

// Puts `from` at `to` in one step: replacing what is there, or only when
// nothing is (false then, when something is).
bool moveInPlace(const fs::path& from, const fs::path& to, bool replace) {
#ifdef _WIN32
    return MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
#else
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
    const bool linked = ::link(from.c_str(), to.c_str()) == 0;
    ::unlink(from.c_str());
    return linked;
#endif
}

std::string readWhole(const fs::path& path) {
    std::string bytes;
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) return bytes;
    renderer::readAll(file, bytes);
    std::fclose(file);
    return bytes;
}

bool writeWhole(const fs::path& path, const std::string& bytes) {
    std::FILE* file = openFile(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The live library at `place`: a link here, a copy on Windows, where links
// need privileges. One already there that is the library stays.
bool libraryInPlace(const fs::path& library, const fs::path& place) {
    std::error_code failed;
#ifdef _WIN32
    return fs::is_regular_file(place, failed) && fs::file_size(place, failed) == fs::file_size(library, failed) &&
           !failed && readWhole(place) == readWhole(library);
#else
    return fs::is_symlink(place, failed) && fs::read_symlink(place, failed) == library && !failed;
#endif
}

bool placeLibrary(const fs::path& library, const fs::path& place, std::string& error) {
    if (libraryInPlace(library, place)) return true;
    const fs::path scratch = scratchBeside(place);
    std::error_code failed;
    fs::remove(scratch, failed);
#ifdef _WIN32
    fs::copy_file(library, scratch, fs::copy_options::overwrite_existing, failed);
#else
    fs::create_symlink(library, scratch, failed);
#endif
    // Another host may have put it there meanwhile, and may be using it or
    // reading it (Windows then refuses the replacement for a moment).
    for (int attempt = 0; !failed && attempt < 50; ++attempt) {
        if (moveInPlace(scratch, place, true) || libraryInPlace(library, place)) {
            fs::remove(scratch, failed);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fs::remove(scratch, failed);
    error = "cannot place the live library at " + utf8Of(place) + (failed ? ": " + failed.message() : "");
    return false;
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

// What the installation's key names.
struct Installation {
    std::wstring binFolder, binName, resourceFolder;
};

std::wstring textOf(const standin::regtext::ValueEntry* value) {
    if (value == nullptr || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::wstring();
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    std::copy(value->data.begin(), value->data.begin() + text.size() * sizeof(wchar_t),
              reinterpret_cast<BYTE*>(&text[0]));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

bool numberOf(const standin::regtext::ValueEntry* value, int& number) {
    if (value == nullptr || value->type != REG_DWORD || value->data.size() != 4) return false;
    number = static_cast<int>(value->data[0] | value->data[1] << 8 | value->data[2] << 16 |
                              static_cast<uint32_t>(value->data[3]) << 24);
    return true;
}

// The first port of the installation the registry file describes, or 0
// when there is no file (`present` false) or it names another installation.
int portsInPlace(const fs::path& file, const Installation& wanted, bool& present) {
    using namespace standin::regtext;
    std::error_code failed;
    present = fs::exists(file, failed);
    const std::string bytes = present ? readWhole(file) : std::string();
    Hives hives;
    std::string error;
    std::vector<std::wstring> path;
    if (bytes.empty() || !parse(bytes, hives, error) || !splitKeyPath(kInstallKey, path)) return 0;
    const KeyNode* key = findKey(hives[0], path);
    int first = 0, last = 0;
    if (key == nullptr || textOf(findValue(*key, L"BinFolder")) != wanted.binFolder ||
        textOf(findValue(*key, L"BinName")) != wanted.binName ||
        textOf(findValue(*key, L"ResourceFolder")) != wanted.resourceFolder ||
        !numberOf(findValue(*key, L"LiveLinkPort"), first) || !numberOf(findValue(*key, L"LiveLinkMaxPort"), last) ||
        first < 1 || last != first + kPortCount - 1 || last > 65535) {
        return 0;
    }
    return first;
}

void setKeys(const Installation& installation, int firstPort) {
    auto& registry = standin::registry();
    registry.setString(HKEY_CURRENT_USER, kInstallKey, L"BinFolder", installation.binFolder);
    registry.setString(HKEY_CURRENT_USER, kInstallKey, L"BinName", installation.binName);
    registry.setString(HKEY_CURRENT_USER, kInstallKey, L"ResourceFolder", installation.resourceFolder);
    registry.setDword(HKEY_CURRENT_USER, kInstallKey, L"LiveLinkPort", static_cast<DWORD>(firstPort));
    registry.setDword(HKEY_CURRENT_USER, kInstallKey, L"LiveLinkMaxPort", static_cast<DWORD>(firstPort + kPortCount - 1));
}

// The registry file of the installation: the one in place when it names
// this installation, else this process's, put in place whole. Its ports
// in `firstPort`.
bool publishRegistry(const fs::path& file, const Installation& installation, int& firstPort, std::string& error) {
    // The registry is the process's: one set-up at a time writes it.
    static std::mutex publishing;
    std::lock_guard<std::mutex> lock(publishing);
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool stale = false;
        firstPort = portsInPlace(file, installation, stale);
        if (firstPort != 0) {
            setKeys(installation, firstPort);
            return true;
        }
        std::error_code failed;
        firstPort = freePortBlock();
        if (firstPort == 0) {
            error = "no free block of loopback ports";
            return false;
        }
        setKeys(installation, firstPort);
        const fs::path scratch = scratchBeside(file);
        if (!writeWhole(scratch, standin::registry().toRegText())) {
            fs::remove(scratch, failed);
            error = "cannot write " + utf8Of(scratch);
            return false;
        }
        // A stale file is replaced; a new one is placed only where another
        // host did not place its own first, which is then read instead.
        // Read back either way: the ports are those of the file in place.
        if (!moveInPlace(scratch, file, stale)) fs::remove(scratch, failed);
    }
    error = "cannot place " + utf8Of(file);
    return false;
}

}  // namespace

bool setUpRenderer(const fs::path& root, const fs::path& liveLibrary, const fs::path& rendererProgram,
                   RendererSetup& setup, std::string& error) {
    std::error_code failed;
    const fs::path base = fs::absolute(root, failed);
    for (const char* folder : {"bin", "resources", "announce", "scenes"}) {
        if (!failed) fs::create_directories(base / folder, failed);
    }
    if (failed) {
        error = "cannot make the folders of " + utf8Of(base) + ": " + failed.message();
        return false;
    }
    // The scene library loads the live library by this name from BinFolder.
    const fs::path library = fs::absolute(liveLibrary, failed);
    if (failed || !placeLibrary(library, base / "bin" / "noxvelloralive6_64.so", error)) {
        if (error.empty()) error = "cannot find the live library " + utf8Of(liveLibrary);
        return false;
    }
    const Installation installation{wideOf(base / "bin"), wideOf(fs::absolute(rendererProgram, failed)),
                                    wideOf(base / "resources")};
    const fs::path registryFile = base / "registry.reg";
    if (!publishRegistry(registryFile, installation, setup.firstPort, error)) return false;
    setup.root = base;
    setup.sceneFolder = base / "scenes";
    setEnvironment(L"VELLORA_LIVELINK_DIR", base / "announce");
    setEnvironment(L"VELLORA_RENDERER_SCENE_DIR", setup.sceneFolder);
    setEnvironment(L"VELLORA_STANDIN_REGISTRY", registryFile);
    return true;
}

std::set<std::string> storedScenes(const RendererSetup& setup) {
    std::error_code failed;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(setup.sceneFolder, failed)) {
        if (entry.path().extension() == ".txt") names.insert(utf8Of(entry.path().filename()));
    }
    return names;
}

}  // namespace host
