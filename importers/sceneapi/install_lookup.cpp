/*
 * Finds the renderer's installation under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE and reads
 * values from it. find_install_key runs three routes in each hive. Each route opens a candidate
 * key and passes it to check_install_key, which tests BinName and ResourceFolder; find_install_key
 * then keeps the highest version allowed. Every value reader repeats that whole lookup and closes
 * the key before it returns. OwnedKey and hand_over keep to the rule that a key handed to an out
 * key closes what that key held, so each open key has one owner.
 */
#include "install_lookup.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>

namespace {

// One open registry key, closed when the owner goes away.
class OwnedKey {
public:
    OwnedKey() = default;
    explicit OwnedKey(HKEY key) : key_(key) {}
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;
    // Closes its own key, then takes the other's; the self check keeps a key from closing itself.
    OwnedKey& operator=(OwnedKey&& other) noexcept {
        if (this != &other) {
            reset();
            key_ = other.release();
        }
        return *this;
    }
    ~OwnedKey() { reset(); }

    HKEY get() const { return key_; }
    // For the out parameters of the lookup: they close what they replace.
    HKEY& slot() { return key_; }
    HKEY release() {
        HKEY key = key_;
        key_ = nullptr;
        return key;
    }
    void reset() {
        if (key_ != nullptr) RegCloseKey(key_);
        key_ = nullptr;
    }

private:
    HKEY key_ = nullptr;
};

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

// An out key takes a new key, closing the one it held.
void hand_over(HKEY& out, HKEY key) {
    // When out already holds this very key, it is kept open instead of being closed and handed
    // back.
    if (out != nullptr && out != key) RegCloseKey(out);
    out = key;
}

// wcstol, base 10, limited to the range of int (Windows' long is 32-bit, so
// there the conversion itself stops at these bounds).
int to_int(const wchar_t* text, bool* any_digits = nullptr) {
    wchar_t* end = nullptr;
    // With a 64-bit long, L"99999999999" converts in full and is clamped to INT_MAX below. Leading
    // blanks are skipped, so L" 9" gives 9. A text such as L"abc" gives 0 with any_digits false.
    const long value = std::wcstol(text, &end, 10);
    if (any_digits != nullptr) *any_digits = end != text;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Reads a text value into a buffer of N wide characters. False when the
// value is missing, is not text, or does not fit. The text ends at its first
// NUL or at the end of the data read, whichever comes first.
template <size_t N>
bool read_text_value(HKEY key, const wchar_t* name, std::wstring& text) {
    wchar_t buffer[N];
    DWORD type = REG_NONE;
    DWORD size = sizeof buffer;
    // A value longer than the buffer makes the query fail with ERROR_MORE_DATA, so no cut text is
    // ever returned.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS) {
        return false;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // size is in bytes: a 10-byte value gives 5 characters, and the scan for NUL stops there even
    // when the stored text has no terminator.
    const size_t read = size / sizeof(wchar_t) < N ? size / sizeof(wchar_t) : N;
    size_t length = 0;
    while (length < read && buffer[length] != L'\0') ++length;
    text.assign(buffer, length);
    return true;
}

// Reads a value of at most 4 bytes as a little-endian number. Text values
// are left to the text reading, even when they are that short.
bool read_dword_value(HKEY key, const wchar_t* name, int& number) {
    BYTE bytes[4] = {0, 0, 0, 0};
    DWORD type = REG_NONE;
    DWORD size = sizeof bytes;
    // A value longer than 4 bytes makes the query fail, since the buffer holds only 4.
    if (RegQueryValueExW(key, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS) return false;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) return false;
    // Bytes that were not read stay 0, so a 2-byte value 0x39 0x30 reads as 0x3039, which is
    // 12345.
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    number = static_cast<int>(value);
    return true;
}

// A port stored as text; a text that starts with no number holds no port.
bool read_port_text(HKEY key, const wchar_t* name, int& number) {
    std::wstring text;
    if (!read_text_value<kPortTextChars>(key, name, text)) return false;
    bool any_digits = false;
    const int value = to_int(text.c_str(), &any_digits);
    // Without this check, a text such as "none" would read as port 0.
    if (!any_digits) return false;
    number = value;
    return true;
}

// "SOFTWARE\Corvan\Vellora N".
std::wstring versioned_key_path(int major) {
    wchar_t name[1024];
    // For major 9 the result is the base key followed by "Vellora 9".
    wsprintfW(name, L"Vellora %d", major);
    return std::wstring(install_base_key) + name;
}

// The number after the last letter of the word "Vellora" in a path, up to
// the last slash when one follows it; -1 when the path holds no such place.
int version_from_active_path(const std::wstring& path) {
    // Example: for C:\Corvan\Vellora 9\bin the letter found is the final 'a' of "Vellora" and the
    // last backslash stands before "bin". The text between them, " 9", converts to 9.
    const size_t letter = path.find_last_of(L"Vellora");
    if (letter == std::wstring::npos) return -1;
    // A forward slash is searched for first; the backslash is tried only in a path that has no
    // forward slash.
    size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return -1;
    // A slash right after the letter leaves no text for a number.
    if (slash == letter + 1) return -1;
    const size_t start = letter + 1;
    // When the slash comes before the letter, the number runs to the end of the path.
    const std::wstring number = slash > start ? path.substr(start, slash - start) : path.substr(start);
    return to_int(number.c_str());
}

bool open_base_key(HKEY hive, OwnedKey& base) {
    return RegOpenKeyExW(hive, install_base_key, 0, KEY_READ, &base.slot()) == ERROR_SUCCESS;
}

bool in_range(int major, int min_major, int max_major) { return major >= min_major && major <= max_major; }

// The text of one value of the best installation; empty when there is none.
std::wstring read_install_value(const wchar_t* name, int min_major, int max_major, int* major) {
    HKEY found = nullptr;
    int version = 0;
    // The key found is closed when key leaves scope. The read's result is ignored, so a missing or
    // oversized value leaves text empty.
    if (find_install_key(found, version, min_major, max_major) != kInstallFound) return std::wstring();
    const OwnedKey key(found);
    if (major != nullptr) *major = version;
    std::wstring text;
    read_text_value<kInstallValueChars>(key.get(), name, text);
    return text;
}

}  // namespace

LONG check_install_key(const std::wstring& key_path, HKEY hive, HKEY& key) {
    OwnedKey candidate;
    // A failure also closes whatever key held, through hand_over with null.
    if (RegOpenKeyExW(hive, key_path.c_str(), 0, KEY_READ, &candidate.slot()) != ERROR_SUCCESS) {
        hand_over(key, nullptr);
        return kInstallNotFound;
    }
    std::wstring bin_name;
    std::wstring resource_folder;
    // Both values are read into 1024-character buffers, so a longer value refuses the key.
    const bool program_found =
        read_text_value<kRegistryTextChars>(candidate.get(), L"BinName", bin_name) && file_exists(bin_name);
    const bool folder_found = read_text_value<kRegistryTextChars>(candidate.get(), L"ResourceFolder",
                                                                  resource_folder) &&
                              is_directory(resource_folder);
    if (!program_found || !folder_found) {
        hand_over(key, nullptr);
        return kInstallNotFound;
    }
    hand_over(key, candidate.release());
    return kInstallFound;
}

LONG find_key_from_active_path(HKEY hive, HKEY& key, int& major) {
    OwnedKey base;
    if (!open_base_key(hive, base)) return kInstallNotFound;
    std::wstring active_path;
    if (!read_text_value<kRegistryTextChars>(base.get(), L"VelloraActivePath", active_path)) {
        return kInstallNotFound;
    }
    // A path with no version gives -1, and "Vellora -1" is then tried like any other key.
    const int version = version_from_active_path(active_path);
    OwnedKey candidate;
    if (check_install_key(versioned_key_path(version), hive, candidate.slot()) != kInstallFound) {
        return kInstallNotFound;
    }
    // The out key changes only on success, so a failed route leaves it as it was.
    hand_over(key, candidate.release());
    major = version;
    return kInstallFound;
}

LONG find_key_from_version_value(HKEY hive, HKEY& key, int& major) {
    OwnedKey base;
    if (!open_base_key(hive, base)) return kInstallNotFound;
    std::wstring key_name;
    if (!read_text_value<kRegistryTextChars>(base.get(), L"VelloraVersion", key_name)) return kInstallNotFound;
    OwnedKey candidate;
    // The value names the key directly: a value of "Vellora 11" opens the base key plus "Vellora
    // 11".
    if (check_install_key(install_base_key + key_name, hive, candidate.slot()) != kInstallFound) {
        return kInstallNotFound;
    }
    const size_t blank = key_name.find(L' ');
    // Only the text after the first blank is converted, so "Vellora 11" gives 11. A name without a
    // blank is converted whole, and "Vellora" gives 0, so that key is refused and closed.
    const int version = to_int(blank == std::wstring::npos ? key_name.c_str() : key_name.c_str() + blank + 1);
    if (version <= 0) return kInstallNotFound;
    hand_over(key, candidate.release());
    major = version;
    return kInstallFound;
}

LONG find_key_by_scan(HKEY hive, int min_major, int max_major, HKEY& key, int& major) {
    OwnedKey base;
    if (!open_base_key(hive, base)) return kInstallNotFound;
    if (max_major < min_major) return kInstallNotFound;
    // 64-bit counter: the range may reach INT_MIN.
    for (long long version = max_major; version >= min_major; --version) {
        OwnedKey candidate;
        if (check_install_key(versioned_key_path(static_cast<int>(version)), hive, candidate.slot()) ==
            kInstallFound) {
            hand_over(key, candidate.release());
            major = static_cast<int>(version);
            return kInstallFound;
        }
    }
    return kInstallNotFound;
}

LONG find_install_key(HKEY& key, int& major, int min_major, int max_major) {
    OwnedKey best;
    int best_version = 0;
    LONG result = kInstallNotFound;
    // All three routes run in each hive even when an earlier one succeeds. The keys they open
    // close at the end of the iteration unless they were moved into best.
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        OwnedKey from_active_path;
        OwnedKey from_version_value;
        OwnedKey from_scan;
        int active_path_version = 0;
        int version_value_version = 0;
        int scan_version = 0;
        const bool active_path_found =
            find_key_from_active_path(hive, from_active_path.slot(), active_path_version) == kInstallFound;
        const bool version_value_found =
            find_key_from_version_value(hive, from_version_value.slot(), version_value_version) == kInstallFound;
        const bool scan_found =
            find_key_by_scan(hive, min_major, max_major, from_scan.slot(), scan_version) == kInstallFound;

        OwnedKey* candidate = nullptr;
        int version = 0;
        // Within a hive, the order of routes decides, not the version: an active path of 8 in [7,
        // 20] is taken over a scan that found 12. The scan needs no range check because it only
        // looks inside the range.
        if (active_path_found && in_range(active_path_version, min_major, max_major)) {
            candidate = &from_active_path;
            version = active_path_version;
        } else if (version_value_found && in_range(version_value_version, min_major, max_major)) {
            candidate = &from_version_value;
            version = version_value_version;
        } else if (scan_found) {
            candidate = &from_scan;
            version = scan_version;
        }
        // A tie keeps the earlier hive's key; the keys not taken close here.
        if (candidate != nullptr && version > best_version) {
            best = std::move(*candidate);
            best_version = version;
            result = kInstallFound;
        }
    }
    if (result == kInstallFound) {
        hand_over(key, best.release());
        major = best_version;
    }
    return result;
}

