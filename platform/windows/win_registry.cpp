// The registry's content and the key calls with the stand-in's records and
// injected failures. Here the content is the registry; on Windows every
// change is also written to the real registry (win32/registry_mirror.h),
// and the calls pass to Windows' own.
#define VELLORA_WIN32_REAL_CALLS
#include "platform/windows/win_registry.h"

#include "platform/windows/win_faults.h"
#include "platform/windows/win_registry_file.h"
#include "platform/windows/win_text.h"
#ifdef _WIN32
#include "platform/windows/win32/registry_mirror.h"
#endif

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

namespace {

using standin::regtext::Hives;
#ifdef _WIN32
using standin::win32::mirror;
#else
// Without Windows the mirror does nothing, so changes live only in memory, and changeHive, clear
// and the loaders can call it the same way on every platform.
void mirror(const standin::regtext::Hives&) {}
#endif
using standin::regtext::KeyNode;
using standin::regtext::ValueEntry;

// A hive index (0 for HKEY_CURRENT_USER, 1 for HKEY_LOCAL_MACHINE, as hiveIndex gives) and the key
// names below it; an empty path is the hive's root.
struct OpenKey {
    int hive;
    std::vector<std::wstring> path;
};

// All shared state sits behind the one mutex. `open` maps live handle values to the keys they
// stand for and loses entries on close, while `opens` keeps every successful open until clear.
struct Store {
    std::mutex mutex;
    Hives hives;
    std::map<uintptr_t, OpenKey> open;
    // The non-Windows RegOpenKeyExW hands out this value and then adds 4 (0x2000, 0x2004, 0x2008,
    // ...), so a value is never handed out twice, even after its key is closed.
    uintptr_t nextHandle = 0x2000;
    std::vector<standin::Registry::OpenRecord> opens;
};

// The function-local static is built on its first call. Callers that need the
// VELLORA_STANDIN_REGISTRY file loaded go through store() instead.
Store& rawStore() {
    static Store store;
    return store;
}

// Parsing into a separate Hives means a syntax error leaves the current content untouched. Handles
// in `open` survive the swap and may now name keys that are gone, which RegQueryValueExW answers
// with ERROR_KEY_DELETED.
bool replaceFromText(const std::string& bytes, std::string* error) {
    Hives parsed;
    std::string message;
    if (!standin::regtext::parse(bytes, parsed, message)) {
        if (error != nullptr) *error = message;
        return false;
    }
    Store& state = rawStore();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hives = std::move(parsed);
    mirror(state.hives);
    return true;
}

// The file is read in binary mode, so a UTF-16LE byte-order mark and CR bytes reach the parser
// unchanged. Errors get the path as a prefix, as in "/tmp/a.reg: " followed by the parser's
// message.
bool replaceFromFile(const std::string& nativePath, std::string* error) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot read " + nativePath;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string message;
    if (!replaceFromText(bytes, &message)) {
        if (error != nullptr) *error = nativePath + ": " + message;
        return false;
    }
    return true;
}

// Empties the registry, then loads the file that VELLORA_STANDIN_REGISTRY
// names, if any.
bool loadSharedFile(std::string* error) {
    {
        // The hives are emptied before the variable is checked, so an unset or empty variable
        // leaves an empty registry and still answers true.
        Store& state = rawStore();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.hives = Hives();
        mirror(state.hives);
    }
    const char* path = std::getenv("VELLORA_STANDIN_REGISTRY");
    if (path == nullptr || *path == '\0') return true;
    return replaceFromFile(path, error);
}

// The store, with the shared registry file loaded on first use. On Windows
// programs share the real registry instead, so nothing is loaded.
#ifdef _WIN32
Store& store() { return rawStore(); }
#else
// call_once loads the file exactly once, even when threads race on first use. The lambda calls
// loadSharedFile, which takes the mutex through rawStore; calling store() there would re-enter
// call_once. A failed load is only reported, and the registry stays empty.
Store& store() {
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        std::string error;
        if (!loadSharedFile(&error)) std::cerr << "registry stand-in: " << error << std::endl;
    });
    return rawStore();
}
#endif

