/*
 * Tests the plugin's settings file from both ends: writeSettings turns a PluginState's nine
 * settings into XML in the test's working folder, and readSettings parses such a file back over
 * what a state already holds. A PluginState also reads the file when it is constructed, so a fresh
 * state or getPluginState after releasePluginState shows what a restart would load. Writes are
 * checked byte for byte against golden files or by searching the text. Reads are checked by
 * putting a file, reading over known values and comparing every field. Cases cover number and word
 * parsing, broken or oversized files, the parser's counted bounds, path encoding, failed opens and
 * a decimal-comma locale.
 */
#include "creo_plugin/SettingsFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "creo_plugin/PluginState.h"
#include "platform/windows/win_faults.h"
#include "test_support.h"

namespace {

using testing_support::expectMatchesTextGolden;
using testing_support::PluginTest;

using SettingsFileTest = PluginTest;

// Wraps the children in a declaration and a root element, e.g. settingsXml("<upAxis>2</upAxis>")
// gives the declaration line, "<root>", the child, then "</root>". The root name can be changed to
// show that any root is accepted.
std::string settingsXml(const std::string& children, const std::string& root = "vellora9_plugin_settings") {
    return "<?xml version=\"1.0\" ?>\n<" + root + ">\n" + children + "</" + root + ">\n";
}

// Values that no reading rule produces by itself, so "kept" is visible.
// PluginSettings takes its nine fields in the order of their declaration.
PluginSettings baseline() { return PluginSettings{0.9, 4, 1, true, L"old.vlb", L"old.fra", true, true, true}; }

// Compares field by field so that a failure names both the field and the case label. A NaN quality
// is checked with isnan because NaN never compares equal to itself. Other qualities must match
// exactly, so expected values are the doubles the reader's conversion gives.
void expectSettings(const PluginSettings& actual, const PluginSettings& expected, const std::string& label) {
    if (std::isnan(expected.tessellationQuality)) {
        EXPECT_TRUE(std::isnan(actual.tessellationQuality)) << label;
    } else {
        EXPECT_EQ(actual.tessellationQuality, expected.tessellationQuality) << label;
    }
    EXPECT_EQ(actual.upAxis, expected.upAxis) << label;
    EXPECT_EQ(actual.selectionMode, expected.selectionMode) << label;
    EXPECT_EQ(actual.promptForMechanism, expected.promptForMechanism) << label;
    EXPECT_EQ(actual.exportPath, expected.exportPath) << label;
    EXPECT_EQ(actual.fraPath, expected.fraPath) << label;
    EXPECT_EQ(actual.includeNURBS, expected.includeNURBS) << label;
    EXPECT_EQ(actual.separateMaterials, expected.separateMaterials) << label;
    EXPECT_EQ(actual.useAssemblyMaterials, expected.useAssemblyMaterials) << label;
}

TEST_F(SettingsFileTest, NameCarriesTheRendererVersion) {
    // The name is fixed; every test finds the file in its working folder under this name.
    EXPECT_EQ(settingsFileName(), "vellora9_plugin_settings.xml");
}

TEST_F(SettingsFileTest, DefaultsAreWrittenByteForByte) {
    // A fresh state holds only defaults, so the written file must equal the defaults golden.
    writeSettings(*getPluginState());
    expectMatchesTextGolden(settingsFile(), "settings_defaults.xml");
}

TEST_F(SettingsFileTest, WritingReplacesTheWholeFile) {
    PluginState* state = getPluginState();
    // The old file has a non-default upAxis and a long unknown element; a result equal to the
    // defaults golden shows nothing is merged and no tail of the longer old file survives.
    putSettingsFile(settingsXml("<upAxis>4</upAxis><colour>" + std::string(5000, 'c') + "</colour>"));
    writeSettings(*state);
    expectMatchesTextGolden(settingsFile(), "settings_defaults.xml");
}

TEST_F(SettingsFileTest, EverySettingIsWrittenByteForByte) {
    PluginState* state = getPluginState();
    state->setTessellationQuality(0.3f);
    state->setUpAxis(-2);
    state->setSelectionMode(1);
    state->setIncludeNURBS(false);
    state->setSeparateMaterials(false);
    state->setUseAssemblyMaterials(true);
    state->setPromptForMechanism(true);
    // A path with non-ASCII letters, a euro sign and '&' puts both the code-page conversion and
    // the XML escaping into the golden file.
    state->setExportPath(L"C:\\Szenen\\W\u00FCrfel & Co \u20AC.vlb");
    state->setFraPath(L"D:\\motion\\caf\u00E9");
    writeSettings(*state);
    expectMatchesTextGolden(settingsFile(), "settings_all_fields.xml");
}

TEST_F(SettingsFileTest, QualityChangeAndRevertReachTheFile) {
    PluginState* state = getPluginState();
    state->setTessellationQuality(0.3f);
    writeSettings(*state);
    // Quality is written with six decimals, so 0.3f shows as 0.300000.
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.300000</tessellationQuality>"), std::string::npos);
    state->revertTessellationQuality();
    writeSettings(*state);
    // Reverting brings back the default 0.2, and the next write shows it.
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.200000</tessellationQuality>"), std::string::npos);
}

TEST_F(SettingsFileTest, WrittenSettingsReadBack) {
    PluginState* state = getPluginState();
    // 0.125 is exact in six decimals.
    const PluginSettings written{0.125, 0, 1, true, L"C:\\scenes\\car.vlb", L"C:\\motion\\run.fra", false, false, false};
    state->settings = written;
    writeSettings(*state);
    // Dropping the shared state makes the next getPluginState build a new one, which loads the
    // file just written.
    releasePluginState();
    expectSettings(getPluginState()->settings, written, "after a restart");
}

// One reading case: the children placed inside the root, and a function that edits a copy of the
// start settings into what the read should leave. A function that changes nothing means every
// field is kept.
struct ReadCase {
    std::string children;
    std::function<void(PluginSettings&)> expect;  // applied to the baseline
};

// The baseline with its words the other way round, so that "manual" and
// "true" show as well.
PluginSettings opposite() {
    // Starts from the baseline and turns selectionMode and all four flags the other way.
    PluginSettings s = baseline();
    s.selectionMode = 0;
    s.includeNURBS = s.separateMaterials = s.useAssemblyMaterials = s.promptForMechanism = false;
    return s;
}

class SettingsFileReading : public PluginTest {
protected:
    // Each case's file read over `start`; the case says what changes.
    void checkReadCases(const std::vector<ReadCase>& cases, const PluginSettings& start = baseline()) const {
        for (const ReadCase& c : cases) {
            putSettingsFile(settingsXml(c.children));
            PluginState state;
            state.settings = start;
            readSettings(state);
            PluginSettings expected = start;
            c.expect(expected);
            expectSettings(state.settings, expected, c.children);
        }
    }
};

// Quality follows atof: leading blanks are skipped, trailing junk is ignored ("  1e1x" gives 10)
// and text with no number gives 0. upAxis reads a decimal integer prefix ("2.9" gives 2, "1a"
// gives 1, "y" gives 0) and clamps out-of-range values to INT_MAX or INT_MIN. Empty or blank text,
// or a child element, keeps the old value, while non-numeric text does not.
TEST_F(SettingsFileReading, NumbersAreReadAsAtofAndAtoiGiveThem) {
    const std::vector<ReadCase> cases = {
        {"<tessellationQuality>0.35</tessellationQuality>", [](PluginSettings& s) { s.tessellationQuality = 0.35; }},
        {"<tessellationQuality>  1e1x</tessellationQuality>", [](PluginSettings& s) { s.tessellationQuality = 10; }},
        {"<tessellationQuality>-2.5</tessellationQuality>", [](PluginSettings& s) { s.tessellationQuality = -2.5; }},
        {"<tessellationQuality>fine</tessellationQuality>", [](PluginSettings& s) { s.tessellationQuality = 0; }},
        {"<tessellationQuality></tessellationQuality>", [](PluginSettings&) {}},
        {"<upAxis>7</upAxis>", [](PluginSettings& s) { s.upAxis = 7; }},
        {"<upAxis> 3 </upAxis>", [](PluginSettings& s) { s.upAxis = 3; }},
        {"<upAxis>2.9</upAxis>", [](PluginSettings& s) { s.upAxis = 2; }},
        {"<upAxis>1a</upAxis>", [](PluginSettings& s) { s.upAxis = 1; }},  // decimal, not hexadecimal
        {"<upAxis>-1</upAxis>", [](PluginSettings& s) { s.upAxis = -1; }},
        {"<upAxis>y</upAxis>", [](PluginSettings& s) { s.upAxis = 0; }},
        {"<upAxis>99999999999999</upAxis>", [](PluginSettings& s) { s.upAxis = INT_MAX; }},
        {"<upAxis>-99999999999999</upAxis>", [](PluginSettings& s) { s.upAxis = INT_MIN; }},
        {"<upAxis></upAxis>", [](PluginSettings&) {}},
        {"<upAxis/>", [](PluginSettings&) {}},
        {"<upAxis>   </upAxis>", [](PluginSettings&) {}},
        {"<upAxis><inner>5</inner></upAxis>", [](PluginSettings&) {}},
    };
    checkReadCases(cases);
}

// Words are trimmed of surrounding blanks and then matched exactly. "automatic" gives 0, and any
// other selectionMode text, including other capitalisations or "0", is ignored. For a flag, only
// "true" gives true and any other non-empty text gives false. Empty text keeps the old value.
// Paths are taken as they stand, leading and doubled blanks included.
TEST_F(SettingsFileReading, WordsAreReadExactly) {
    const std::vector<ReadCase> cases = {
        {"<selectionMode>automatic</selectionMode>", [](PluginSettings& s) { s.selectionMode = 0; }},
        {"<selectionMode>Manual</selectionMode>", [](PluginSettings&) {}},
        {"<selectionMode>Automatic</selectionMode>", [](PluginSettings&) {}},
        {"<selectionMode>0</selectionMode>", [](PluginSettings&) {}},
        {"<selectionMode> automatic </selectionMode>", [](PluginSettings& s) { s.selectionMode = 0; }},
        {"<includeNURBS>TRUE</includeNURBS>", [](PluginSettings& s) { s.includeNURBS = false; }},
        {"<includeNURBS>1</includeNURBS>", [](PluginSettings& s) { s.includeNURBS = false; }},
        {"<includeNURBS>true</includeNURBS>", [](PluginSettings&) {}},
        {"<includeNURBS> true\n</includeNURBS>", [](PluginSettings&) {}},
        {"<includeNURBS></includeNURBS>", [](PluginSettings&) {}},
        {"<separateMaterials>yes</separateMaterials>", [](PluginSettings& s) { s.separateMaterials = false; }},
        {"<useAssemblyMaterials>false</useAssemblyMaterials>",
         [](PluginSettings& s) { s.useAssemblyMaterials = false; }},
        {"<promptForMechanism>truely</promptForMechanism>", [](PluginSettings& s) { s.promptForMechanism = false; }},
        {"<exportPath>C:\\a.vlb</exportPath><fraPath>b.fra</fraPath>",
         [](PluginSettings& s) {
             s.exportPath = L"C:\\a.vlb";
             s.fraPath = L"b.fra";
         }},
        {"<exportPath></exportPath><fraPath/>", [](PluginSettings&) {}},
        {"<exportPath> C:\\My  Scenes\\x.vlb</exportPath>",
         [](PluginSettings& s) { s.exportPath = L" C:\\My  Scenes\\x.vlb"; }},
    };
    checkReadCases(cases);

    // Run again from the opposite settings, so that "manual" and "true" visibly change a value;
    // "other" is ignored and "yes" gives false, which is what the start already holds.
    checkReadCases({
                       {"<selectionMode>manual</selectionMode>", [](PluginSettings& s) { s.selectionMode = 1; }},
                       {"<selectionMode>other</selectionMode>", [](PluginSettings&) {}},
                       {"<includeNURBS>true</includeNURBS>", [](PluginSettings& s) { s.includeNURBS = true; }},
                       {"<separateMaterials>true</separateMaterials>",
                        [](PluginSettings& s) { s.separateMaterials = true; }},
                       {"<useAssemblyMaterials>true</useAssemblyMaterials>",
                        [](PluginSettings& s) { s.useAssemblyMaterials = true; }},
                       {"<promptForMechanism>true</promptForMechanism>",
                        [](PluginSettings& s) { s.promptForMechanism = true; }},
                       {"<promptForMechanism>yes</promptForMechanism>", [](PluginSettings&) {}},
                   },
                   opposite());
}

TEST_F(SettingsFileTest, AnyRootNameAndTheFirstOfTwinElementsCount) {
    // The root is named "other", and upAxis appears twice: the first, 2, is the one read, and the
    // later flag is still reached.
    putSettingsFile(settingsXml("<upAxis>2</upAxis><upAxis>5</upAxis><includeNURBS>false</includeNURBS>", "other"));
    PluginState state;
    EXPECT_EQ(state.settings.upAxis, 2);
    EXPECT_FALSE(state.settings.includeNURBS);
}

// `content` followed by blanks up to `bytes`.
std::string padded(const std::string& content, std::size_t bytes) {
    // `bytes` must be at least content.size(), or the subtraction wraps around.
    return content + std::string(bytes - content.size(), ' ');
}

// Every file here must give nothing: a state built over it holds the PluginSettings() defaults,
// and a read over the baseline leaves the baseline whole. No setting is taken from a file that is
// rejected as a whole. "nested too deep" puts upAxis under another element, where it is not read.
// A 5000-character path is over the path limit, and files over 16 MiB are refused even when valid
// settings lead them.
TEST_F(SettingsFileTest, BadFilesKeepWhatTheyCannotGive) {
    // 3 MiB of digits inside an unknown element.
    const std::string huge(3u << 20, '7');
    struct Case {
        const char* what;
        std::string content;  // empty name: no file at all
        bool file;
    };
    const Case cases[] = {
        {"no file", "", false},
        {"empty file", "", true},
        {"not XML", "tessellationQuality=0.5\n", true},
        {"binary", std::string("\0\xFF\xFE<\x01", 5), true},
        {"declaration only", "<?xml version=\"1.0\" ?>\n", true},
        {"unclosed", "<vellora9_plugin_settings><upAxis>3</upAxis>", true},
        {"mismatched", "<a><upAxis>3</b></a>", true},
        {"nested too deep", settingsXml("<group><upAxis>3</upAxis></group>"), true},
        {"no known element", settingsXml("<colour>red</colour>"), true},
        {"empty elements",
         settingsXml("<tessellationQuality/><upAxis></upAxis><selectionMode/><includeNURBS/>"
                     "<separateMaterials/><useAssemblyMaterials/><promptForMechanism/><exportPath/><fraPath/>"),
         true},
        {"huge unknown text", settingsXml("<colour>" + huge + "</colour>"), true},
        {"huge path", settingsXml("<exportPath>" + std::string(5000, 'p') + "</exportPath>"), true},
        {"larger than a settings file can be", settingsXml("<upAxis>3</upAxis><c>" + std::string(17u << 20, 'c') + "</c>"),
         true},
        // A reader that parsed only the first 16 MiB would find these settings whole.
        {"valid settings padded one byte beyond 16 MiB", padded(settingsXml("<upAxis>3</upAxis>"), (16u << 20) + 1),
         true},
    };
    for (const Case& c : cases) {
        // Removing first makes "no file" really have none after the earlier cases.
        std::filesystem::remove(folder_.path() / settingsFileName());
        if (c.file) putSettingsFile(c.content);
        PluginState state;
        expectSettings(state.settings, PluginSettings(), c.what);
        state.settings = baseline();
        readSettings(state);
        expectSettings(state.settings, baseline(), c.what);
    }
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A file over any bound is not read at all, so upAxis keeps its default 1 rather than the 3 at its
// start. 200 extra elements stay within the element-start bound and 300 do not. Deep nesting and
// 200000 attributes are refused as well.
TEST_F(SettingsFileTest, FilesBuiltBeyondAnySettingsFileAreNotParsed) {
    struct Case {
        const char* what;
        std::string children;
        bool read;  // upAxis 3 reaches the state
    };
    const Case cases[] = {
        {"unknown elements beside the settings", "<upAxis>3</upAxis>" + repeated("<x>1</x>", 200), true},
        {"more elements than a settings file has", "<upAxis>3</upAxis>" + repeated("<x>1</x>", 300), false},
        {"nested deeper than the stack allows",
         "<upAxis>3</upAxis>" + repeated("<a>", 200000) + repeated("</a>", 200000), false},
        {"an attribute", "<upAxis>3</upAxis><x a=''/>", true},
        {"blanks up to 16 MiB in all",
         "<upAxis>3</upAxis>" + std::string((16u << 20) - settingsXml("<upAxis>3</upAxis>").size(), ' '), true},
        {"attributes that would take minutes to check", "<upAxis>3</upAxis><x" + repeated(" a=''", 200000) + "/>",
         false},
    };
    for (const Case& c : cases) {
        putSettingsFile(settingsXml(c.children));
        PluginState state;
        EXPECT_EQ(state.settings.upAxis, c.read ? 3 : 1) << c.what;
    }
}

// The bounds count what may open an element and every '=', wherever it
// stands: the file's root and upAxis are two element starts, its declaration
// holds one '='. Self-closing and unclosed elements open elements without
// any closing tag.
TEST_F(SettingsFileTest, ParserBoundsHoldExactlyAtTheirLimits) {
    // Root and upAxis take two element starts, so 254 more reach 256 and read, while 255 make 257
    // and do not. The declaration holds one '=', so 4095 more reach 4096 and read, while 4096 make
    // 4097 and do not.
    const int elementStarts = 256;
    const int equalSigns = 4096;
    struct Case {
        const char* what;
        std::string children;
        bool read;
    };
    const Case cases[] = {
        {"self-closing elements up to the limit", "<upAxis>3</upAxis>" + repeated("<x/>", elementStarts - 2), true},
        {"one self-closing element beyond it", "<upAxis>3</upAxis>" + repeated("<x/>", elementStarts - 1), false},
        {"unclosed elements nested beyond any stack", "<upAxis>3</upAxis>" + repeated("<a>", 200000), false},
        {"unclosed elements with attributes", "<upAxis>3</upAxis>" + repeated("<a b='1'>", 100000), false},
        {"'=' up to the limit", "<upAxis>3</upAxis><x>" + std::string(equalSigns - 1, '=') + "</x>", true},
        {"one '=' beyond it", "<upAxis>3</upAxis><x>" + std::string(equalSigns, '=') + "</x>", false},
    };
    for (const Case& c : cases) {
        putSettingsFile(settingsXml(c.children));
        PluginState state;
        EXPECT_EQ(state.settings.upAxis, c.read ? 3 : 1) << c.what;
    }
}

TEST_F(SettingsFileTest, HugeNumbersAreWhatTheConversionsGive) {
    // A 1 followed by 400000 zeros overflows a double to infinity, and 400000 nines clamp upAxis
    // to INT_MAX.
    putSettingsFile(settingsXml("<tessellationQuality>1" + std::string(400000, '0') + "</tessellationQuality><upAxis>" +
                                std::string(400000, '9') + "</upAxis>"));
    PluginState state;
    EXPECT_TRUE(std::isinf(state.settings.tessellationQuality));
    EXPECT_EQ(state.settings.upAxis, INT_MAX);
    writeSettings(state);  // "%f" of infinity fits the buffer
    // The writer prints infinity as "inf".
    EXPECT_NE(settingsFile().find("<tessellationQuality>inf</tessellationQuality>"), std::string::npos);
}

// Each wide path is written to both path elements as code-page bytes, with '&', '<', '>' and '"'
// escaped and a tab written as &#x09;. Leading and trailing blanks stay. Text that looks like a
// character reference is escaped so it reads back unchanged. After a restart both paths must come
// back equal, and the default upAxis 1 shows the rest of the file was parsed. The 1020-byte cases
// stay within both the path limit and the '=' bound.
TEST_F(SettingsFileTest, AnsiPathsRoundTrip) {
    struct Case {
        std::wstring path;
        std::string written;  // as the element's text in the file
    };
    const Case cases[] = {
        {L"C:\\Szenen\\W\u00FCrfel \u20AC.vlb", "C:\\Szenen\\W\xFC" "rfel \x80.vlb"},
        {L"C:\\caf\u00E9", "C:\\caf\xE9"},  // a lead byte right before the closing tag
        {L"C:\\\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u0152\u0178", "C:\\\xC4\xD6\xDC\xE4\xF6\xFC\xDF\x8C\x9F"},
        {L"D:\\a & b <c> \"d\"\\x.vlb", "D:\\a &amp; b &lt;c&gt; &quot;d&quot;\\x.vlb"},
        {L" C:\\My  Scenes\\lead.vlb ", " C:\\My  Scenes\\lead.vlb "},
        {L"C:\\a&#x41;b\\c&#xy;", "C:\\a&amp;#x41;b\\c&amp;#xy;"},  // not taken for character references
        {L"C:\\tab\there", "C:\\tab&#x09;here"},
        {L"C:\\" + std::wstring(1020, L'='), "C:\\" + std::string(1020, '=')},  // two such paths still read
        {L"C:\\" + std::wstring(1020, L'\u00E9'), "C:\\" + std::string(1020, '\xE9')},  // 1023 bytes: fits
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh state, so the only changes are the two paths.
        releasePluginState();
        PluginState* state = getPluginState();
        state->setExportPath(c.path);
        state->setFraPath(c.path);
        writeSettings(*state);
        const std::string file = settingsFile();
        EXPECT_NE(file.find("<exportPath>" + c.written + "</exportPath>"), std::string::npos) << file.substr(0, 600);
        EXPECT_NE(file.find("<fraPath>" + c.written + "</fraPath>"), std::string::npos);
        releasePluginState();
        EXPECT_EQ(getPluginState()->settings.exportPath, c.path);
        EXPECT_EQ(getPluginState()->settings.fraPath, c.path);
        EXPECT_EQ(getPluginState()->settings.upAxis, 1) << "the rest of the file still reads";
    }
}

TEST_F(SettingsFileTest, CharactersOutsideTheCodePageAreWrittenAsTheConversionGivesThem) {
    PluginState* state = getPluginState();
    // The CJK letters have no byte in the code page.
    state->setExportPath(L"C:\\\u4E2D\u6587.vlb");
    writeSettings(*state);
    EXPECT_NE(settingsFile().find("<exportPath>C:\\??.vlb</exportPath>"), std::string::npos);
    releasePluginState();
    EXPECT_EQ(getPluginState()->settings.exportPath, L"C:\\??.vlb");
}

TEST_F(SettingsFileTest, OverlongPathsAreNeitherCutNorOverrun) {
    PluginState* state = getPluginState();
    state->setExportPath(L"C:\\" + std::wstring(1021, L'x'));  // 1024 bytes and the NUL: too long
    state->setFraPath(L"C:\\short.fra");
    writeSettings(*state);
    // A 1024-byte path plus its NUL does not fit, so the element is written empty rather than cut
    // short.
    EXPECT_NE(settingsFile().find("<exportPath></exportPath>"), std::string::npos);
    EXPECT_EQ(state->settings.exportPath.size(), 1024u) << "memory keeps the whole path";

    // On reading, a 1024-character path text is dropped, while a 1023-character one is taken
    // whole.
    putSettingsFile(settingsXml("<exportPath>C:\\" + std::string(1021, 'x') + "</exportPath><fraPath>C:\\" +
                                std::string(1020, 'y') + "</fraPath>"));
    PluginState reader;
    EXPECT_EQ(reader.settings.exportPath, L"") << "a path text of 1024 characters is not read";
    EXPECT_EQ(reader.settings.fraPath, L"C:\\" + std::wstring(1020, L'y'));
}

TEST_F(SettingsFileTest, FileMarkedAsUtf8IsReadAsUtf8) {
    // A leading UTF-8 byte-order mark makes the reader decode as UTF-8, so the bytes C3 BC give ü.
    putSettingsFile("\xEF\xBB\xBF" + settingsXml("<upAxis>2</upAxis><exportPath>C:\\W\xC3\xBC" "rfel.vlb</exportPath>"));
    PluginState state;
    EXPECT_EQ(state.settings.upAxis, 2);
    EXPECT_EQ(state.settings.exportPath, L"C:\\W\u00FCrfel.vlb");
}

TEST_F(SettingsFileTest, UnwritableFileLosesNothingInMemory) {
    PluginState* state = getPluginState();
    state->setUpAxis(3);
    state->setExportPath(L"C:\\kept.vlb");
    // A folder where the file should be: cannot be opened for writing, even by root.
    std::filesystem::create_directory(folder_.path() / settingsFileName());
    // With a folder in the file's place, both the write and the read fail without touching the
    // folder or the values in memory.
    writeSettings(*state);
    readSettings(*state);
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / settingsFileName()));
    EXPECT_EQ(state->settings.upAxis, 3);
    EXPECT_EQ(state->settings.exportPath, L"C:\\kept.vlb");
}

