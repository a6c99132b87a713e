// The host's text on its standard streams: a console gets wide text of
// whole characters, anything else the UTF-8 bytes exactly and at once. The
// sink here answers "console" as each case says.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/console_text.h"
#include "platform/windows/win_utf8.h"

namespace {

// What the sink received; console is read on every query, so a test can change it between writes.
struct Written {
    bool console = false;
    std::vector<std::wstring> wide;
    std::string bytes;
    int flushes = 0;
};

// Records each kind of output into a Written that the test owns and that must outlive the sink.
class RecordingSink : public host::TextSink {
public:
    explicit RecordingSink(Written& written) : written_(written) {}
    bool isConsole() override { return written_.console; }
    void writeWide(const std::wstring& text) override { written_.wide.push_back(text); }
    void writeBytes(const char* data, std::size_t size) override { written_.bytes.append(data, size); }
    void flush() override { ++written_.flushes; }

private:
    Written& written_;
};

// Wide output may arrive in several pieces; the checks compare their concatenation.
std::wstring joined(const std::vector<std::wstring>& parts) {
    std::wstring text;
    for (const std::wstring& part : parts) text += part;
    return text;
}

// U+FFFD, the Unicode replacement character; where it appears, bytes were not converted as whole
// characters.
const wchar_t kReplacement = L'\xFFFD';

struct Case {
    const char* what;
    std::vector<std::string> writes;  // each one `<<`
};

// Each case splits its bytes over its writes as its name says, so a character can straddle two or
// three writes.
const Case kCases[] = {
    {"one line", {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\n"}},
    {"a character in two writes", {"caf\xC3", "\xA9 ok\n"}},
    {"four bytes in three writes", {"\xF0\x9F", "\x98", "\x80!\n"}},
    {"plain text", {"Done.", "\n"}},
};

TEST(ConsoleText, AConsoleGetsWideTextOfWholeCharacters) {
    for (const Case& c : kCases) {
        Written written;
        written.console = true;
        std::string all;
        {
            host::TextBuffer buffer(std::make_unique<RecordingSink>(written));
            std::ostream out(&buffer);
            for (const std::string& part : c.writes) {
                out << part;
                all += part;
            }
            out << std::flush;
            // Once flushed, the wide pieces together equal the conversion of everything written.
            EXPECT_EQ(joined(written.wide), standin::fromUtf8(all)) << c.what << ": written at once";
        }
        // Checked after the buffer is destroyed, so anything written at destruction is covered as
        // well.
        for (const std::wstring& part : written.wide) {
            EXPECT_EQ(part.find(kReplacement), std::wstring::npos) << c.what << ": no character cut in two";
        }
        EXPECT_TRUE(written.bytes.empty()) << c.what;
    }
}

TEST(ConsoleText, APipeOrFileGetsTheBytesExactlyAndAtOnce) {
    for (const Case& c : kCases) {
        Written written;
        host::TextBuffer buffer(std::make_unique<RecordingSink>(written));
        std::ostream out(&buffer);
        std::string all;
        for (const std::string& part : c.writes) {
            out << part;
            all += part;
            // After each write, every byte so far has already reached the sink, the parts of a
            // split character included.
            EXPECT_EQ(written.bytes, all) << c.what << ": nothing held back";
        }
        EXPECT_TRUE(written.wide.empty()) << c.what;
        const int before = written.flushes;
        out << std::flush;
        // Exactly one sink flush for one stream flush.
        EXPECT_EQ(written.flushes, before + 1) << c.what << ": a flush reaches the stream";
    }
}

TEST(ConsoleText, BytesThatAreNoTextStillArrive) {
    Written written;
    written.console = true;
    {
        host::TextBuffer buffer(std::make_unique<RecordingSink>(written));
        std::ostream out(&buffer);
        // Destroying the buffer at the end of the scope must still send the tail that never
        // completes.
        out << "a\xFF" << "b" << '\n' << "end\xE6\x97";  // the last character never ends
    }
    EXPECT_EQ(joined(written.wide), standin::fromUtf8("a\xFF" "b\nend\xE6\x97"));
    // The bytes arrive converted, with replacements, rather than dropped.
    EXPECT_NE(joined(written.wide).find(kReplacement), std::wstring::npos);
}

// A stream taken aside in the middle of a character gets its first bytes
// before the rest, as bytes.
TEST(ConsoleText, AStreamThatStopsBeingAConsoleGetsWhatWasHeld) {
    Written written;
    written.console = true;
    host::TextBuffer buffer(std::make_unique<RecordingSink>(written));
    std::ostream out(&buffer);
    out << "caf\xC3";
    // Switched in the middle of a character, while its lead byte is held.
    written.console = false;
    out << "\xA9\n";
    EXPECT_EQ(joined(written.wide), L"caf");
    // The held lead byte goes out as bytes, ahead of the rest of the character.
    EXPECT_EQ(written.bytes, "\xC3\xA9\n");
}

}  // namespace