// By the handles themselves: Win64 sign-extends the hives' numbers.
int hiveIndex(HKEY hive) {
    // Handles are compared by exact value, and the result indexes `hives`.
    if (hive == HKEY_CURRENT_USER) return 0;
    if (hive == HKEY_LOCAL_MACHINE) return 1;
    return -1;
}

// The hive and path an HKEY stands for; false for an unknown handle.
bool resolve(const Store& state, HKEY key, OpenKey& where) {
    // Hive handles resolve to the root without looking in `open`, so they work without being
    // opened.
    const int hive = hiveIndex(key);
    if (hive >= 0) {
        where = OpenKey{hive, {}};
        return true;
    }
    auto found = state.open.find(reinterpret_cast<uintptr_t>(key));
    if (found == state.open.end()) return false;
    where = found->second;
    return true;
}

// Gives the key's names as stored, whatever their case was asked in; false
// (and the names left as they are) when the store has no such key.
bool toStoredNames(Store& state, OpenKey& where) {
    // If the caller asks for "software\foo" and the store holds "Software\Foo", the path becomes
    // the stored spelling, so the open records show the names as stored.
    std::vector<std::wstring> storedNames;
    if (standin::regtext::findKey(state.hives[where.hive], where.path, &storedNames) == nullptr) return false;
    where.path = std::move(storedNames);
    return true;
}

// An entry already under the same handle value is overwritten, which covers Windows reusing a
// value after a close; the open is appended to `opens` either way.
void recordOpen(Store& state, uintptr_t handle, const OpenKey& where, REGSAM access) {
    state.open[handle] = where;
    state.opens.push_back({standin::regtext::fullKeyName(where.hive, where.path), access});
}

// Runs `change` on the hive's tree and the names of the key path, under the
// lock; nothing happens for an unknown hive or a malformed path.
template <typename Change>
void changeHive(HKEY hive, const std::wstring& keyPath, Change change) {
    // store() must run before the lock is taken: its first-use load locks the same mutex, and
    // std::mutex is not recursive.
    const int index = hiveIndex(hive);
    std::vector<std::wstring> parts;
    if (index < 0 || !standin::regtext::splitKeyPath(keyPath, parts)) return;
    Store& state = store();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Mirroring under the lock keeps writes to the real registry in the same order as the changes.
    change(state.hives[index], parts);
    mirror(state.hives);
}

// The zero-filled vector supplies the NUL. With a 4-byte wchar_t, L"ab" gives 12 bytes when
// terminated, the last 4 zero, and 8 bytes when not.
std::vector<BYTE> textBytes(const std::wstring& text, bool terminated) {
    const size_t units = text.size() + (terminated ? 1 : 0);
    std::vector<BYTE> data(units * sizeof(wchar_t));
    if (!text.empty()) std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
    return data;
}

// `data` is taken by value so it can be moved into the tree. Missing keys along the path are
// created first.
void setValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name, DWORD type,
              std::vector<BYTE> data) {
    changeHive(hive, keyPath, [&](KeyNode& root, const std::vector<std::wstring>& path) {
        standin::regtext::setValue(standin::regtext::createKey(root, path), name, type, std::move(data));
    });
}

}  // namespace

