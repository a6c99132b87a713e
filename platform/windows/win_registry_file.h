#pragma once
// The registry stand-in's tree of keys and values, and its .reg text form.
// Internal to the stand-in: the products and tests use win_registry.h.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/windows/win_types.h"

namespace standin {
namespace regtext {

struct ValueEntry {
    std::wstring name;  // empty: the key's default value ("@")
    DWORD type = 0;
    std::vector<BYTE> data;
};

// A key owns its subkeys; freeing a tree of any depth takes no recursion.
// The index finds a subkey by its case-folded name, so that a key with very
// many subkeys is filled and searched in linear time.
struct KeyNode {
    KeyNode() = default;
    KeyNode(KeyNode&&) = default;
    KeyNode& operator=(KeyNode&&) = default;
    ~KeyNode();

    std::wstring name;
    std::vector<ValueEntry> values;
    std::vector<std::unique_ptr<KeyNode>> subkeys;
    std::unordered_map<std::wstring, KeyNode*> index;
};

// HKEY_CURRENT_USER (0) and HKEY_LOCAL_MACHINE (1).
struct Hives {
    KeyNode roots[2];
    KeyNode& operator[](int hive) { return roots[hive]; }
    const KeyNode& operator[](int hive) const { return roots[hive]; }
};

extern const wchar_t* const kHiveNames[2];

// Splits "A\B\C" into its names; one trailing backslash is allowed. False
// for an empty name inside the path or a leading backslash.
bool splitKeyPath(const std::wstring& keyPath, std::vector<std::wstring>& names);
// Names compare without regard to ASCII case, as Windows compares them.
bool sameName(const std::wstring& a, const std::wstring& b);

// `storedNames`, when given, receives the names as the keys hold them.
KeyNode* findKey(KeyNode& root, const std::vector<std::wstring>& path,
                 std::vector<std::wstring>* storedNames = nullptr);
KeyNode& createKey(KeyNode& root, const std::vector<std::wstring>& path);
void removeKey(KeyNode& root, const std::vector<std::wstring>& path);
const ValueEntry* findValue(const KeyNode& key, const std::wstring& name);
void setValue(KeyNode& key, const std::wstring& name, DWORD type, std::vector<BYTE> data);
void removeValue(KeyNode& key, const std::wstring& name);

// "HKEY_CURRENT_USER\SOFTWARE\..." for a hive and a path below it.
std::wstring fullKeyName(int hive, const std::vector<std::wstring>& path);

// Reads .reg text (REGEDIT4 or version 5.00; UTF-8, or UTF-16LE with its
// byte-order mark). Sections of other hives are skipped. False with a
// message naming the line on a syntax error.
bool parse(const std::string& bytes, Hives& hives, std::string& error);

// The tree as "Windows Registry Editor Version 5.00" text, UTF-8, CRLF
// line ends. Text that a quoted string cannot carry exactly (no NUL at the
// end, NULs or line ends inside) is written as hex(1) so it reads back the
// same.
std::string format(const Hives& hives);

}  // namespace regtext
}  // namespace standin
