// Library loading with the stand-in's records and injected failures: on
// Windows in front of the real loader, here over dlopen.
#define VELLORA_WIN32_REAL_CALLS
#include "platform/windows/win_library.h"

#include "platform/windows/win_faults.h"
#include "platform/windows/win_path.h"
#include "platform/windows/win_text.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <mutex>

namespace {

// Shared record behind every LoadLibraryW call. attempts keeps each requested name in call order,
// including failed and injected-failure calls, with a null name stored as empty. loaded counts
// successful loads minus successful frees. The mutex guards both.
struct LibraryRecord {
    std::mutex mutex;
    std::vector<std::wstring> attempts;
    int loaded = 0;
};

// A function-local static, so the record is built on first use and the three entry points and the
// query functions all share one instance.
LibraryRecord& record() {
    static LibraryRecord instance;
    return instance;
}

#ifdef _WIN32
// On Windows the three helpers call the system loader directly, so only the record keeping and the
// injected failures are added.
HMODULE loadModule(LPCWSTR fileName) { return LoadLibraryW(fileName); }
FARPROC findExport(HMODULE module, LPCSTR procName) { return GetProcAddress(module, procName); }
bool freeModule(HMODULE module) { return FreeLibrary(module) != FALSE; }
#else
// A relative name means the current directory at the time of the call, as
// on Windows; the loader here would otherwise match it by name against a
// module loaded earlier from another directory.
std::string absolutePath(const std::string& path) {
    // Empty and absolute paths pass through unchanged; an empty one then fails in loadModule. If
    // getcwd fails the relative path is kept as given. Example: "lib\x.so" with /home/u current
    // becomes "lib/x.so" through nativePath, then "/home/u/lib/x.so".
    if (path.empty() || path[0] == '/') return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + path;
}

HMODULE loadModule(LPCWSTR fileName) {
    const std::string path = absolutePath(standin::nativePath(fileName));
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // RTLD_LOCAL: like a DLL, the module's symbols never satisfy anyone else's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Every dlopen failure reports ERROR_MOD_NOT_FOUND, whatever its cause.
    if (handle == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
    return reinterpret_cast<HMODULE>(handle);
}

FARPROC findExport(HMODULE module, LPCSTR procName) {
    if (module == nullptr || procName == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(reinterpret_cast<void*>(module), procName);
    if (symbol == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

bool freeModule(HMODULE module) {
    // A null module and a failing dlclose both report ERROR_INVALID_HANDLE.
    if (module == nullptr || dlclose(reinterpret_cast<void*>(module)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}
#endif

}  // namespace

// The attempt is stored before the injected-failure check, so an injected failure still shows in
// libraryLoadAttempts. The lock is released while the module loads and taken again only to count a
// successful load.
HMODULE STANDIN_CALL(LoadLibraryW)(LPCWSTR fileName) {
    {
        std::lock_guard<std::mutex> lock(record().mutex);
        record().attempts.emplace_back(fileName != nullptr ? fileName : L"");
    }
    if (standin::consumeFailure("LoadLibraryW")) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = loadModule(fileName);
    if (module == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(record().mutex);
    ++record().loaded;
    return module;
}

FARPROC STANDIN_CALL(GetProcAddress)(HMODULE module, LPCSTR procName) {
    // Lookups are not recorded; only the injected failure is added in front of the lookup.
    if (standin::consumeFailure("GetProcAddress")) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return findExport(module, procName);
}

BOOL STANDIN_CALL(FreeLibrary)(HMODULE module) {
    if (standin::consumeFailure("FreeLibrary")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count drops only after a successful free, so an injected or real failure leaves it
    // unchanged.
    if (!freeModule(module)) return FALSE;
    std::lock_guard<std::mutex> lock(record().mutex);
    --record().loaded;
    return TRUE;
}

namespace standin {

// Returns a copy taken under the lock, so later calls do not change the caller's vector.
std::vector<std::wstring> libraryLoadAttempts() {
    std::lock_guard<std::mutex> lock(record().mutex);
    return record().attempts;
}

void clearLibraryLoadAttempts() {
    std::lock_guard<std::mutex> lock(record().mutex);
    record().attempts.clear();
}

int loadedLibraryCount() {
    std::lock_guard<std::mutex> lock(record().mutex);
    return record().loaded;
}

}  // namespace standin
