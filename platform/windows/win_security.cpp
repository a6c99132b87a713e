/*
 * Implements the process token, SID, security-descriptor and LocalFree calls on top of the POSIX
 * effective uid. All shared state sits in one ledger guarded by one mutex. OpenProcessToken hands
 * out numbered token handles, which GetTokenInformation checks and closeTokenHandle retires. The
 * token's user is a tagged Sid holding the uid, which ConvertSidToStringSidW turns into text. Both
 * conversion calls record each allocation with its matching delete, so LocalFree can free it and
 * liveLocalAllocations can count what is still held.
 */
#include "platform/windows/win_security.h"

#include "platform/windows/win_faults.h"
#include "platform/windows/win_text.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// A user, as the token gives it.
struct Sid {
    // ConvertSidToStringSidW rejects any SID whose first four bytes differ from this tag.
    char tag[4] = {'s', 'i', 'd', 'u'};
    uint32_t uid = 0;
};

// Token handles count upward from this base, one per OpenProcessToken call, and are never reused.
constexpr intptr_t kTokenBase = intptr_t(1) << 41;

struct Ledger {
    std::mutex mutex;
    std::set<intptr_t> tokens;
    intptr_t nextToken = kTokenBase;
    // Each entry maps an allocated pointer to the function that deletes it with the matching form
    // of delete.
    std::map<void*, void (*)(void*)> allocations;  // what LocalFree frees, and how
};

// A function-local static, created on first use.
Ledger& ledger() {
    static Ledger state;
    return state;
}

// Sets the thread's last error and returns FALSE, so each call can fail in one statement.
BOOL failWith(DWORD error) {
    SetLastError(error);
    return 0;
}

template <class T>
void freeArray(void* memory) {
    delete[] static_cast<T*>(memory);
}

template <class T>
void freeOne(void* memory) {
    delete static_cast<T*>(memory);
}

void record(void* memory, void (*free)(void*)) {
    std::lock_guard<std::mutex> lock(ledger().mutex);
    ledger().allocations[memory] = free;
}

std::wstring sidText(uint32_t uid) { return L"S-1-5-21-0-0-0-" + std::to_wstring(uid); }

}  // namespace

// The pseudo-handle -1, the only process handle OpenProcessToken accepts.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
    // When standin::consumeFailure returns true, the call fails with ERROR_ACCESS_DENIED before
    // any argument is checked.
    if (standin::consumeFailure("OpenProcessToken")) return failWith(ERROR_ACCESS_DENIED);
    if (token == nullptr || process != GetCurrentProcess()) return failWith(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(ledger().mutex);
    const intptr_t made = ledger().nextToken++;
    ledger().tokens.insert(made);
    *token = reinterpret_cast<HANDLE>(made);
    return 1;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD length,
                         LPDWORD returned) {
    if (standin::consumeFailure("GetTokenInformation")) return failWith(ERROR_ACCESS_DENIED);
    {
        std::lock_guard<std::mutex> lock(ledger().mutex);
        if (ledger().tokens.count(reinterpret_cast<intptr_t>(token)) == 0) return failWith(ERROR_INVALID_HANDLE);
    }
    if (kind != TokenUser || returned == nullptr) return failWith(ERROR_INVALID_PARAMETER);
    const DWORD needed = sizeof(TOKEN_USER) + sizeof(Sid);
    *returned = needed;
    if (buffer == nullptr || length < needed) return failWith(ERROR_INSUFFICIENT_BUFFER);
    Sid sid;
    sid.uid = static_cast<uint32_t>(::geteuid());
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::memcpy(bytes + sizeof(TOKEN_USER), &sid, sizeof sid);
    // The TOKEN_USER's SID pointer points into the same buffer, just past the TOKEN_USER where the
    // Sid was copied.
    TOKEN_USER user{{bytes + sizeof(TOKEN_USER), 0}};
    std::memcpy(bytes, &user, sizeof user);
    return 1;
}

BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text) {
    if (standin::consumeFailure("ConvertSidToStringSidW")) return failWith(ERROR_NOT_ENOUGH_MEMORY);
    if (sid == nullptr || text == nullptr) return failWith(ERROR_INVALID_PARAMETER);
    Sid given;
    std::memcpy(&given, sid, sizeof given);
    if (std::memcmp(given.tag, Sid().tag, sizeof given.tag) != 0) return failWith(ERROR_INVALID_PARAMETER);
    const std::wstring form = sidText(given.uid);
    // The caller receives this array and must give it to LocalFree, which looks up the recorded
    // deleter.
    auto* made = new wchar_t[form.size() + 1];
    std::wcscpy(made, form.c_str());
    record(made, freeArray<wchar_t>);
    *text = made;
    return 1;
}

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, PULONG size) {
    if (standin::consumeFailure("ConvertStringSecurityDescriptorToSecurityDescriptorW")) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY);
    }
    // Only this exact text is accepted; for uid 1000 it is "D:P(A;;FA;;;S-1-5-21-0-0-0-1000)".
    const std::wstring ownUserOnly = L"D:P(A;;FA;;;" + sidText(static_cast<uint32_t>(::geteuid())) + L")";
    if (text == nullptr || descriptor == nullptr || revision != SDDL_REVISION_1 || ownUserOnly != text) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    auto* made = new standin::SecurityDescriptor;
    // Octal 0600: read and write for the owner only.
    made->permissions = 0600;
    record(made, freeOne<standin::SecurityDescriptor>);
    *descriptor = made;
    if (size != nullptr) *size = sizeof(standin::SecurityDescriptor);
    return 1;
}

HLOCAL LocalFree(HLOCAL memory) {
    if (memory == nullptr) return nullptr;
    void (*free)(void*) = nullptr;
    {
        std::lock_guard<std::mutex> lock(ledger().mutex);
        // The entry is removed under the lock, but the memory is freed after unlocking. A pointer
        // that is not recorded is returned unchanged with ERROR_INVALID_HANDLE.
        const auto found = ledger().allocations.find(memory);
        if (found == ledger().allocations.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return memory;
        }
        free = found->second;
        ledger().allocations.erase(found);
    }
    free(memory);
    return nullptr;
}

namespace standin {

bool closeTokenHandle(HANDLE handle) {
    std::lock_guard<std::mutex> lock(ledger().mutex);
    // Erasing returns how many entries matched, so a handle that is unknown or already closed
    // gives false.
    return ledger().tokens.erase(reinterpret_cast<intptr_t>(handle)) != 0;
}

std::size_t openTokens() {
    std::lock_guard<std::mutex> lock(ledger().mutex);
    return ledger().tokens.size();
}

std::size_t liveLocalAllocations() {
    std::lock_guard<std::mutex> lock(ledger().mutex);
    return ledger().allocations.size();
}

}  // namespace standin
