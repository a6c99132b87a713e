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

// Writes `node`'s values and subkeys into the open key `open` (the hive
// itself for an empty path, whose values are left out). `ownedAbove`: a
// key above was created here, so removing that one removes this.
void write(HKEY hive, HKEY open, const std::wstring& path, const regtext::KeyNode& node, bool ownedAbove) {
    for (const regtext::ValueEntry& value : path.empty() ? std::vector<regtext::ValueEntry>() : node.values) {
        RegSetValueExW(open, value.name.c_str(), 0, value.type, value.data.empty() ? nullptr : value.data.data(),
                       static_cast<DWORD>(value.data.size()));
        if (!ownedAbove) written().push_back({hive, path, value.name, true});
    }
    for (const auto& sub : node.subkeys) {
        const std::wstring subPath = path.empty() ? sub->name : path + L"\\" + sub->name;
        HKEY child = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(open, sub->name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child,
                            &disposition) != ERROR_SUCCESS) {
            continue;
        }
        const bool created = disposition == REG_CREATED_NEW_KEY;
        if (created && !ownedAbove) written().push_back({hive, subPath, std::wstring(), false});
        write(hive, child, subPath, *sub, ownedAbove || created);
        RegCloseKey(child);
    }
}

}  // namespace

void mirror(const regtext::Hives& hives) {
    std::lock_guard<std::mutex> lock(writtenMutex());
    undo();
    for (int hive = 0; hive < 2; ++hive) write(hiveHandle(hive), hiveHandle(hive), L"", hives[hive], false);
}

}  // namespace win32
}  // namespace standin
