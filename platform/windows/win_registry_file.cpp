/*
 * Converts between .reg text and an in-memory tree of keys and values held in two hives. parse
 * decodes the bytes (UTF-16LE after its byte-order mark, else UTF-8, else the ANSI code page) and
 * splits them into numbered lines. It then lets Parser build a fresh Hives, which replaces the
 * caller's only when every line is accepted. Parser carries the current hive and key from a
 * section line to the value lines below it. format walks each hive depth first and picks for each
 * value a quoted string, dword or hex list that parse reads back as the same type and bytes.
 */
#include "platform/windows/win_registry_file.h"

#include "platform/windows/win_registry.h"
#include "platform/windows/win_text.h"
#include "platform/windows/win_utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

namespace standin {
namespace regtext {

// The order matches the hive indices that Parser::section assigns and that format and fullKeyName
// index with: 0 for current user, 1 for local machine.
const wchar_t* const kHiveNames[2] = {L"HKEY_CURRENT_USER", L"HKEY_LOCAL_MACHINE"};

namespace {

const wchar_t kVersion5Header[] = L"Windows Registry Editor Version 5.00";
const wchar_t kVersion4Header[] = L"REGEDIT4";

// Only ASCII letters fold, so sameName and the subkey index treat non-ASCII letters that differ
// only in case as different names.
wchar_t fold(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// ---- text conversions -------------------------------------------------

std::wstring fromCodePage(UINT codePage, const char* bytes, size_t length, bool strict) {
    if (length == 0) return std::wstring();
    const int inLength = static_cast<int>(length);
    // Without MB_ERR_INVALID_CHARS the conversion substitutes invalid sequences instead of
    // failing, so a lenient call still yields text.
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    // The first call, with no buffer, returns the length in wide characters and the second fills
    // the string. A failed conversion yields empty text, not an error.
    const int size = MultiByteToWideChar(codePage, flags, bytes, inLength, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, flags, bytes, inLength, &out[0], size);
    return out;
}

// Empty input counts as valid; any other input is valid only when the strict conversion reports a
// positive length. decode uses this to choose between UTF-8 and the ANSI code page.
bool validUtf8(const std::string& bytes) {
    return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// UTF-16LE bytes to wide characters, pairing surrogates into one 32-bit
// wchar_t; an odd last byte is dropped.
std::wstring fromUtf16(const std::vector<BYTE>& bytes) {
    std::wstring out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = bytes[i] | (bytes[i + 1] << 8);
        // A 16-bit wchar_t keeps the pair as it is.
        if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example, the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                // A high surrogate without a following low one falls through and is kept as a unit
                // of its own.
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        out += static_cast<wchar_t>(unit);
    }
    return out;
}

std::vector<BYTE> toUtf16(const std::wstring& text) {
    std::vector<BYTE> out;
    auto put = [&out](unsigned unit) {
        out.push_back(static_cast<BYTE>(unit & 0xFF));
        out.push_back(static_cast<BYTE>(unit >> 8));
    };
    for (wchar_t c : text) {
        const unsigned code = static_cast<unsigned>(c);
        // The reverse of fromUtf16: 0x1F600 gives 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
        // With a 16-bit wchar_t this branch is never taken, and stored surrogate pairs pass
        // through unit by unit.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code & 0xFFFF);
        }
    }
    return out;
}

// Copies wchar_t units in native size and byte order, so stored text takes sizeof(wchar_t) bytes
// per unit. wideText is its inverse and drops trailing bytes that do not fill a whole unit.
std::vector<BYTE> wideBytes(const std::wstring& text) {
    std::vector<BYTE> data(text.size() * sizeof(wchar_t));
    if (!text.empty()) std::memcpy(data.data(), text.data(), data.size());
    return data;
}

std::wstring wideText(const std::vector<BYTE>& data) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(&text[0], data.data(), text.size() * sizeof(wchar_t));
    return text;
}

bool isTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// ---- parsing ----------------------------------------------------------

struct Line {
    // The 1-based line in the file. It is kept with the text so errors name the right line, and a
    // joined hex value reports its first line.
    size_t number;
    std::wstring text;
};

std::wstring decode(const std::string& bytes) {
    // UTF-16LE is recognised only by its FF FE mark. Without the mark the bytes are read as an
    // 8-bit encoding.
    if (bytes.size() >= 2 && static_cast<BYTE>(bytes[0]) == 0xFF && static_cast<BYTE>(bytes[1]) == 0xFE) {
        return fromUtf16(std::vector<BYTE>(bytes.begin() + 2, bytes.end()));
    }
    std::string body = bytes;
    // The UTF-8 byte-order mark is removed so it does not become the header's first character and
    // break the exact header match.
    if (body.size() >= 3 && body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
    // Old files are in the ANSI code page; anything that is not UTF-8 is.
    if (validUtf8(body)) return fromCodePage(CP_UTF8, body.data(), body.size(), false);
    return fromCodePage(CP_ACP, body.data(), body.size(), false);
}

std::vector<Line> splitLines(const std::wstring& text) {
    std::vector<Line> lines;
    size_t start = 0;
    size_t number = 1;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        // Removes the CR of a CRLF line end. A lone CR elsewhere in a line stays part of it.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back({number++, line});
        start = end + 1;
    }
    return lines;
}

std::wstring trimmed(const std::wstring& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(text[begin])) ++begin;
    while (end > begin && std::iswspace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Holds the state carried between lines of one file: whether hex text is in the ANSI code page,
// which hive and key the current section chose, and whether its values are being skipped. It
// writes into the Hives it was given and reports through error_.
class Parser {
public:
    Parser(Hives& hives, std::string& error) : hives_(hives), error_(error) {}

    bool run(const std::vector<Line>& lines) {
        size_t i = 0;
        while (i < lines.size() && trimmed(lines[i].text).empty()) ++i;
        if (i == lines.size()) return fail(1, "empty file, no registry header");
        const std::wstring header = trimmed(lines[i].text);
        // The header must match exactly after trimming, case included. REGEDIT4 makes hex-encoded
        // text read as ANSI code-page bytes, and version 5.00 makes it read as UTF-16LE.
        if (header == kVersion5Header) {
            ansi_ = false;
        } else if (header == kVersion4Header) {
            ansi_ = true;
        } else {
            return fail(lines[i].number, "not a registry file (missing header)");
        }
        for (++i; i < lines.size(); ++i) {
            std::wstring text = trimmed(lines[i].text);
            const size_t number = lines[i].number;
            // A ';' starts a comment only as the first character after trimming. Elsewhere in a
            // line it is data.
            if (text.empty() || text[0] == L';') continue;
            if (text[0] == L'[') {
                if (!section(text, number)) return false;
                continue;
            }
            // hex data may continue over lines ending with a backslash; the
            // value's kind is known from its first line
            if (continuesHex(text)) {
                // The backslash is removed and the next line is appended trimmed, so "hex:01,\"
                // followed by "  02" becomes "hex:01,02". Joining stops at the last line of the
                // file, and quoted strings are never joined.
                while (!text.empty() && text.back() == L'\\' && i + 1 < lines.size()) {
                    text.pop_back();
                    text += trimmed(lines[++i].text);
                }
            }
            if (!value(text, number)) return false;
        }
        return true;
    }

private:
    bool fail(size_t line, const std::string& what) {
        error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    static bool continuesHex(const std::wstring& text) {
        if (text.empty() || text.back() != L'\\') return false;
        const size_t equals = findEquals(text);
        if (equals == std::wstring::npos) return false;
        // Comparing the first three characters accepts both "hex:" and "hex(n):".
        return trimmed(text.substr(equals + 1)).compare(0, 3, L"hex") == 0;
    }

    // The '=' after the value name (a quoted name may hold '=').
    static size_t findEquals(const std::wstring& text) {
        // A quoted name is skipped first, and a backslash inside it also skips the character after
        // it. A name that never closes leaves pos at the end, so the result is npos.
        size_t pos = 0;
        if (!text.empty() && text[0] == L'"') {
            for (pos = 1; pos < text.size(); ++pos) {
                if (text[pos] == L'\\') {
                    ++pos;
                } else if (text[pos] == L'"') {
                    break;
                }
            }
        }
        return text.find(L'=', pos);
    }

    bool section(const std::wstring& text, size_t number) {
        // The last ']' is used, so a ']' inside the key path stays part of the name.
        const size_t close = text.rfind(L']');
        if (close == std::wstring::npos || close == 0) return fail(number, "section without ']'");
        std::wstring inside = text.substr(1, close - 1);
        // A leading '-' as in "[-HKEY_CURRENT_USER\A]" removes that key instead of opening it.
        const bool remove = !inside.empty() && inside[0] == L'-';
        if (remove) inside.erase(0, 1);
        const size_t slash = inside.find(L'\\');
        const std::wstring hiveName = inside.substr(0, slash);
        const std::wstring rest = slash == std::wstring::npos ? std::wstring() : inside.substr(slash + 1);
        // The state is reset before the hive is decided, so values below an ignored or removed
        // section cannot reach the previous section's key.
        hive_ = -1;
        ignored_ = false;
        if (sameName(hiveName, L"HKEY_CURRENT_USER") || sameName(hiveName, L"HKCU")) {
            hive_ = 0;
        } else if (sameName(hiveName, L"HKEY_LOCAL_MACHINE") || sameName(hiveName, L"HKLM")) {
            hive_ = 1;
        } else if (hiveName.compare(0, 5, L"HKEY_") == 0) {
            ignored_ = true;  // a hive this registry does not hold
            return true;
        } else {
            return fail(number, "unknown hive");
        }
        path_.clear();
        // An empty rest names the hive itself, leaving path_ empty so key_ points at the hive's
        // root.
        if (!rest.empty() && !splitKeyPath(rest, path_)) return fail(number, "malformed key path");
        if (remove) {
            if (path_.empty()) {
                // Removing a whole hive replaces its root with an empty key.
                hives_[hive_] = KeyNode();
            } else {
                // Removing a key that does not exist is not an error.
                removeKey(hives_[hive_], path_);
            }
            hive_ = -1;
            ignored_ = true;  // values under a removed key are dropped
            return true;
        }
        // createKey makes every missing key along the path, so a section with no values still
        // creates its key. key_ points into hives_ and is replaced at the next kept section.
        key_ = &createKey(hives_[hive_], path_);
        return true;
    }

    // A quoted string starting at text[pos] ('"'); pos ends after the quote.
    bool quoted(const std::wstring& text, size_t& pos, std::wstring& out, size_t number) {
        ++pos;
        for (; pos < text.size(); ++pos) {
            const wchar_t c = text[pos];
            if (c == L'"') {
                ++pos;
                return true;
            }
            if (c == L'\\' && pos + 1 < text.size() && (text[pos + 1] == L'\\' || text[pos + 1] == L'"')) {
                out += text[++pos];
            } else {
                out += c;
            }
        }
        return fail(number, "unterminated string");
    }

    // Splits on commas and trims each token, which must hold one or two hex digits. Empty tokens
    // are skipped, so "de, ad,,01," gives DE AD 01 and "123" fails.
    bool hexBytes(const std::wstring& list, std::vector<BYTE>& bytes, size_t number) {
        std::wstring token;
        auto flush = [&]() -> bool {
            const std::wstring t = trimmed(token);
            token.clear();
            if (t.empty()) return true;
            if (t.size() > 2 || !std::all_of(t.begin(), t.end(), [](wchar_t c) { return std::iswxdigit(c); })) {
                return fail(number, "bad hex byte");
            }
            bytes.push_back(static_cast<BYTE>(std::wcstoul(t.c_str(), nullptr, 16)));
            return true;
        };
        for (wchar_t c : list) {
            if (c == L',') {
                if (!flush()) return false;
            } else {
                token += c;
            }
        }
        return flush();
    }

    bool value(const std::wstring& text, size_t number) {
        // This test comes first because skipped and removed sections also leave hive_ at -1, and
        // their values must be dropped without error.
        if (ignored_) return true;
        if (hive_ < 0) return fail(number, "value outside a section");
        std::wstring name;
        size_t pos = 0;
        // text is never empty here because run skips empty lines.
        if (text[0] == L'@') {
            pos = 1;
        } else if (text[0] == L'"') {
            if (!quoted(text, pos, name, number)) return false;
        } else {
            return fail(number, "value name must be quoted or @");
        }
        while (pos < text.size() && std::iswspace(text[pos])) ++pos;
        if (pos == text.size() || text[pos] != L'=') return fail(number, "missing '='");
        ++pos;
        while (pos < text.size() && std::iswspace(text[pos])) ++pos;
        const std::wstring data = text.substr(pos);
        KeyNode& key = *key_;

        if (!data.empty() && data[0] == L'"') {
            std::wstring content;
            size_t end = 0;
            if (!quoted(data, end, content, number)) return false;
            if (!trimmed(data.substr(end)).empty()) return fail(number, "text after the closing quote");
            // The stored string ends in one NUL, the form plainText later requires in order to
            // write it back as a quoted string.
            content += L'\0';
            setValue(key, name, REG_SZ, wideBytes(content));
            return true;
        }
        // Deleting a value that does not exist is not an error.
        if (data == L"-") {
            removeValue(key, name);
            return true;
        }
        if (data.compare(0, 6, L"dword:") == 0) {
            const std::wstring digits = trimmed(data.substr(6));
            // At most eight hex digits keeps the number within 32 bits. It is stored
            // little-endian, so "dword:0000012c" gives the bytes 2C 01 00 00.
            if (digits.empty() || digits.size() > 8 ||
                !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return std::iswxdigit(c); })) {
                return fail(number, "bad dword");
            }
            const unsigned long number32 = std::wcstoul(digits.c_str(), nullptr, 16);
            std::vector<BYTE> bytes(4);
            for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(number32 >> (8 * i));
            setValue(key, name, REG_DWORD, bytes);
            return true;
        }
        if (data.compare(0, 3, L"hex") == 0) {
            DWORD type = REG_BINARY;
            size_t colon = 3;
            // "hex(n):" gives the type n in hex; for example hex(2) is REG_EXPAND_SZ and hex(7) is
            // REG_MULTI_SZ. Plain "hex:" means REG_BINARY.
            if (data.size() > 3 && data[3] == L'(') {
                const size_t close = data.find(L')', 4);
                if (close == std::wstring::npos) return fail(number, "bad hex type");
                const std::wstring digits = data.substr(4, close - 4);
                if (digits.empty() || digits.size() > 8 ||
                    !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return std::iswxdigit(c); })) {
                    return fail(number, "bad hex type");
                }
                type = static_cast<DWORD>(std::wcstoul(digits.c_str(), nullptr, 16));
                colon = close + 1;
            }
            if (colon >= data.size() || data[colon] != L':') return fail(number, "missing ':' after hex");
            std::vector<BYTE> bytes;
            if (!hexBytes(data.substr(colon + 1), bytes, number)) return false;
            // Text types are converted from the file's encoding into native wchar_t bytes, the
            // same layout a quoted string gets. Other types keep their bytes as written.
            if (isTextType(type)) {
                const std::wstring content =
                    ansi_ ? fromCodePage(CP_ACP, reinterpret_cast<const char*>(bytes.data()), bytes.size(), false)
                          : fromUtf16(bytes);
                bytes = wideBytes(content);
            }
            setValue(key, name, type, bytes);
            return true;
        }
        return fail(number, "unknown value data");
    }

