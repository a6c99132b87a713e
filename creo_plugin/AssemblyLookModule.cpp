// The reading of assembly looks in its own module, for the plug-in as it
// ships: nothing of Object TOOLKIT is imported when Creo loads the plug-in,
// so a TOOLKIT built by another compiler never keeps it from loading.

#include <string>
#include <vector>

#include "creo_plugin/AssemblyLookEntry.h"
#include "platform/windows/win_services.h"

namespace {

struct LookModule {
    bool sought = false;  // looked for since the last release, found or not
    HMODULE module = nullptr;
    VelloraAssemblyLookRead entry = nullptr;
};

LookModule& lookModule() {
    static LookModule module;
    return module;
}

// The folder of this plug-in's DLL, with its closing backslash; empty when
// Windows does not tell it. Never the current directory: a module found
// there could be anyone's.
std::wstring pluginFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&assemblyLookEntry), &self)) {
        return std::wstring();
    }
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A cut name fills the buffer to its end.
        if (length < path.size()) {
            const std::wstring file(path.data(), length);
            const std::size_t slash = file.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
        }
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

}  // namespace

VelloraAssemblyLookRead assemblyLookEntry() {
    LookModule& look = lookModule();
    if (look.sought) return look.entry;
    look.sought = true;
    const std::wstring folder = pluginFolder();
    if (folder.empty()) return nullptr;
    look.module = LoadLibraryW((folder + VELLORA_LOOK_MODULE_NAME).c_str());
    if (look.module == nullptr) return nullptr;
    look.entry = reinterpret_cast<VelloraAssemblyLookRead>(
        reinterpret_cast<void (*)()>(GetProcAddress(look.module, VELLORA_LOOK_ENTRY_NAME)));
    if (look.entry == nullptr) {
        // Of no use without its entry.
        FreeLibrary(look.module);
        look.module = nullptr;
    }
    return look.entry;
}

void releaseAssemblyLookEntry() {
    LookModule& look = lookModule();
    if (look.module != nullptr) FreeLibrary(look.module);
    look = LookModule{};
}