std::wstring read_bin_folder(int& major, int min_major, int max_major) {
    return read_install_value(L"BinFolder", min_major, max_major, &major);
}

std::wstring read_bin_name(int min_major, int max_major) {
    return read_install_value(L"BinName", min_major, max_major, nullptr);
}

std::wstring read_resource_folder(int min_major, int max_major) {
    return read_install_value(L"ResourceFolder", min_major, max_major, nullptr);
}

int read_live_link_ports(int& first_port, int& last_port, int min_major, int max_major) {
    HKEY found = nullptr;
    int version = 0;
    // Without an installation, both ports are left untouched.
    if (find_install_key(found, version, min_major, max_major) != kInstallFound) return kNoInstallation;
    const OwnedKey key(found);
    int first = 0;
    int last = 0;
    // A port stored as text fails the DWORD read on its type and falls through to the text reading
    // below.
    if (read_dword_value(key.get(), L"LiveLinkPort", first)) {
        first_port = first;
        // Once the first port has been read as a number, the last port is read only as a number
        // too.
        if (!read_dword_value(key.get(), L"LiveLinkMaxPort", last)) return kLastPortMissing;
        last_port = last;
        return kPortsRead;
    }
    // A text first port that does not begin with a number gives kFirstPortMissing.
    if (!read_port_text(key.get(), L"LiveLinkPort", first)) return kFirstPortMissing;
    first_port = first;
    if (!read_port_text(key.get(), L"LiveLinkMaxPort", last)) return kLastPortMissing;
    last_port = last;
    return kPortsRead;
}

