// The renderer finds its own installation in the registry: the key
// "SOFTWARE\Corvan\Vellora <major>" whose "BinName" is this executable.

#include "platform/renderer/renderer_options.h"

#include "platform/renderer/program_path.h"
#include "platform/windows/win_services.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace renderer {
namespace {

// Majors are tried from this value down, so within a hive the highest major whose BinName matches
// wins.
constexpr int kHighestMajor = 100;

// Owns one registry key opened for reading. A failed open leaves it false, and nothing is closed
// for it.
class OpenKey {
public:
    OpenKey(HKEY hive, const std::wstring& path) {
        if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    ~OpenKey() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    explicit operator bool() const { return key_ != nullptr; }

    bool text(const wchar_t* name, std::wstring& value) const {
        wchar_t buffer[2048];
        // The size is in bytes. A value larger than the buffer makes the query fail, so text
        // longer than 2048 characters is never read.
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return false;
        }
        // Registry text need not end in a terminator, so its length is bounded by the bytes
        // actually returned.
        value.assign(buffer, wcsnlen(buffer, size / sizeof(wchar_t)));
        return true;
    }

    // A DWORD, or text holding a decimal number.
    bool number(const wchar_t* name, int& value) const {
        DWORD word = 0;
        DWORD size = sizeof word;
        DWORD type = 0;
        // A text value fails either this query or this type check, and then falls through to being
        // read as text.
        if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(&word), &size) == ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof word) {
            value = static_cast<int>(word);
            return true;
        }
        std::wstring digits;
        if (!text(name, digits)) return false;
        wchar_t* end = nullptr;
        // long long: a long of 32 bits (Windows) would stop a larger number
        // at its limit, which then looks like a valid int.
        const long long parsed = std::wcstoll(digits.c_str(), &end, 10);
        // The value is refused when no digit was parsed or when the number lies outside int;
        // wcstoll skips leading white space.
        if (end == digits.c_str() || parsed < INT_MIN || parsed > INT_MAX) return false;
        value = static_cast<int>(parsed);
        return true;
    }

private:
    HKEY key_ = nullptr;
};

bool installationOf(HKEY hive, const std::wstring& keyPath, const NativePath& executable, int& firstPort,
                    int& lastPort) {
    OpenKey key(hive, keyPath);
    std::wstring binName;
    if (!key || !key.text(L"BinName", binName)) return false;
    // Both sides are canonical, so a BinName spelled with short 8.3 names or a different case
    // still matches on Windows.
    if (!samePath(canonicalPath(binName), executable)) return false;
    // A key missing either port still counts as found. Setting both to -1 tells parseOptions that
    // no range came from here, even if the first port was already read.
    if (!key.number(L"LiveLinkPort", firstPort) || !key.number(L"LiveLinkMaxPort", lastPort)) {
        firstPort = -1;
        lastPort = -1;
    }
    return true;
}

}  // namespace

bool readInstallation(int& versionMajor, int& firstPort, int& lastPort) {
    const NativePath executable = ownExecutable();
    if (executable.empty()) return false;
    const std::wstring base = L"SOFTWARE\\Corvan\\";
    // Every major of the current user's hive is tried before the machine-wide one.
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (int major = kHighestMajor; major >= 1; --major) {
            if (installationOf(hive, base + L"Vellora " + std::to_wstring(major), executable, firstPort, lastPort)) {
                versionMajor = major;
                return true;
            }
        }
    }
    return false;
}

}  // namespace renderer