#ifdef _WIN32
// The handle Windows opened, recorded under the key's full name as stored.
LSTATUS vellora_RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    // *result is cleared first, so every later failure leaves it null.
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // The injected failure is checked before the real call, so no Windows handle is opened.
    if (standin::consumeFailure("RegOpenKeyExW")) return ERROR_ACCESS_DENIED;
    const LSTATUS status = RegOpenKeyExW(key, subKey, options, access, result);
    if (status != ERROR_SUCCESS) return status;
    Store& state = store();
    std::lock_guard<std::mutex> lock(state.mutex);
    OpenKey where;
    // A parent handle not opened through this wrapper falls back to the root of hive 0, so the
    // open is still recorded, though under a name that may not match.
    if (!resolve(state, key, where)) where = OpenKey{0, {}};
    std::vector<std::wstring> below;
    if (subKey != nullptr) standin::regtext::splitKeyPath(subKey, below);
    where.path.insert(where.path.end(), below.begin(), below.end());
    // The result is ignored: when the store lacks the key, the names stay as the caller spelled
    // them.
    toStoredNames(state, where);
    recordOpen(state, reinterpret_cast<uintptr_t>(*result), where, access);
    return ERROR_SUCCESS;
}

LSTATUS vellora_RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize) {
    // Only failure injection happens here; everything else is Windows' own answer.
    if (standin::consumeFailure("RegQueryValueExW")) return ERROR_ACCESS_DENIED;
    return RegQueryValueExW(key, valueName, reserved, type, data, dataSize);
}