TEST_F(SettingsFileTest, FailedOpenLeavesTheOldFile) {
    const std::string old = settingsXml("<upAxis>2</upAxis>");
    putSettingsFile(old);
    PluginState* state = getPluginState();
    state->setUpAxis(5);
    // Neither a new file beside it nor the file itself can be opened.
    standin::failCall("CreateFileW", -1);
    standin::failCall("_wfopen");
    writeSettings(*state);
    standin::failCall("CreateFileW", 0);
    // The old bytes stay as they were and memory keeps upAxis 5.
    EXPECT_EQ(settingsFile(), old);
    EXPECT_EQ(state->settings.upAxis, 5);

    // A failed open on reading keeps 5 in memory rather than loading 2 from the file.
    standin::failCall("_wfopen");
    readSettings(*state);
    EXPECT_EQ(state->settings.upAxis, 5);
}

TEST_F(SettingsFileTest, VanishedWorkingFolderLosesNothingInMemory) {
    PluginState* state = getPluginState();
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps a process's working folder from being removed";
#endif
    state->setUpAxis(3);
    // The whole working folder is removed; the write must not recreate it and neither call changes
    // the values in memory.
    std::filesystem::remove_all(folder_.path());
    writeSettings(*state);
    readSettings(*state);
    EXPECT_EQ(state->settings.upAxis, 3);
    EXPECT_FALSE(std::filesystem::exists(folder_.path()));
}

