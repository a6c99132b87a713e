/*
 * Loads the renderer's live-link library once per process and hands out the scene and query
 * interfaces of the live object it creates. nox_get_scene_api and nox_get_query_api both go
 * through loaded_record, which creates the shared live_loader record and fills it with
 * load_live_library. A failed load deletes the record again, so a later call starts over.
 * load_live_library asks the installation lookup for the BinFolder and major version, tries four
 * file names, then calls the library's initialisation export. unload_live_library is the only
 * teardown and leaves live_loader null.
 */
#include "importers/sceneapi/dev/velloralive_loader.h"

#include "importers/sceneapi/install_lookup.h"
#include "importers/sceneapi/log.h"

// The log lines keep the source line numbers that readers of earlier logs
// know, whatever this file's layout.
namespace {

constexpr int kLineBinFolder = 153;
constexpr int kLineSharedHandle = 218;
constexpr int kLineNoSharedHandle = 234;
constexpr int kLineLiveObject = 245;
constexpr int kLineQueryApi = 282;

// Gives the module handle and the live object one type, so the log stream prints both as
// addresses.
const void* as_pointer(const void* pointer) { return pointer; }

}  // namespace

LiveLibraryRecord* live_loader = nullptr;

LiveLibraryRecord::~LiveLibraryRecord() {
    // The live object goes first because its destructor is code inside the library, which must
    // still be loaded when it runs.
    delete live;  // the library's own deleting destructor
    if (module != nullptr) FreeLibrary(module);
}

void log_bin_folder(const std::wstring& bin_folder) {
    std::string low_bytes;
    low_bytes.reserve(bin_folder.size());
    // Each wide character keeps only its low byte, so ASCII text logs as it is, while U+4E2D, for
    // example, logs as 0x2D, a '-'.
    for (const wchar_t c : bin_folder) low_bytes += static_cast<char>(static_cast<unsigned char>(c & 0xFF));
    SCENEAPI_LOG_AT(LogLevel::Debug4, __FILE__, kLineBinFolder) << low_bytes;
}

bool load_live_library(LiveLibraryRecord* record, int min_major, int max_major) {
    int version = -1;
    // read_bin_folder sets version only when an installation is found; otherwise version stays -1
    // and bin_folder is empty.
    const std::wstring bin_folder = read_bin_folder(version, min_major, max_major);
    if (bin_folder.empty()) return false;

    // From major 6 on, the other stem is used: version 9 looks first for
    // BinFolder\noxvelloralive6_32.so.
    const std::wstring stem = version >= 6 ? kLiveLibraryStem6 : kLiveLibraryStem;
    const std::wstring installed = join_path(bin_folder, stem);
    const std::wstring local = join_path(L".", stem);
    log_bin_folder(bin_folder);

    // Through loaded_record the record is always new here, so the search always runs.
    if (record->module == nullptr) {
        const std::wstring candidates[] = {installed + kLiveLibrarySuffix32, installed + kLiveLibrarySuffix64,
                                           local + kLiveLibrarySuffix32, local + kLiveLibrarySuffix64};
        // The installed 32 name, then the installed 64 name, then both in the current directory;
        // the first that loads ends the search.
        for (const std::wstring& candidate : candidates) {
            record->module = LoadLibraryW(candidate.c_str());
            if (record->module != nullptr) break;
        }
    }
    SCENEAPI_LOG_AT(LogLevel::Debug4, __FILE__, kLineSharedHandle)
        << "initialize shared handle: " << as_pointer(record->module);

    if (record->module == nullptr) {
        SCENEAPI_LOG_AT(LogLevel::Warning, __FILE__, kLineNoSharedHandle) << "NO shared handle";
        return false;
    }
    // Through the plain function pointer type, which converts to every other.
    const auto initialize = reinterpret_cast<vellora_live_initialize_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(record->module, kLiveInitializeExport)));
    // A library without the export leaves live null, and the load then counts as failed.
    if (initialize != nullptr) record->live = initialize();
    SCENEAPI_LOG_AT(LogLevel::Debug4, __FILE__, kLineLiveObject) << "Vellora live: " << as_pointer(record->live);
    return record->live != nullptr;
}

void unload_live_library() {
    delete live_loader;
    live_loader = nullptr;
}

namespace {

// The record, created and loaded on first use; null when loading failed
// (which leaves no record behind, so the next call tries again).
LiveLibraryRecord* loaded_record(int min_major, int max_major) {
    if (live_loader == nullptr) {
        live_loader = new LiveLibraryRecord;
        // A failed load deletes the whole record, which also frees any module it loaded, so the
        // next call tries again from the start.
        if (!load_live_library(live_loader, min_major, max_major)) {
            unload_live_library();
            return nullptr;
        }
    }
    return live_loader;
}

}  // namespace

noxScene_api* nox_get_scene_api(int min_major, int max_major) {
    LiveLibraryRecord* record = loaded_record(min_major, max_major);
    return record != nullptr && record->live != nullptr ? record->live->get_scene_api() : nullptr;
}

noxQuery_api* nox_get_query_api(int min_major, int max_major) {
    // The address is logged before the load, so the first call logs a null record.
    SCENEAPI_LOG_AT(LogLevel::Debug4, __FILE__, kLineQueryApi)
        << "nox_get_query_api -> vellora_live_loader: " << as_pointer(live_loader);
    LiveLibraryRecord* record = loaded_record(min_major, max_major);
    return record != nullptr && record->live != nullptr ? record->live->get_query_api() : nullptr;
}
