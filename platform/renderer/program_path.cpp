/*
 * Finds the running program's file and resolves any path to one full, canonical form, then
 * compares two such forms as the platform names files. On Windows this means full then long names
 * compared without case, and elsewhere realpath with byte-exact comparison. An empty result means
 * the path could not be resolved.
 */
#include "platform/renderer/program_path.h"

#include "platform/windows/win_path.h"
#include "platform/windows/win_services.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace renderer {

#ifdef _WIN32

namespace {

// GetFullPathNameW / GetLongPathNameW into a buffer that grows to fit.
template <typename Call>
std::wstring grownText(Call call) {
    // Both calls return the length without the terminator when it fits, or else the size needed
    // including it. For example, a 300-character path first returns 301, the buffer grows to 302,
    // and the second call returns 300.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::wstring();
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

std::wstring canonical(const std::wstring& path) {
    if (path.empty()) return std::wstring();
    const std::wstring full =
        grownText([&](wchar_t* out, DWORD size) { return GetFullPathNameW(path.c_str(), size, out, nullptr); });
    if (full.empty()) return std::wstring();
    // Short 8.3 names and the long ones name the same file.
    const std::wstring longName =
        grownText([&](wchar_t* out, DWORD size) { return GetLongPathNameW(full.c_str(), out, size); });
    // GetLongPathNameW fails for a path that does not exist, and the full path is then kept.
    return longName.empty() ? full : longName;
}

}  // namespace

NativePath ownExecutable() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::wstring();
        // A cut name fills the buffer to its end.
        if (length < buffer.size()) return canonical(std::wstring(buffer.data(), length));
        // Doubling from MAX_PATH reaches 33280 after seven steps, and a name still cut at that
        // size is treated as unknown.
        if (buffer.size() >= 32768) return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

NativePath canonicalPath(const std::wstring& windowsPath) { return canonical(windowsPath); }

bool samePath(const NativePath& a, const NativePath& b) {
    return !a.empty() && !b.empty() &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

#else

namespace {

std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace

NativePath ownExecutable() { return canonical("/proc/self/exe"); }

NativePath canonicalPath(const std::wstring& windowsPath) { return canonical(standin::nativePath(windowsPath.c_str())); }

bool samePath(const NativePath& a, const NativePath& b) { return !a.empty() && a == b; }

#endif

}  // namespace renderer
