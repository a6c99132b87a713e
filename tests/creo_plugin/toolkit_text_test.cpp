/*
 * Tests the text helpers. tkWideToChar and tkCharToWide convert between wide strings and
 * Windows-1252 at one byte per character, using '?' for characters outside the code page.
 * ProMessageToBuffer looks up keys in messages added to the session, or in message files read from
 * the text folder, and cuts the text to one ProLine. parseMessageFile reports format problems with
 * the line they concern. Each failing call is checked to leave its output buffer as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/toolkit/message_file.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using standin::toolkit::parseMessageFile;
using standin::toolkit::session;

// The message file name, used both for messages added to the session and for the file written to
// disk.
const wchar_t* const kFile = L"vellora_plugin_msg.txt";

using ToolkitText = testing_support::SessionTest;

TEST_F(ToolkitText, WideToCharIsWindows1252WithOneBytePerCharacter) {
    struct Case {
        std::wstring wide;
        std::string narrow;
    };
    // In Windows-1252 the euro sign is the single byte 0x80 and ü is 0xFC; a CJK character has no
    // code there and becomes '?'.
    const Case cases[] = {
        {L"", ""},
        {L"BRACKET", "BRACKET"},
        {L"w\u00FCrfel_\u20AC", "w\xFCrfel_\x80"},
        {L"a\u4E2Db", "a?b"},  // not in the code page
    };
    for (const Case& c : cases) {
        char narrow[PRO_NAME_SIZE];
        // Filling with 'x' makes a missing terminator show up as extra characters in the
        // std::string comparison.
        std::memset(narrow, 'x', sizeof narrow);
        EXPECT_EQ(tkWideToChar(c.wide.c_str(), narrow), narrow);
        EXPECT_EQ(std::string(narrow), c.narrow);

        wchar_t back[PRO_NAME_SIZE];
        EXPECT_EQ(tkCharToWide(c.narrow.c_str(), back), back);
        // A '?' stands for a lost character, so those cases cannot convert back to the original.
        if (c.narrow.find('?') == std::string::npos) {
            EXPECT_EQ(std::wstring(back), c.wide);
        }
    }
}

TEST_F(ToolkitText, LongestNameFillsANameBufferExactly) {
    // Each é takes one byte, so PRO_NAME_SIZE - 1 of them plus the terminator fill the buffer
    // exactly, and the extra byte 'z' must stay untouched.
    const std::wstring name(PRO_NAME_SIZE - 1, L'\u00E9');
    char narrow[PRO_NAME_SIZE + 1];
    narrow[PRO_NAME_SIZE] = 'z';
    ASSERT_NE(tkWideToChar(name.c_str(), narrow), nullptr);
    EXPECT_EQ(std::strlen(narrow), static_cast<std::size_t>(PRO_NAME_SIZE - 1));
    EXPECT_EQ(narrow[PRO_NAME_SIZE], 'z');
}

TEST_F(ToolkitText, NullInNullOut) {
    char narrow[4] = "abc";
    wchar_t wide[4] = L"abc";
    EXPECT_EQ(tkWideToChar(nullptr, narrow), nullptr);
    EXPECT_EQ(tkWideToChar(L"x", nullptr), nullptr);
    EXPECT_EQ(tkCharToWide(nullptr, wide), nullptr);
    EXPECT_EQ(tkCharToWide("x", nullptr), nullptr);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_STREQ(wide, L"abc");

    // The forced failure returns nullptr and writes nothing into narrow.
    session().failCall("tkWideToChar");
    EXPECT_EQ(tkWideToChar(L"x", narrow), nullptr);
    EXPECT_STREQ(narrow, "abc");
}

TEST_F(ToolkitText, MessageLookupCutsToOneLine) {
    session().addMessage(kFile, "short", L"Render");
    session().addMessage(kFile, "long", std::wstring(100, L'm'));
    ProLine line;
    ASSERT_EQ(ProMessageToBuffer(line, kFile, "short"), PRO_TK_NO_ERROR);
    EXPECT_STREQ(line, L"Render");
    ASSERT_EQ(ProMessageToBuffer(line, kFile, "long"), PRO_TK_NO_ERROR);
    // The 100 characters are cut to PRO_LINE_SIZE - 1 so that the terminator still fits.
    EXPECT_EQ(std::wstring(line), std::wstring(PRO_LINE_SIZE - 1, L'm'));
}

TEST_F(ToolkitText, MissingKeyOrFileLeavesTheBuffer) {
    session().addMessage(kFile, "known", L"text");
    ProLine line = L"untouched";
    EXPECT_EQ(ProMessageToBuffer(line, kFile, "unknown"), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMessageToBuffer(line, L"other_msg.txt", "known"), PRO_TK_E_NOT_FOUND);
    // A null key is bad input rather than a missing key.
    EXPECT_EQ(ProMessageToBuffer(line, kFile, nullptr), PRO_TK_BAD_INPUTS);
    session().failCall("ProMessageToBuffer");
    EXPECT_EQ(ProMessageToBuffer(line, kFile, "known"), PRO_TK_GENERAL_ERROR);
    EXPECT_STREQ(line, L"untouched");
}

TEST_F(ToolkitText, MessageFilesAreReadFromTheTextFolder) {
    testing_support::WorkingFolder folder;
    // Each entry is a key line, its text, a translation line that is # when there is none, and a
    // closing #; a blank line between entries is accepted, and a translation replaces the text.
    testing_support::writeBytes(folder.path() / "vellora_plugin_msg.txt",
                                "velloraPluginRender\nRender\n#\n#\n\nvelloraPluginOk\nExport\nExportieren\n#\n");
    session().setTextFolder(folder.path().string());
    ProLine line;
    ASSERT_EQ(ProMessageToBuffer(line, kFile, "velloraPluginRender"), PRO_TK_NO_ERROR);
    EXPECT_STREQ(line, L"Render");
    ASSERT_EQ(ProMessageToBuffer(line, kFile, "velloraPluginOk"), PRO_TK_NO_ERROR);
    EXPECT_STREQ(line, L"Exportieren") << "a translated text is the one shown";
    EXPECT_EQ(ProMessageToBuffer(line, L"missing_msg.txt", "velloraPluginOk"), PRO_TK_E_NOT_FOUND);
}

TEST_F(ToolkitText, MessageFileFormatProblemsAreNamed) {
    struct Case {
        std::string content;
        std::size_t entries;
        std::string problem;  // empty: none
    };
    // A cut-short entry is reported at its key line, and the other problems at the line at fault.
    // An entry with bad UTF-8 is still counted, and CRLF line endings parse like LF.
    const Case cases[] = {
        {"", 0, ""},
        {"a\nA\n#\n#\r\nb\r\nB\r\n#\r\n#\r\n", 2, ""},
        {"a\nA\n#\n", 0, "line 1: entry \"a\" is cut short"},
        {"a\nA\n#\nx\n", 1, "line 4: entry \"a\" does not end with #"},
        {"a b\nA\n#\n#\n", 0, "line 1: \"a b\" is not a key"},
        {"a\nA\n#\n#\na\nB\n#\n#\n", 1, "line 5: key \"a\" appears again"},
        {"a\nA\xE9\n#\n#\n", 1, "line 2: text of \"a\" is not UTF-8"},
        {"a\nA\nB\xFF\n#\n", 1, "line 3: text of \"a\" is not UTF-8"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseMessageFile(c.content);
        EXPECT_EQ(parsed.entries.size(), c.entries) << c.content;
        if (c.problem.empty()) {
            EXPECT_TRUE(parsed.problems.empty()) << c.content;
        } else {
            ASSERT_EQ(parsed.problems.size(), 1u) << c.content;
            EXPECT_EQ(parsed.problems[0], c.problem);
        }
    }
    // The literal is split before "e" so that e is not read as another hex digit of the \x9F
    // escape.
    const auto utf8 = parseMessageFile("k\nGr\xC3\xB6\xC3\x9F" "e\n#\n#\n");
    ASSERT_EQ(utf8.entries.size(), 1u);
    EXPECT_EQ(utf8.entries[0].text, L"Gr\u00F6\u00DFe");
}

}  // namespace