    Hives& hives_;
    std::string& error_;
    bool ansi_ = false;
    // -1 before the first section and after a removed or skipped one.
    int hive_ = -1;
    bool ignored_ = false;
    std::vector<std::wstring> path_;
    // Null until the first kept section. value reads it only after checking that hive_ is not
    // negative.
    KeyNode* key_ = nullptr;  // the current section's key
};

// ---- formatting -------------------------------------------------------

std::string escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'"') out += L'\\';
        out += c;
    }
    return "\"" + standin::toUtf8(out) + "\"";
}

// Text that a quoted string carries exactly: one NUL at the end and no NUL,
// CR or LF before it.
bool plainText(const ValueEntry& value, std::wstring& text) {
    // Only REG_SZ qualifies. REG_EXPAND_SZ and REG_MULTI_SZ are always written as hex(n).
    if (value.type != REG_SZ || value.data.size() % sizeof(wchar_t) != 0) return false;
    text = wideText(value.data);
    if (text.empty() || text.back() != L'\0') return false;
    text.pop_back();
    // An inner NUL would be lost and a CR or LF would split the line when read back, so such text
    // falls through to hex(1).
    return text.find_first_of(std::wstring(L"\0\r\n", 3)) == std::wstring::npos;
}

// Writes comma-separated two-digit bytes. Once the column passes 76 after a comma, it breaks with
// a backslash, CRLF and a two-space indent, and the column restarts at 2 for that indent.
std::string hexList(const std::string& prefix, const std::vector<BYTE>& bytes) {
    std::string out = prefix;
    size_t column = prefix.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
        out += byte;
        column += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++column;
            // A break comes only after a comma, so each continuation line ends in ",\" and parse's
            // joining rebuilds one comma list.
            if (column > 76) {
                out += "\\\r\n  ";
                column = 2;
            }
        }
    }
    return out;
}

