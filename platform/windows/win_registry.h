#pragma once
// The registry: two hives of keys holding typed values, kept in memory.
// Text values (REG_SZ, REG_EXPAND_SZ) hold wchar_t characters, so their
// sizes are in bytes of this machine's 4-byte wchar_t; a buffer declared as
// N wide characters holds N - 1 characters and the terminator, as on
// Windows.
//
// The registry is shared between processes through a file: on first use
// it loads the .reg file named by the environment variable
// VELLORA_STANDIN_REGISTRY (when set), and Registry::publish writes the
// current content to a file and points that variable at it, so a program
// started afterwards sees the same registry.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/win_types.h"

#ifndef _WIN32
struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Opens `subKey` (backslash-separated, case-insensitive; null or empty
// opens `key` itself again) below an open key or a hive. Fails with
// ERROR_FILE_NOT_FOUND for a missing key and ERROR_INVALID_HANDLE for an
// unknown `key`; *result is null after any failure.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);

// Reads a value (null or empty name: the key's default value). `dataSize`
// gives the buffer size in bytes and receives the data size. With no
// buffer only the size and type are answered. Data larger than the buffer
// fails with ERROR_MORE_DATA and copies nothing. Text is copied exactly as
// stored: it may lack its terminating NUL.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                         LPBYTE data, LPDWORD dataSize);

// Closes a key that RegOpenKeyExW opened; closing a hive does nothing.
LSTATUS RegCloseKey(HKEY key);
#endif  // _WIN32

namespace standin {

class Registry {
public:
    // Text stored with its terminating NUL, as a registry editor stores it.
    void setString(HKEY hive, const std::wstring& keyPath, const std::wstring& name,
                   const std::wstring& text, DWORD type = REG_SZ);
    void setDword(HKEY hive, const std::wstring& keyPath, const std::wstring& name, DWORD value);
    // Any type with any bytes: unterminated text, short or long DWORDs.
    void setRaw(HKEY hive, const std::wstring& keyPath, const std::wstring& name, DWORD type,
                const std::vector<BYTE>& data);
    // Text as wide characters without a terminating NUL.
    void setUnterminatedString(HKEY hive, const std::wstring& keyPath, const std::wstring& name,
                               const std::wstring& text);
    // Creates the key and its parents.
    void createKey(HKEY hive, const std::wstring& keyPath);
    void removeValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name);
    // Removes the key with everything below it.
    void removeKey(HKEY hive, const std::wstring& keyPath);
    // Empties both hives and forgets the record of opened keys.
    void clear();

    // Replaces the content with the .reg text (REGEDIT4 or "Windows Registry
    // Editor Version 5.00"; UTF-8, or UTF-16LE with its byte-order mark).
    // On a syntax error the content is unchanged and `error` names the line.
    bool loadRegText(const std::string& bytes, std::string* error = nullptr);
    bool loadRegFile(const std::string& nativePath, std::string* error = nullptr);
    // Clears, then loads the file named by VELLORA_STANDIN_REGISTRY, if set.
    bool reloadFromEnvironment(std::string* error = nullptr);

    // The content as "Windows Registry Editor Version 5.00" text in UTF-8.
    std::string toRegText() const;
    bool saveRegFile(const std::string& nativePath) const;
    // saveRegFile, then sets VELLORA_STANDIN_REGISTRY to the file for this
    // process and every process it starts afterwards.
    bool publish(const std::string& nativePath) const;

    // Keys opened and not yet closed.
    size_t openKeyCount() const;
    // Every RegOpenKeyExW that succeeded: the full key path ("HKEY_...\...")
    // and the access asked for.
    struct OpenRecord {
        std::wstring path;
        REGSAM access;
    };
    std::vector<OpenRecord> openedKeys() const;
};

// The process-wide registry; loads VELLORA_STANDIN_REGISTRY on first use.
Registry& registry();

}  // namespace standin