// Windows answers a hive's own handle for an empty subkey; closing it does
// nothing, but it was recorded as opened.
LSTATUS vellora_RegCloseKey(HKEY key) {
    // A hive handle skips both the injected failure and the real close, but it is still erased,
    // since vellora_RegOpenKeyExW may have recorded it.
    const bool hive = hiveIndex(key) >= 0;
    if (!hive && standin::consumeFailure("RegCloseKey")) return ERROR_INVALID_HANDLE;
    {
        Store& state = store();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.open.erase(reinterpret_cast<uintptr_t>(key));
    }
    return hive ? ERROR_SUCCESS : RegCloseKey(key);
}
#else
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& state = store();
    // store() comes first, so the first-use load happens even when a failure is injected.
    if (standin::consumeFailure("RegOpenKeyExW")) return ERROR_ACCESS_DENIED;
    std::lock_guard<std::mutex> lock(state.mutex);
    OpenKey where;
    // A closed handle is no longer in `open`, so it also fails here.
    if (!resolve(state, key, where)) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> below;
    if (subKey != nullptr && !standin::regtext::splitKeyPath(subKey, below)) return ERROR_FILE_NOT_FOUND;
    where.path.insert(where.path.end(), below.begin(), below.end());
    // A missing key fails here; no handle is used up, because nextHandle only advances after this
    // check.
    if (!toStoredNames(state, where)) return ERROR_FILE_NOT_FOUND;

    const uintptr_t handle = state.nextHandle;
    state.nextHandle += 4;
    recordOpen(state, handle, where, access);
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
    Store& state = store();
    if (standin::consumeFailure("RegQueryValueExW")) return ERROR_ACCESS_DENIED;
    // `reserved` must be null, and a buffer without a size is refused.
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(state.mutex);
    OpenKey where;
    if (!resolve(state, key, where)) return ERROR_INVALID_HANDLE;
    KeyNode* node = standin::regtext::findKey(state.hives[where.hive], where.path);
    // The handle still names a key that has since been removed or replaced by a load.
    if (node == nullptr) return ERROR_KEY_DELETED;
    // A null name reads the same value as an empty one: the key's default value.
    const ValueEntry* value = standin::regtext::findValue(*node, valueName != nullptr ? valueName : L"");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;

    const DWORD size = static_cast<DWORD>(value->data.size());
    if (type != nullptr) *type = value->type;
    if (data == nullptr) {
        if (dataSize != nullptr) *dataSize = size;
        return ERROR_SUCCESS;
    }
    // For a 12-byte value and *dataSize 8, *dataSize becomes 12, ERROR_MORE_DATA is returned, and
    // nothing is copied.
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (size > 0) std::memcpy(data, value->data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    // Hives are never in `open`, so closing one succeeds without touching the store.
    if (hiveIndex(key) >= 0) return ERROR_SUCCESS;
    Store& state = store();
    if (standin::consumeFailure("RegCloseKey")) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(state.mutex);
    // The erase count is 1 only for a handle that is open, so a second close of the same handle
    // gives ERROR_INVALID_HANDLE.
    return state.open.erase(reinterpret_cast<uintptr_t>(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
#endif

namespace standin {

void Registry::setString(HKEY hive, const std::wstring& keyPath, const std::wstring& name,
                         const std::wstring& text, DWORD type) {
    setValue(hive, keyPath, name, type, textBytes(text, true));
}

void Registry::setUnterminatedString(HKEY hive, const std::wstring& keyPath, const std::wstring& name,
                                     const std::wstring& text) {
    setValue(hive, keyPath, name, REG_SZ, textBytes(text, false));
}

void Registry::setDword(HKEY hive, const std::wstring& keyPath, const std::wstring& name, DWORD value) {
    std::vector<BYTE> data(4);
    // The bytes are stored little-endian whatever the host: 0x12345678 becomes 78 56 34 12.
    for (size_t i = 0; i < 4; ++i) data[i] = static_cast<BYTE>(value >> (8 * i));
    setValue(hive, keyPath, name, REG_DWORD, std::move(data));
}

void Registry::setRaw(HKEY hive, const std::wstring& keyPath, const std::wstring& name, DWORD type,
                      const std::vector<BYTE>& data) {
    setValue(hive, keyPath, name, type, data);
}

void Registry::createKey(HKEY hive, const std::wstring& keyPath) {
    changeHive(hive, keyPath, [](KeyNode& root, const std::vector<std::wstring>& path) { regtext::createKey(root, path); });
}

void Registry::removeValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name) {
    changeHive(hive, keyPath, [&](KeyNode& root, const std::vector<std::wstring>& path) {
        // A missing key or value is ignored.
        if (KeyNode* key = regtext::findKey(root, path)) regtext::removeValue(*key, name);
    });
}

void Registry::removeKey(HKEY hive, const std::wstring& keyPath) {
    changeHive(hive, keyPath, [](KeyNode& root, const std::vector<std::wstring>& path) { regtext::removeKey(root, path); });
}

// `open` is kept: handles opened earlier still count in openKeyCount and now resolve to keys that
// may be gone.
void Registry::clear() {
    Store& state = store();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hives = Hives();
    mirror(state.hives);
    state.opens.clear();
}

// store() runs first so the first-use load from the environment happens now; otherwise it would
// run later and replace the text loaded here.
bool Registry::loadRegText(const std::string& bytes, std::string* error) {
    store();
    return replaceFromText(bytes, error);
}

bool Registry::loadRegFile(const std::string& nativePath, std::string* error) {
    store();
    return replaceFromFile(nativePath, error);
}

// store() first, so the load on first use happens before, not after, this explicit reload.
bool Registry::reloadFromEnvironment(std::string* error) {
    store();
    return loadSharedFile(error);
}

std::string Registry::toRegText() const {
    Store& state = store();
    std::lock_guard<std::mutex> lock(state.mutex);
    return regtext::format(state.hives);
}

// The stream's state after close also catches a file that could not be opened or a write that
// failed.
bool Registry::saveRegFile(const std::string& nativePath) const {
    const std::string text = toRegText();
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// The variable is changed only after a successful save, and it overwrites any earlier value.
bool Registry::publish(const std::string& nativePath) const {
    if (!saveRegFile(nativePath)) return false;
#ifdef _WIN32
    return _putenv_s("VELLORA_STANDIN_REGISTRY", nativePath.c_str()) == 0;
#else
    return setenv("VELLORA_STANDIN_REGISTRY", nativePath.c_str(), 1) == 0;
#endif
}

size_t Registry::openKeyCount() const {
    Store& state = store();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.open.size();
}

// A copy taken under the lock, so later opens do not change what the caller holds.
std::vector<Registry::OpenRecord> Registry::openedKeys() const {
    Store& state = store();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.opens;
}

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace standin