std::string formatValue(const ValueEntry& value) {
    // An empty name is the default value, written as @ to match what parse reads.
    const std::string name = value.name.empty() ? "@" : escaped(value.name);
    std::wstring text;
    if (plainText(value, text)) return name + "=" + escaped(text);
    // Only a four-byte DWORD becomes "dword:"; any other size is written as hex(4).
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const unsigned number =
            value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (static_cast<unsigned>(value.data[3]) << 24);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", number);
        return name + "=dword:" + digits;
    }
    if (value.type == REG_BINARY) return hexList(name + "=hex:", value.data);
    char type[24];
    // The type is written in lowercase hex without padding, so REG_EXPAND_SZ gives "=hex(2):".
    std::snprintf(type, sizeof type, "=hex(%x):", static_cast<unsigned>(value.type));
    // Text is turned back into UTF-16LE, the encoding parse expects for hex text in version 5.00
    // files.
    const std::vector<BYTE> bytes = isTextType(value.type) ? toUtf16(wideText(value.data)) : value.data;
    return hexList(name + type, bytes);
}

// Writes the section line, one line per value in stored order, and a blank line.
void formatSection(const KeyNode& key, const std::string& fullName, std::string& out) {
    out += "[" + fullName + "]\r\n";
    for (const ValueEntry& value : key.values) out += formatValue(value) + "\r\n";
    out += "\r\n";
}