bool launch_renderer(int min_major, int max_major) {
    const std::wstring bin_name = read_bin_name(min_major, max_major);
    if (bin_name.empty()) return false;
    STARTUPINFOW startup;
    // Zeroing leaves every startup field at its default, and cb is the size field CreateProcessW
    // needs.
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    // With a null command line, the program runs without arguments and in the caller's current
    // directory.
    if (!CreateProcessW(bin_name.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    // The renderer runs on its own; nothing waits for it.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

std::wstring join_path(const std::wstring& a, const std::wstring& b) { return a + L"\\" + b; }

bool file_exists(const std::wstring& path) {
    // _SH_DENYNO asks for no sharing limits, so a file that another process holds open still tests
    // as present.
    const OwnedFile file(_wfsopen(path.c_str(), L"r", _SH_DENYNO));
    return file != nullptr;
}

bool is_directory(const std::wstring& path) {
    struct _stat64i32 status;
    std::memset(&status, 0, sizeof status);
    // A path that cannot be stat'ed counts as no directory.
    return _wstat64i32(path.c_str(), &status) == 0 && (status.st_mode & S_IFDIR) != 0;
}

uint64_t file_size(const std::wstring& path) {
    const OwnedFile file(_wfsopen(path.c_str(), L"rb", _SH_DENYNO));
    // A file that cannot be opened and a failed seek both give 0, the same as an empty file.
    if (file == nullptr || _fseeki64(file.get(), 0, SEEK_END) != 0) return 0;
    const int64_t end = _ftelli64(file.get());
    // A negative position from _ftelli64 also gives 0.
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}
