#include "LinkTarget.h"

#include "platform/windows/win_services.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace nox {
namespace {

// As many links as Linux follows in one name.
constexpr int kMostLinks = 40;

// What a link holds: the name it gives, and whether that counts from the
// link's folder.
struct Link {
    std::wstring name;
    bool relative = false;
};

bool readLink(const std::wstring& path, Link& link) {
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    const BOOL read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &size, nullptr);
    CloseHandle(handle);
    const std::size_t head = offsetof(SymbolicLinkReparseData, PathBuffer);
    if (!read || size < head || size > buffer.size()) return false;
    SymbolicLinkReparseData data;
    std::memcpy(&data, buffer.data(), head);
    if (data.ReparseTag != static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK)) return false;
    // The name to show is the one a user wrote; a link made without it has
    // only the system's form, "\??\C:\...".
    std::size_t offset = data.PrintNameOffset;
    std::size_t bytes = data.PrintNameLength;
    bool system = false;
    if (bytes == 0) {
        offset = data.SubstituteNameOffset;
        bytes = data.SubstituteNameLength;
        system = true;
    }
    if (bytes == 0 || bytes % sizeof(WCHAR) != 0 || head + offset + bytes > size) return false;
    std::wstring name(bytes / sizeof(WCHAR), L'\0');
    std::memcpy(&name[0], buffer.data() + head + offset, bytes);
    if (system && name.compare(0, 4, L"\\??\\") == 0) name = name.substr(4);
    link.name = name;
    link.relative = (data.Flags & SYMLINK_FLAG_RELATIVE) != 0;
    return true;
}

std::wstring folderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

}  // namespace

std::wstring followLinks(const std::wstring& path) {
    std::wstring current = path;
    for (int followed = 0; followed < kMostLinks; ++followed) {
        Link link;
        if (!readLink(current, link)) return current;
        // Joined, not tidied: the system resolves ".." in the joined name
        // as it would resolve it in the link.
        current = link.relative ? folderOf(current) + link.name : link.name;
    }
    return path;
}

}  // namespace nox