// Every key below the hive's root in depth-first order, without recursion;
// the full name grows and shrinks by one name at a time. A key without
// values that has subkeys needs no section of its own: reading its
// subkeys' sections creates it in the same place. Without that, a chain of
// nested keys would take text growing with the square of its depth.
void formatKeysBelow(const KeyNode& root, const std::string& hiveName, std::string& out) {
    struct Level {
        const KeyNode* key;
        size_t next;        // the next subkey to visit
        size_t nameLength;  // of the full name at this level
    };
    std::string fullName = hiveName;
    // Each level records the length of the full name at its depth. Before a sibling is added, the
    // name is cut back to its parent's length, so after "HKCU\A\B" the next child C of A gives
    // "HKCU\A\C".
    std::vector<Level> levels = {{&root, 0, fullName.size()}};
    while (!levels.empty()) {
        // level is not used after the push_back below, which may reallocate the vector.
        Level& level = levels.back();
        if (level.next == level.key->subkeys.size()) {
            levels.pop_back();
            continue;
        }
        const KeyNode& child = *level.key->subkeys[level.next++];
        fullName.resize(level.nameLength);
        fullName += "\\" + standin::toUtf8(child.name);
        // An empty key without subkeys needs its own section, because nothing else would create it
        // when the text is read back.
        if (!child.values.empty() || child.subkeys.empty()) formatSection(child, fullName, out);
        levels.push_back({&child, 0, fullName.size()});
    }
}

