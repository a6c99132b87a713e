/*
 * Checks the Windows text conversion calls against fixed expectations: the ANSI code page behaving
 * as Windows-1252, UTF-8 round trips, replacement or refusal of malformed UTF-8, the size-query
 * and short-buffer rules, and the 1024-character cap of wsprintfW. Two local helpers wrap the
 * conversions in zeroed 64-element buffers, so each test can compare whole strings and a
 * conversion that fails simply yields an empty string.
 */
#include "platform/windows/win_text.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

// Passing -1 as the length converts the terminating NUL too, so n counts it and an empty input
// still gives 1. The zeroed buffer keeps the result terminated even when the call writes nothing.
std::wstring toWide(UINT codePage, const std::string& text) {
    wchar_t out[64] = {};
    int n = MultiByteToWideChar(codePage, 0, text.c_str(), -1, out, 64);
    EXPECT_GT(n, 0);
    return out;
}

// When usedDefault is given, the call sets it if some character had no form in the code page and
// the default character was written in its place.
std::string toNarrow(UINT codePage, const std::wstring& text, BOOL* usedDefault = nullptr) {
    char out[64] = {};
    int n = WideCharToMultiByte(codePage, 0, text.c_str(), -1, out, 64, nullptr, usedDefault);
    EXPECT_GT(n, 0);
    return out;
}

TEST(WinText, AnsiIsWindows1252) {
    EXPECT_EQ(toWide(CP_ACP, "\x80\xE9\x9F"), L"\u20AC\u00E9\u0178");
    EXPECT_EQ(toNarrow(CP_ACP, L"\u20AC\u00E9\u0178"), "\x80\xE9\x9F");
    // Unassigned bytes round-trip through the C1 controls.
    EXPECT_EQ(toNarrow(CP_ACP, toWide(CP_ACP, "\x81\x8D")), "\x81\x8D");
}

TEST(WinText, AnsiReplacesWhatItCannotHold) {
    BOOL usedDefault = FALSE;
    // The middle character has no form in the ANSI code page, so it becomes the default '?' and
    // the flag is raised; the letters around it pass through.
    EXPECT_EQ(toNarrow(CP_ACP, L"a\u4E2Db", &usedDefault), "a?b");
    EXPECT_TRUE(usedDefault);
}

TEST(WinText, Utf8RoundTrip) {
    const std::wstring wide = L"Gr\u00FC\u00DFe \u4E2D \U0001F600";
    const std::string utf8 = toNarrow(CP_UTF8, wide);
    // The literal is split so that the 'e' is not read as a further hex digit of the \x9F escape
    // before it.
    EXPECT_EQ(utf8, "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD \xF0\x9F\x98\x80");
    EXPECT_EQ(toWide(CP_UTF8, utf8), wide);
}

TEST(WinText, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(toWide(CP_UTF8, "a\xC3"), L"a\uFFFD");
    // An encoded surrogate never comes through; how many replacement
    // characters stand for its three bytes differs (three here, two on Wine).
    const std::wstring surrogate = toWide(CP_UTF8, "\xED\xA0\x80");
    EXPECT_FALSE(surrogate.empty());
    EXPECT_EQ(surrogate.find_first_not_of(L'\uFFFD'), std::wstring::npos);
    wchar_t out[8];
    // With MB_ERR_INVALID_CHARS the call does not substitute; it fails with 0 and sets the last
    // error instead.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", -1, out, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(WinText, SizeQueryAndShortBuffers) {
    // A null output with size 0 asks for the size needed, NUL included: "abc" needs 3 + 1 = 4, and
    // the accented letter needs 2 UTF-8 bytes + 1 = 3.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
    char small[3] = {'x', 'x', 'x'};
    // A buffer that is too small makes the call return 0, yet the check below shows the first
    // three bytes were still written, with no room left for a NUL.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abcdef", -1, small, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small, 3), "abc");
    // A null source is refused with 0 even as a size query.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, nullptr, 0), 0);
}

TEST(WinText, WsprintfWTakesWideStringsAndStopsAt1024) {
    wchar_t out[1024];
    // The count excludes the NUL: "Vellora 9" is 9 characters.
    EXPECT_EQ(wsprintfW(out, L"Vellora %d", 9), 9);
    EXPECT_STREQ(out, L"Vellora 9");
    wsprintfW(out, L"%s-%d%%", L"key", 7);
    EXPECT_STREQ(out, L"key-7%");
    const std::wstring longText(5000, L'a');
    // The cut text is 1023 characters and the NUL; Windows (Wine) answers
    // 1024 for it, so callers must not trust the count of a cut text.
    const int written = wsprintfW(out, L"%s", longText.c_str());
    EXPECT_GE(written, 1023);
    EXPECT_LE(written, 1024);
    EXPECT_EQ(out[1023], L'\0');
    EXPECT_EQ(std::wcslen(out), 1023u);
}

}  // namespace
