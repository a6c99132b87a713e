#define VELLORA_WIN32_REAL_CALLS
#include "platform/windows/win32/registry_mirror.h"

#include "platform/windows/win_registry.h"

#include <mutex>
#include <string>
#include <vector>

namespace standin {
namespace win32 {
namespace {

struct Written {
    HKEY hive;
    std::wstring keyPath;
    std::wstring valueName;  // empty for a key created, else the value set
    bool isValue;
};

std::mutex& writtenMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Written>& written() {
    static std::vector<Written> list;
    return list;
}

// Windows keeps a registry tree to 512 levels; Wine's server dies, taking
// the program with it, on a chain far deeper.
constexpr int kMaxDepth = 512;

HKEY hiveHandle(int hive) { return hive == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

void undo() {
    auto& list = written();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->isValue) {
            RegDeleteKeyValueW(it->hive, it->keyPath.c_str(), it->valueName.c_str());
        } else {
            RegDeleteTreeW(it->hive, it->keyPath.c_str());
            RegDeleteKeyW(it->hive, it->keyPath.c_str());
        }
    }
    list.clear();
}

// One key still to write: its node, its open handle (the hive itself at the
// top), its path, and whether a key above was created here, so removing
// that one removes this.
struct Pending {
    const regtext::KeyNode* node;
    HKEY open;
    std::wstring path;
    bool ownedAbove;
    int depth;
};

// Writes the hive's keys and values, the hive's own values left out. A
// list of pending keys rather than recursion: .reg files nest deeper than
// a thread's stack would go.
void write(HKEY hive, const regtext::KeyNode& root) {
    std::vector<Pending> pending{{&root, hive, std::wstring(), false, 0}};
    while (!pending.empty()) {
        const Pending key = std::move(pending.back());
        pending.pop_back();
        if (!key.path.empty()) {
            for (const regtext::ValueEntry& value : key.node->values) {
                RegSetValueExW(key.open, value.name.c_str(), 0, value.type,
                               value.data.empty() ? nullptr : value.data.data(), static_cast<DWORD>(value.data.size()));
                if (!key.ownedAbove) written().push_back({hive, key.path, value.name, true});
            }
        }
        for (const auto& sub : key.node->subkeys) {
            if (key.depth == kMaxDepth) break;
            const std::wstring subPath = key.path.empty() ? sub->name : key.path + L"\\" + sub->name;
            HKEY child = nullptr;
            DWORD disposition = 0;
            if (RegCreateKeyExW(key.open, sub->name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child,
                                &disposition) != ERROR_SUCCESS) {
                continue;
            }
            const bool created = disposition == REG_CREATED_NEW_KEY;
            if (created && !key.ownedAbove) written().push_back({hive, subPath, std::wstring(), false});
            pending.push_back({sub.get(), child, subPath, key.ownedAbove || created, key.depth + 1});
        }
        if (!key.path.empty()) RegCloseKey(key.open);
    }
}

}  // namespace

void mirror(const regtext::Hives& hives) {
    std::lock_guard<std::mutex> lock(writtenMutex());
    undo();
    for (int hive = 0; hive < 2; ++hive) write(hiveHandle(hive), hives[hive]);
}

}  // namespace win32
}  // namespace standin