// Case-folded, as the index keys names.
std::wstring folded(const std::wstring& name) {
    std::wstring out = name;
    for (wchar_t& c : out) c = fold(c);
    return out;
}

}  // namespace

bool sameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// For example, "A\B\" gives A and B, while "\A" and "A\\B" fail because they contain an empty
// name. names is left empty on failure.
bool splitKeyPath(const std::wstring& keyPath, std::vector<std::wstring>& names) {
    names.clear();
    if (keyPath.empty()) return true;
    std::wstring path = keyPath;
    if (path.back() == L'\\') path.pop_back();
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find(L'\\', start);
        const std::wstring name = path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        if (name.empty()) {
            names.clear();
            return false;
        }
        names.push_back(name);
        if (slash == std::wstring::npos) return true;
        start = slash + 1;
    }
}

namespace {

// An average constant-time lookup by folded name, instead of a scan of the subkeys.
KeyNode* findSubkey(const KeyNode& key, const std::wstring& name) {
    const auto found = key.index.find(folded(name));
    return found != key.index.end() ? found->second : nullptr;
}

}  // namespace

// Subkeys are moved onto an explicit stack, and each popped node gives up its children before it
// is destroyed. Its own destructor then sees no subkeys, so any depth is freed without growing the
// call stack.
KeyNode::~KeyNode() {
    std::vector<std::unique_ptr<KeyNode>> pending = std::move(subkeys);
    while (!pending.empty()) {
        std::unique_ptr<KeyNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->subkeys) pending.push_back(std::move(child));
        node->subkeys.clear();
    }
}