// The numeric locale of the process set to German, which writes a decimal
// comma, for one test; "C" again after it.
class SettingsFileUnderCommaLocale : public PluginTest {
protected:
    void SetUp() override {
        // Windows names the locale by language and country.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252"}) {
            // The first name the system accepts is kept; if none is, the test is skipped and
            // TearDown still sets "C" again.
            if (std::setlocale(LC_NUMERIC, name) != nullptr) return;
        }
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/install-deps.sh generates it)";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }

    static std::string numericLocale() {
        // setlocale with a null name only queries; a null result is returned as an empty string.
        const char* name = std::setlocale(LC_NUMERIC, nullptr);
        return name != nullptr ? name : "";
    }
};

TEST_F(SettingsFileUnderCommaLocale, QualityKeepsItsDecimalPoint) {
    const std::string german = numericLocale();
    char probe[8];
    // The probe proves the locale really writes a comma before anything is checked against the
    // golden file.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale writes a decimal comma";

    PluginState* state = getPluginState();
    writeSettings(*state);
    // Even under a comma locale, writes must give the defaults golden and "0.300000", with a
    // decimal point.
    expectMatchesTextGolden(settingsFile(), "settings_defaults.xml");
    state->setTessellationQuality(0.3f);
    writeSettings(*state);
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.300000</tessellationQuality>"), std::string::npos);

    putSettingsFile(settingsXml("<tessellationQuality>0.35</tessellationQuality>"));
    readSettings(*state);
    // The reader must still take "0.35" whole, and it must leave the process locale as it found
    // it.
    EXPECT_EQ(state->settings.tessellationQuality, 0.35);
    EXPECT_EQ(numericLocale(), german) << "the process keeps its locale";
}

}  // namespace
