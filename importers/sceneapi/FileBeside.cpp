#include "FileBeside.h"

#include "TemporaryFileName.h"
#include "platform/windows/win_services.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace nox {

const wchar_t* const kReplacementEnding = L".tmp";
const wchar_t* const kBackupEnding = L".bak";

namespace {

// Far more than one process's own writers could hold at once.
constexpr int kNamesTried = 100;

// The target's access as a descriptor to create with: none for a target
// that does not exist; false when it exists and its access cannot be read.
bool accessOf(const std::wstring& target, std::vector<unsigned char>& descriptor) {
    descriptor.clear();
    DWORD needed = 0;
    if (GetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed)) return false;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    if (error != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
    descriptor.resize(needed);
    return GetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed) != 0;
}

HANDLE createNew(const std::wstring& target, const wchar_t* ending, std::wstring& name) {
    std::vector<unsigned char> descriptor;
    if (!accessOf(target, descriptor)) return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.data(), FALSE};
    for (int tried = 0; tried < kNamesTried; ++tried) {
        const std::wstring candidate = temporaryNameBeside(target, ending);
        const HANDLE handle =
            CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        descriptor.empty() ? nullptr : &security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            name = candidate;
            return handle;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

FILE* createFileBeside(const std::wstring& target, const wchar_t* ending, const char* mode, std::wstring& name) {
    name.clear();
    std::wstring made;
    const HANDLE handle = createNew(target, ending, made);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int textMode = std::strchr(mode, 'b') != nullptr ? _O_BINARY : _O_TEXT;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), textMode);
    if (fd == -1) {
        CloseHandle(handle);
        DeleteFileW(made.c_str());
        return nullptr;
    }
    FILE* stream = _fdopen(fd, mode);
    if (stream == nullptr) {
        _close(fd);
        DeleteFileW(made.c_str());
        return nullptr;
    }
    name = made;
    return stream;
}

std::wstring reserveNameBeside(const std::wstring& target, const wchar_t* ending) {
    std::wstring made;
    const HANDLE handle = createNew(target, ending, made);
    if (handle == INVALID_HANDLE_VALUE) return std::wstring();
    CloseHandle(handle);
    return made;
}

}  // namespace nox