// An empty path returns root. storedNames receives each name in the spelling its key holds, not
// the spelling of the path.
KeyNode* findKey(KeyNode& root, const std::vector<std::wstring>& path, std::vector<std::wstring>* storedNames) {
    if (storedNames != nullptr) storedNames->clear();
    KeyNode* node = &root;
    for (const std::wstring& name : path) {
        node = findSubkey(*node, name);
        if (node == nullptr) return nullptr;
        if (storedNames != nullptr) storedNames->push_back(node->name);
    }
    return node;
}

// A new key takes the spelling given here, and an existing key keeps its first spelling. A key is
// added to subkeys and to index together, and only when no key with the same folded name exists.
KeyNode& createKey(KeyNode& root, const std::vector<std::wstring>& path) {
    KeyNode* node = &root;
    for (const std::wstring& name : path) {
        KeyNode* next = findSubkey(*node, name);
        if (next == nullptr) {
            node->subkeys.push_back(std::make_unique<KeyNode>());
            next = node->subkeys.back().get();
            next->name = name;
            node->index.emplace(folded(name), next);
        }
        node = next;
    }
    return *node;
}

void removeKey(KeyNode& root, const std::vector<std::wstring>& path) {
    if (path.empty()) return;
    KeyNode* parent = findKey(root, std::vector<std::wstring>(path.begin(), path.end() - 1));
    if (parent == nullptr) return;
    // Erasing from the index first also tests that the key exists. createKey never adds two
    // children with the same folded name, so the remove_if below removes at most one.
    if (parent->index.erase(folded(path.back())) == 0) return;
    auto& children = parent->subkeys;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const std::unique_ptr<KeyNode>& child) { return sameName(child->name, path.back()); }),
                   children.end());
}

// A linear scan that matches names without regard to ASCII case.
const ValueEntry* findValue(const KeyNode& key, const std::wstring& name) {
    for (const ValueEntry& value : key.values) {
        if (sameName(value.name, name)) return &value;
    }
    return nullptr;
}

// A matching value keeps its name's spelling and its position while its type and data change. New
// values are appended, so values stay in the order first set.
void setValue(KeyNode& key, const std::wstring& name, DWORD type, std::vector<BYTE> data) {
    for (ValueEntry& value : key.values) {
        if (sameName(value.name, name)) {
            value.type = type;
            value.data = std::move(data);
            return;
        }
    }
    key.values.push_back(ValueEntry{name, type, std::move(data)});
}

// Removes every value whose name matches, ignoring ASCII case.
void removeValue(KeyNode& key, const std::wstring& name) {
    key.values.erase(std::remove_if(key.values.begin(), key.values.end(),
                                    [&](const ValueEntry& value) { return sameName(value.name, name); }),
                     key.values.end());
}

// hive must be 0 or 1; it indexes kHiveNames directly.
std::wstring fullKeyName(int hive, const std::vector<std::wstring>& path) {
    std::wstring name = kHiveNames[hive];
    for (const std::wstring& part : path) name += L"\\" + part;
    return name;
}

bool parse(const std::string& bytes, Hives& hives, std::string& error) {
    // The parse goes into a local tree, so a failure leaves the caller's hives untouched. error is
    // written only on failure.
    Hives parsed;
    Parser parser(parsed, error);
    if (!parser.run(splitLines(decode(bytes)))) return false;
    hives = std::move(parsed);
    return true;
}

std::string format(const Hives& hives) {
    std::string out = standin::toUtf8(kVersion5Header) + "\r\n\r\n";
    for (int hive = 0; hive < 2; ++hive) {
        const std::string hiveName = standin::toUtf8(kHiveNames[hive]);
        // A hive's root gets its own section only when it holds values, but the keys below it are
        // always written.
        if (!hives[hive].values.empty()) formatSection(hives[hive], hiveName, out);
        formatKeysBelow(hives[hive], hiveName, out);
    }
    return out;
}

}  // namespace regtext
}  // namespace standin
