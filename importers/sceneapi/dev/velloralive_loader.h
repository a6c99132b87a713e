#pragma once
// Loads the renderer's live-link library from the renderer's installation at
// run time, keeps its live object in one process-wide record and hands out
// the live object's scene and query interfaces.

#include <string>

#include "importers/sceneapi/dev/noxLive_api.h"
#include "platform/windows/win_services.h"

class noxScene_api;

// The loaded library and the live object its initialisation function
// returned. Owns both: destroying the record deletes the live object, then
// frees the library.
struct LiveLibraryRecord {
    noxLive_api* live = nullptr;
    HMODULE module = nullptr;

    LiveLibraryRecord() = default;
    ~LiveLibraryRecord();
    LiveLibraryRecord(const LiveLibraryRecord&) = delete;
    LiveLibraryRecord& operator=(const LiveLibraryRecord&) = delete;
};

// Null while nothing is loaded; created by the first nox_get_scene_api or
// nox_get_query_api, destroyed only by unload_live_library.
extern LiveLibraryRecord* live_loader;

// File names of the library: stem + suffix, tried in the installation's
// BinFolder first and then in the current directory.
inline constexpr wchar_t kLiveLibraryStem[] = L"noxvelloralive";
inline constexpr wchar_t kLiveLibraryStem6[] = L"noxvelloralive6_";  // installed version 6 or more
inline constexpr wchar_t kLiveLibrarySuffix32[] = L"32.so";
inline constexpr wchar_t kLiveLibrarySuffix64[] = L"64.so";
inline constexpr char kLiveInitializeExport[] = "vellora_live_initialize";

// The live object's interfaces, loading the library on first use with the
// installation found in [min_major, max_major]; null when there is none.
noxScene_api* nox_get_scene_api(int min_major, int max_major);
noxQuery_api* nox_get_query_api(int min_major, int max_major);

// Finds, loads and initialises the library into the record; true when the
// record holds a live object.
bool load_live_library(LiveLibraryRecord* record, int min_major, int max_major);

// Releases the record (live object, then library); live_loader is null after.
void unload_live_library();

// One log line with the BinFolder text, each character cut to its low byte.
void log_bin_folder(const std::wstring& bin_folder);
