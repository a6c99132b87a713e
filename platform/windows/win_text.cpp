/*
 * Implements the code-page conversions and wsprintfW declared for builds other than Windows, with
 * a per-thread last-error value that GetLastError and SetLastError read and write. Both
 * conversions first check their arguments, then build the whole converted text in a std::wstring
 * or std::string one byte or code unit at a time, and pass it to copyOut, which applies the sizing
 * and truncation rules they share. CP_ACP goes through the Windows-1252 table in both directions,
 * and CP_UTF8 goes through decodeUtf8 and encodeUtf8. Every failure returns 0 and sets the error
 * that a later GetLastError reads.
 */
#include "platform/windows/win_text.h"

#include <cstdarg>
#include <cwchar>
#include <string>

namespace {

// thread_local gives each thread its own error, so a failure on one thread never overwrites the
// code another thread is about to read.
thread_local DWORD lastError = ERROR_SUCCESS;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. Its five unassigned
// bytes map to the C1 controls of the same value, as Windows does, so every
// byte round-trips.
const char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t cp1252ToUnicode(unsigned char byte) {
    // Only 0x80..0x9F go through the table, at index byte - 0x80; every other byte is its own code
    // point, so 0x41 gives U+0041.
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte;
}

// Returns false when the code point has no byte in Windows-1252.
bool unicodeToCp1252(char32_t cp, unsigned char& byte) {
    // Below 0x80 and 0xA0..0xFF are the same value in both encodings; every other code point is
    // found only by a linear search of the 32 table entries.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == cp) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i..end); malformed input yields U+FFFD
// and consumes one byte, so decoding always advances.
char32_t decodeUtf8(const unsigned char* text, size_t& i, size_t end, bool& malformed) {
    // The lead byte is consumed before any check, and i moves past the continuation bytes only on
    // success, so a malformed sequence costs exactly one byte.
    unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
    else { malformed = true; return kReplacement; }
    size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= end || (text[j] & 0xC0) != 0x80) { malformed = true; return kReplacement; }
        cp = (cp << 6) | (text[j] & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are rejected; C0 80 builds 0, which is
    // below the minimum of 0x80, so it gives U+FFFD.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        malformed = true;
        return kReplacement;
    }
    i = j;
    return cp;
}

void encodeUtf8(char32_t cp, std::string& out) {
    // Values that UTF-8 cannot carry become U+FFFD before encoding; U+00E9, for example, becomes
    // C3 A9 (0xE9 >> 6 = 3 and 0xE9 & 0x3F = 0x29).
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

template <typename Char>
int copyOut(const std::basic_string<Char>& converted, Char* out, int outSize) {
    const int needed = static_cast<int>(converted.size());
    // A size of 0 only reports the length, so callers can size a buffer before the real call.
    if (outSize == 0) return needed;
    if (needed > outSize) {
        // A buffer that is too small still receives the first outSize units, but the call reports
        // failure.
        converted.copy(out, static_cast<size_t>(outSize));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    converted.copy(out, converted.size());
    return needed;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength,
                        LPWSTR out, int outChars) {
    // Arguments are checked in the same way before any conversion, and any code page other than
    // CP_ACP and CP_UTF8 counts as an invalid parameter.
    if (text == nullptr || textLength == 0 || textLength < -1 || outChars < 0 ||
        (outChars > 0 && out == nullptr) || (codePage != CP_ACP && codePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // With -1 the terminating NUL is included in length, so it is converted and counted; "ab" then
    // gives 3.
    const size_t length = textLength == -1 ? std::char_traits<char>::length(text) + 1
                                           : static_cast<size_t>(textLength);
    std::wstring converted;
    // Neither code page yields more than one wide character per byte, so this reserve is enough.
    converted.reserve(length);
    bool malformed = false;
    for (size_t i = 0; i < length;) {
        if (codePage == CP_ACP) {
            converted += static_cast<wchar_t>(cp1252ToUnicode(bytes[i++]));
        } else {
            converted += static_cast<wchar_t>(decodeUtf8(bytes, i, length, malformed));
        }
    }
    // Without MB_ERR_INVALID_CHARS, malformed input is kept as U+FFFD; with the flag the call
    // fails even when it is only asked for the size.
    if (malformed && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return copyOut(converted, out, outChars);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength,
                        LPSTR out, int outBytes, LPCSTR defaultChar, BOOL* usedDefault) {
    if (text == nullptr || textLength == 0 || textLength < -1 || outBytes < 0 ||
        (outBytes > 0 && out == nullptr) || (codePage != CP_ACP && codePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // For UTF-8, any flag, default character or usedDefault pointer is refused; flags take
    // precedence and give ERROR_INVALID_FLAGS.
    if (codePage == CP_UTF8 && (flags != 0 || defaultChar != nullptr || usedDefault != nullptr)) {
        SetLastError(codePage == CP_UTF8 && flags != 0 ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = textLength == -1 ? std::char_traits<wchar_t>::length(text) + 1
                                           : static_cast<size_t>(textLength);
    // An empty default string falls back to '?' as well.
    const char fallback = defaultChar != nullptr && *defaultChar != '\0' ? *defaultChar : '?';
    std::string converted;
    converted.reserve(length);
    bool defaulted = false;
    for (size_t i = 0; i < length; ++i) {
        // Each wide unit is converted alone; a lone surrogate unit becomes U+FFFD in encodeUtf8.
        const auto cp = static_cast<char32_t>(text[i]);
        if (codePage == CP_UTF8) {
            encodeUtf8(cp, converted);
            continue;
        }
        unsigned char byte;
        if (unicodeToCp1252(cp, byte)) {
            converted += static_cast<char>(byte);
        } else {
            converted += fallback;
            defaulted = true;
        }
    }
    // usedDefault is written only for CP_ACP, because the UTF-8 check above has already refused a
    // non-null pointer.
    if (usedDefault != nullptr) *usedDefault = defaulted ? TRUE : FALSE;
    return copyOut(converted, out, outBytes);
}

int wsprintfW(LPWSTR out, LPCWSTR format, ...) {
    constexpr size_t kLimit = 1024;
    // Windows' %s is a wide string; the C library's %s is narrow.
    std::wstring cFormat;
    // Flags, widths and precisions are copied through, then 's' gets an 'l' in front, so "%-8s"
    // becomes "%-8ls" and every other conversion stays as written.
    for (const wchar_t* p = format; *p != L'\0'; ++p) {
        cFormat += *p;
        if (*p == L'%') {
            ++p;
            while (*p != L'\0' && std::wcschr(L"-+ #0123456789.", *p) != nullptr) cFormat += *p++;
            // A '%' at the end of the format ends the copy with that '%' kept.
            if (*p == L'\0') break;
            if (*p == L's') cFormat += L'l';
            cFormat += *p;
        }
    }
    // Format wide enough for any realistic argument, then keep what the
    // Windows call would keep.
    std::wstring formatted(64 * 1024, L'\0');
    va_list args;
    va_start(args, format);
    // The 64K scratch buffer is formatted in full and the result is cut afterwards, so out never
    // receives more than kLimit units.
    int written = std::vswprintf(&formatted[0], formatted.size(), cFormat.c_str(), args);
    va_end(args);
    // On a failure of vswprintf, the length of whatever sits in the scratch buffer is used
    // instead.
    if (written < 0) written = static_cast<int>(std::wcslen(formatted.c_str()));
    // 1023 characters plus the NUL make the 1024 that wsprintfW writes at most.
    if (static_cast<size_t>(written) > kLimit - 1) written = static_cast<int>(kLimit - 1);
    formatted.copy(out, static_cast<size_t>(written));
    out[written] = L'\0';
    return written;
}
