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

// A descriptor that gives this process's user alone full access, freed with
// LocalFree; null when none can be made.
PSECURITY_DESCRIPTOR usersOwnDescriptor() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!read) return nullptr;
    TOKEN_USER tokenUser;
    std::memcpy(&tokenUser, user.data(), sizeof tokenUser);
    LPWSTR sid = nullptr;
    if (!ConvertSidToStringSidW(tokenUser.User.Sid, &sid)) return nullptr;
    // Protected: nothing is inherited from the folder.
    const std::wstring text = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return nullptr;
    }
    return descriptor;
}

// What a file beside a target may give: the target's own access; nothing
// of its own for a target that does not exist, so that it gets what any new
// file there gets; and its owner's alone when the target's access cannot be
// read (another writer may be replacing it that very moment). No file is
// made beside it when not even that can be given.
class AccessBeside {
public:
    explicit AccessBeside(const std::wstring& target) {
        DWORD needed = 0;
        if (!GetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed)) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
            if (error == ERROR_INSUFFICIENT_BUFFER && needed > 0) {
                copied_.resize(needed);
                if (GetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, copied_.data(), needed, &needed)) {
                    attributes_.lpSecurityDescriptor = copied_.data();
                    return;
                }
            }
        }
        ownersOnly_ = usersOwnDescriptor();
        attributes_.lpSecurityDescriptor = ownersOnly_;
        usable_ = ownersOnly_ != nullptr;
    }
    ~AccessBeside() {
        if (ownersOnly_ != nullptr) LocalFree(ownersOnly_);
    }
    AccessBeside(const AccessBeside&) = delete;
    AccessBeside& operator=(const AccessBeside&) = delete;

    // False when no file may be made: no descriptor could be.
    bool usable() const { return usable_; }
    // What to create the file with; null for what any new file gets.
    SECURITY_ATTRIBUTES* attributes() {
        return attributes_.lpSecurityDescriptor != nullptr ? &attributes_ : nullptr;
    }

private:
    std::vector<unsigned char> copied_;
    PSECURITY_DESCRIPTOR ownersOnly_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    bool usable_ = true;
};

// A new file beside `target` under the first free name, made with
// `security` (null: what any new file gets).
HANDLE createNew(const std::wstring& target, const wchar_t* ending, SECURITY_ATTRIBUTES* security,
                 std::wstring& name) {
    for (int tried = 0; tried < kNamesTried; ++tried) {
        const std::wstring candidate = temporaryNameBeside(target, ending);
        const HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, security, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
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
    AccessBeside access(target);
    if (!access.usable()) return nullptr;
    std::wstring made;
    const HANDLE handle = createNew(target, ending, access.attributes(), made);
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
    // It holds nothing, and what it is to hold brings its own access.
    std::wstring made;
    const HANDLE handle = createNew(target, ending, nullptr, made);
    if (handle == INVALID_HANDLE_VALUE) return std::wstring();
    CloseHandle(handle);
    return made;
}

}  // namespace nox
