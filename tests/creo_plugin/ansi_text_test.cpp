/*
 * Checks the two text converters: wideToAnsi and ansiToWide either write the whole text with its
 * terminator and return true, or return false. Neither writes at or past the size it is given,
 * counted in bytes for the first and in wide characters for the second. Null text fails in both.
 */
#include "creo_plugin/AnsiText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/windows/win_text.h"

namespace {

TEST(AnsiText, FitsOrLeavesTheBufferEmpty) {
    struct Case {
        const wchar_t* text;
        int bytes;
        bool fits;
        const char* out;
    };
    // "abc" needs 4 bytes with its terminator, so 4 fits it and "abcd" fails. A character the ANSI
    // code page lacks becomes one '?'.
    const Case cases[] = {
        {L"", 1, true, ""},
        {L"abc", 4, true, "abc"},
        {L"abcd", 4, false, ""},  // no room for the terminator: not cut
        {L"\u00E9\u20AC", 3, true, "\xE9\x80"},
        {L"\u4E2D", 2, true, "?"},
        {nullptr, 8, false, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(wideToAnsi(c.text, out, c.bytes), c.fits) << c.bytes;
        EXPECT_STREQ(out, c.out);
        // A failure still leaves an empty string when there is room: the null-text case expects
        // out[0] to hold the terminator. A size of 0 writes nothing at all.
        EXPECT_EQ(out[c.bytes], 'x') << "nothing written past the buffer";
    }
    char none[1] = {'x'};
    EXPECT_FALSE(wideToAnsi(L"a", none, 0));
    EXPECT_EQ(none[0], 'x');
}

TEST(AnsiText, BackToWideFromAnsiOrUtf8) {
    struct Case {
        const char* text;
        unsigned codePage;
        int chars;
        bool fits;
        const wchar_t* out;
    };
    const Case cases[] = {
        {"caf\xE9", CP_ACP, 5, true, L"caf\u00E9"},
        {"caf\xE9", CP_ACP, 4, false, L""},
        {"caf\xC3\xA9", CP_UTF8, 5, true, L"caf\u00E9"},
        {"", CP_ACP, 1, true, L""},
        {nullptr, CP_ACP, 4, false, L""},
    };
    for (const Case& c : cases) {
        wchar_t out[16];
        std::wmemset(out, L'x', 16);
        // "caf\xE9" needs 5 wide characters with its terminator, so 4 fails. In the UTF-8 case the
        // last two bytes become one character.
        EXPECT_EQ(ansiToWide(c.text, out, c.chars, c.codePage), c.fits) << c.chars;
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(out[c.chars], L'x');
    }
    wchar_t none[1] = {L'x'};
    EXPECT_FALSE(ansiToWide("a", none, 0));
    EXPECT_EQ(none[0], L'x');
}

}  // namespace
