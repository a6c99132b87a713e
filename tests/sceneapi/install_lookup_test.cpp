// The renderer installation lookup: the three routes in both hives, the
// choice between them, the acceptance test, the readers, the launch and the
// path helpers.

#include "install_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/win_faults.h"
#include "platform/windows/win_path.h"
#include "tests/fixtures/scratch.h"

using testing_support::addInstallation;
using testing_support::Installation;
using testing_support::installKeyPath;
using testing_support::ScratchDir;
using testing_support::widen;

namespace {

// The key under which the active-path and version values sit in each hive; tests write to it only
// through setBase.
const std::wstring kBaseKey = L"SOFTWARE\\Corvan";

// SetUp and TearDown clear the test registry, the injected call failures and the recorded
// launches, so each test starts empty. TearDown also fails the test if any opened registry key was
// left open, which catches a route or helper that does not close a key.
class InstallLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::registry().clear();
        standin::clearFailures();
        standin::resetProcesses();
    }
    void TearDown() override {
        EXPECT_EQ(standin::registry().openKeyCount(), 0u) << "a registry key was left open";
        standin::registry().clear();
        standin::clearFailures();
        standin::resetProcesses();
    }

    // Places one installation in the given hive, with its program and folders created in scratch_.
    // Returns the key path and the file paths written into it.
    Installation install(HKEY hive, const std::wstring& keyName) { return addInstallation(scratch_, hive, keyName); }
    void setBase(HKEY hive, const std::wstring& name, const std::wstring& text) {
        standin::registry().setString(hive, kBaseKey, name, text);
    }

    ScratchDir scratch_;
};

// "BinFolder" of an open key: tells which installation a key stands for.
std::string binFolderOf(HKEY key) {
    // The array is zeroed and size leaves room for one wide character, so the text read stays
    // terminated even when the value fills the buffer.
    wchar_t text[1024] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegQueryValueExW(key, L"BinFolder", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size) != 0) {
        return "<no BinFolder>";
    }
    std::string narrow;
    // Each wide character is cut to a char. The paths the tests create are ASCII, so the result
    // compares directly with Installation::binFolder.
    for (const wchar_t* c = text; *c != L'\0'; ++c) narrow += static_cast<char>(*c);
    return narrow;
}

struct Lookup {
    LONG code;
    int major;
    std::string binFolder;  // empty when no key
};

template <typename Route>
Lookup runRoute(Route route) {
    HKEY key = nullptr;
    int major = -999;
    const LONG code = route(key, major);
    Lookup result{code, major, key != nullptr ? binFolderOf(key) : std::string()};
    if (key != nullptr) RegCloseKey(key);
    return result;
}

// ---- find_install_key: the choice between hives and routes --------------

struct Placed {
    bool localMachine;
    std::wstring keyName;
};

struct ChoiceCase {
    const char* name;
    std::vector<Placed> installations;
    std::wstring currentUserActivePath;  // empty: not set
    std::wstring currentUserVersion;     // empty: not set
    std::wstring localMachineActivePath;
    int minMajor;
    int maxMajor;
    LONG code;
    int major;  // expected when found
    // Index into installations of the entry whose BinFolder must come back, or -1 when the lookup
    // must fail.
    int chosen; // index into installations; -1 none
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class FindInstallKeyChoice : public InstallLookupTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FindInstallKeyChoice, PicksTheExpectedInstallation) {
    const ChoiceCase& c = GetParam();
    std::vector<Installation> placed;
    for (const Placed& p : c.installations) {
        // Installations go in case order, so placed[i] matches installations[i] and chosen can
        // index either one.
        placed.push_back(install(p.localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, p.keyName));
    }
    // A base value is written only when given, so an empty field means the value does not exist,
    // not that it holds empty text.
    if (!c.currentUserActivePath.empty()) setBase(HKEY_CURRENT_USER, L"VelloraActivePath", c.currentUserActivePath);
    if (!c.currentUserVersion.empty()) setBase(HKEY_CURRENT_USER, L"VelloraVersion", c.currentUserVersion);
    if (!c.localMachineActivePath.empty()) {
        setBase(HKEY_LOCAL_MACHINE, L"VelloraActivePath", c.localMachineActivePath);
    }

    const Lookup found = runRoute([&](HKEY& key, int& major) { return find_install_key(key, major, c.minMajor, c.maxMajor); });
    EXPECT_EQ(found.code, c.code);
    if (c.chosen >= 0) {
        EXPECT_EQ(found.major, c.major);
        EXPECT_EQ(found.binFolder, placed[static_cast<size_t>(c.chosen)].binFolder);
    } else {
        // On failure find_install_key must leave both outputs untouched, so major keeps runRoute's
        // -999 and no key comes back.
        EXPECT_EQ(found.major, -999) << "the version must stay untouched";
        EXPECT_EQ(found.binFolder, "") << "the key must stay untouched";
    }
}

const bool CU = false;
const bool LM = true;

// Within a hive, a route whose version falls outside [minMajor, maxMajor] yields to the next, and
// the scan takes the highest accepted version in range: 8, 12 and 21 with range 7 to 20 give 12.
// The hives' results are then compared: the higher version wins, and a tie keeps the current user.
// In PerHiveRoutesThenHigherVersion the user's active path names 8, so that hive yields 8 rather
// than 12, and the machine's 10 beats it. Version 0, and the -1 from an active path with no
// number, are refused even when the range holds them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindInstallKeyChoice,
    ::testing::Values(
        ChoiceCase{"CurrentUserOnly", {{CU, L"Vellora 9"}}, L"", L"", L"", 7, 20, 0, 9, 0},
        ChoiceCase{"LocalMachineOnly", {{LM, L"Vellora 9"}}, L"", L"", L"", 7, 20, 0, 9, 0},
        ChoiceCase{"HigherVersionInLocalMachineWins", {{CU, L"Vellora 9"}, {LM, L"Vellora 10"}}, L"", L"", L"", 7, 20, 0, 10, 1},
        ChoiceCase{"HigherVersionInCurrentUserWins", {{CU, L"Vellora 10"}, {LM, L"Vellora 9"}}, L"", L"", L"", 7, 20, 0, 10, 0},
        ChoiceCase{"TieKeepsCurrentUser", {{LM, L"Vellora 9"}, {CU, L"Vellora 9"}}, L"", L"", L"", 7, 20, 0, 9, 1},
        ChoiceCase{"ScanTakesTheHighestInRange", {{CU, L"Vellora 8"}, {CU, L"Vellora 12"}, {CU, L"Vellora 21"}}, L"", L"", L"", 7, 20, 0, 12, 1},
        ChoiceCase{"ActivePathBeatsAHigherScan", {{CU, L"Vellora 8"}, {CU, L"Vellora 12"}}, L"C:\\Program Files\\Corvan\\Vellora 8\\", L"", L"", 7, 20, 0, 8, 0},
        ChoiceCase{"ActivePathOutOfRangeLeavesItToTheScan", {{CU, L"Vellora 5"}, {CU, L"Vellora 8"}}, L"C:\\Corvan\\Vellora 5\\", L"", L"", 7, 20, 0, 8, 1},
        ChoiceCase{"ActivePathOutOfRangeLeavesItToVersionValue", {{CU, L"Vellora 5"}, {CU, L"Vellora 8"}, {CU, L"Vellora 12"}}, L"C:\\Corvan\\Vellora 5\\", L"Vellora 8", L"", 7, 20, 0, 8, 1},
        ChoiceCase{"VersionValueBeatsAHigherScan", {{CU, L"Vellora 8"}, {CU, L"Vellora 12"}}, L"", L"Vellora 8", L"", 7, 20, 0, 8, 0},
        ChoiceCase{"VersionValueNamesAnyKey", {{CU, L"Vellora 11 beta"}}, L"", L"Vellora 11 beta", L"", 7, 20, 0, 11, 0},
        ChoiceCase{"VersionValueWithoutBlankFails", {{CU, L"Vellora9"}}, L"", L"Vellora9", L"", 7, 20, ERROR_NOT_FOUND, 0, -1},
        ChoiceCase{"VersionValueWithoutBlankButANumber", {{CU, L"12"}}, L"", L"12", L"", 7, 20, 0, 12, 0},
        ChoiceCase{"VersionValueOutOfRangeLeavesItToTheScan", {{CU, L"Vellora 30"}, {CU, L"Vellora 9"}}, L"", L"Vellora 30", L"", 7, 20, 0, 9, 1},
        ChoiceCase{"PerHiveRoutesThenHigherVersion", {{CU, L"Vellora 8"}, {CU, L"Vellora 12"}, {LM, L"Vellora 10"}}, L"C:\\Corvan\\Vellora 8", L"", L"", 7, 20, 0, 10, 2},
        ChoiceCase{"LocalMachineActivePathChosenOverItsScan", {{LM, L"Vellora 9"}, {LM, L"Vellora 11"}, {CU, L"Vellora 10"}}, L"", L"", L"/opt/Corvan/Vellora 9/", 7, 20, 0, 10, 2},
        ChoiceCase{"MinAboveMaxFindsNothing", {{CU, L"Vellora 9"}}, L"C:\\Corvan\\Vellora 9\\", L"Vellora 9", L"", 10, 9, ERROR_NOT_FOUND, 0, -1},
        ChoiceCase{"NothingInRange", {{CU, L"Vellora 6"}, {LM, L"Vellora 21"}}, L"", L"", L"", 7, 20, ERROR_NOT_FOUND, 0, -1},
        ChoiceCase{"VersionZeroIsNeverTaken", {{CU, L"Vellora 0"}}, L"", L"", L"", -3, 0, ERROR_NOT_FOUND, 0, -1},
        ChoiceCase{"MinusOneFromActivePathIsNeverTaken", {{CU, L"Vellora -1"}}, L"C:\\Corvan\\Vellora\\", L"", L"", -5, 20, ERROR_NOT_FOUND, 0, -1},
        ChoiceCase{"NoInstallationAtAll", {}, L"", L"", L"", 7, 20, ERROR_NOT_FOUND, 0, -1}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// An open key already in the output is closed when a new one is returned. The count stays at one
// because the held base key is replaced by the installation key.
TEST_F(InstallLookupTest, FoundKeyReplacesAndClosesTheKeyTheOutputHeld) {
    install(HKEY_CURRENT_USER, L"Vellora 9");
    HKEY held = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kBaseKey.c_str(), 0, KEY_READ, &held), 0);
    ASSERT_EQ(standin::registry().openKeyCount(), 1u);
    HKEY key = held;
    int major = 0;
    ASSERT_EQ(find_install_key(key, major, 7, 20), 0);
    EXPECT_NE(key, held);
    EXPECT_EQ(standin::registry().openKeyCount(), 1u) << "the earlier key is closed, the new one open";
    RegCloseKey(key);
}

// Both base values are set, so all three routes run here. openedKeys lists every open made during
// the lookup, and each must ask for KEY_READ only.
TEST_F(InstallLookupTest, EveryKeyIsOpenedForReading) {
    install(HKEY_CURRENT_USER, L"Vellora 9");
    setBase(HKEY_CURRENT_USER, L"VelloraActivePath", L"C:\\Corvan\\Vellora 9");
    setBase(HKEY_CURRENT_USER, L"VelloraVersion", L"Vellora 9");
    HKEY key = nullptr;
    int major = 0;
    ASSERT_EQ(find_install_key(key, major, 7, 20), 0);
    RegCloseKey(key);
    const auto opened = standin::registry().openedKeys();
    ASSERT_FALSE(opened.empty());
    for (const auto& record : opened) EXPECT_EQ(record.access, static_cast<REGSAM>(KEY_READ));
}

// ---- route 1: the version in "VelloraActivePath" ------------------------

struct ActivePathCase {
    const char* name;
    std::wstring activePath;
    int major;  // the version the route takes (and the key it looks for)
};

void PrintTo(const ActivePathCase& c, std::ostream* os) { *os << c.name; }

class ActivePathRoute : public InstallLookupTest, public ::testing::WithParamInterface<ActivePathCase> {};

TEST_P(ActivePathRoute, TakesTheVersionAndOpensItsKey) {
    const ActivePathCase& c = GetParam();
    wchar_t keyName[64];
    // The installed key name is built from the expected version, so for the -1 and 0 cases a key
    // with that number exists and the route's result can be matched to it.
    wsprintfW(keyName, L"Vellora %d", c.major);
    const Installation expected = install(HKEY_CURRENT_USER, keyName);
    setBase(HKEY_CURRENT_USER, L"VelloraActivePath", c.activePath);

    const Lookup found = runRoute([](HKEY& key, int& major) { return find_key_from_active_path(HKEY_CURRENT_USER, key, major); });
    EXPECT_EQ(found.code, 0);
    EXPECT_EQ(found.major, c.major);
    EXPECT_EQ(found.binFolder, expected.binFolder);
}

// The cases fix the parsing. A separator right after the word, no separator at all, or no letter
// of the word gives -1. Letters after the last backslash leave no number and give 0, while with
// slashes a folder after the version still gives 12. A slash is used over a backslash when both
// occur, and blanks before the number are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivePathRoute,
    ::testing::Values(
        ActivePathCase{"BackslashesNoTrailingSeparator", L"C:\\Program Files\\Corvan\\Vellora 9", 9},
        ActivePathCase{"TrailingBackslash", L"C:\\Program Files\\Corvan\\Vellora 9\\", 9},
        ActivePathCase{"SlashesAndAFolderAfter", L"/opt/corvan/Vellora 12/bin", 12},
        ActivePathCase{"LeadingBlanksSkipped", L"C:\\Vellora   7 \\", 7},
        ActivePathCase{"SlashPreferredOverBackslash", L"C:\\Corvan/Vellora 9\\", 9},
        ActivePathCase{"SeparatorRightAfterTheWordGivesMinusOne", L"C:\\Corvan\\Vellora\\", -1},
        ActivePathCase{"SlashRightAfterTheWordGivesMinusOne", L"/opt/Vellora/", -1},
        ActivePathCase{"NoSeparatorGivesMinusOne", L"Vellora 9", -1},
        ActivePathCase{"NoLetterOfTheWordGivesMinusOne", L"C:\\9\\", -1},
        ActivePathCase{"LettersAfterTheLastSeparatorLeaveNoNumber", L"C:\\Vellora 9\\render", 0},
        ActivePathCase{"TextWithoutNumberGivesZero", L"C:\\Vellora x\\", 0}),
    [](const ::testing::TestParamInfo<ActivePathCase>& info) { return std::string(info.param.name); });

// Each step adds one missing piece, and the route must still fail: first no base key, then no
// active-path value, then a value naming version 8 with only version 9 installed, then a DWORD
// where text is needed.
TEST_F(InstallLookupTest, ActivePathRouteFailsWithoutBaseKeyValueOrAcceptedKey) {
    auto route = [](HKEY& key, int& major) { return find_key_from_active_path(HKEY_CURRENT_USER, key, major); };
    EXPECT_EQ(runRoute(route).code, ERROR_NOT_FOUND) << "no base key";
    install(HKEY_CURRENT_USER, L"Vellora 9");
    EXPECT_EQ(runRoute(route).code, ERROR_NOT_FOUND) << "no VelloraActivePath";
    setBase(HKEY_CURRENT_USER, L"VelloraActivePath", L"C:\\Vellora 8\\");
    EXPECT_EQ(runRoute(route).code, ERROR_NOT_FOUND) << "no key Vellora 8";
    standin::registry().setDword(HKEY_CURRENT_USER, kBaseKey, L"VelloraActivePath", 9);
    EXPECT_EQ(runRoute(route).code, ERROR_NOT_FOUND) << "not text";
}

// ---- route 2: the key named by "VelloraVersion" --------------------------

struct VersionValueCase {
    const char* name;
    std::wstring versionValue;
    std::wstring keyName;  // installed, accepted
    LONG code;
    int major;
};

void PrintTo(const VersionValueCase& c, std::ostream* os) { *os << c.name; }

class VersionValueRoute : public InstallLookupTest, public ::testing::WithParamInterface<VersionValueCase> {};

// The route opens the key named by the whole version value and takes its number from after the
// blank. Without a blank, the whole text is read as the number.
TEST_P(VersionValueRoute, NamesTheKeyAndTakesTheNumberAfterTheBlank) {
    const VersionValueCase& c = GetParam();
    const Installation placed = install(HKEY_CURRENT_USER, c.keyName);
    setBase(HKEY_CURRENT_USER, L"VelloraVersion", c.versionValue);
    const Lookup found = runRoute([](HKEY& key, int& major) { return find_key_from_version_value(HKEY_CURRENT_USER, key, major); });
    EXPECT_EQ(found.code, c.code);
    if (c.code == 0) {
        EXPECT_EQ(found.major, c.major);
        EXPECT_EQ(found.binFolder, placed.binFolder);
    } else {
        EXPECT_EQ(found.binFolder, "");
    }
}

// Key names match without regard to case, so an upper-case value opens the mixed-case key. A
// version of 0 or below is refused even though its key exists. Text with no blank that is not a
// number, such as letters and digits run together, reads as no valid version and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionValueRoute,
    ::testing::Values(
        VersionValueCase{"Plain", L"Vellora 9", L"Vellora 9", 0, 9},
        VersionValueCase{"NumberThenWords", L"Vellora 9 x", L"Vellora 9 x", 0, 9},
        VersionValueCase{"KeyNamesCompareWithoutCase", L"VELLORA 10", L"Vellora 10", 0, 10},
        VersionValueCase{"NoBlankTakesTheWholeText", L"Vellora9", L"Vellora9", ERROR_NOT_FOUND, 0},
        VersionValueCase{"NoBlankWholeTextANumber", L"15", L"15", 0, 15},
        VersionValueCase{"VersionZero", L"Vellora 0", L"Vellora 0", ERROR_NOT_FOUND, 0},
        VersionValueCase{"NegativeVersion", L"Vellora -3", L"Vellora -3", ERROR_NOT_FOUND, 0},
        VersionValueCase{"NamedKeyMissing", L"Vellora 8", L"Vellora 9", ERROR_NOT_FOUND, 0}),
    [](const ::testing::TestParamInfo<VersionValueCase>& info) { return std::string(info.param.name); });

// ---- route 3: the scan ---------------------------------------------------

TEST_F(InstallLookupTest, ScanSkipsRefusedKeysFromTheTopOfTheRange) {
    // Version 11's program path names no file, so its key is refused and the scan moves on down to
    // 9. scan(9, 9) shows a one-version range works, scan(10, 20) meets only the refused 11, and a
    // range with max below min finds nothing.
    const Installation nine = install(HKEY_LOCAL_MACHINE, L"Vellora 9");
    standin::registry().setString(HKEY_LOCAL_MACHINE, installKeyPath(L"Vellora 11"), L"BinName", L"/no/such/renderer");
    auto scan = [](int low, int high) {
        return runRoute([&](HKEY& key, int& major) { return find_key_by_scan(HKEY_LOCAL_MACHINE, low, high, key, major); });
    };
    const Lookup found = scan(7, 20);
    EXPECT_EQ(found.code, 0);
    EXPECT_EQ(found.major, 9);
    EXPECT_EQ(found.binFolder, nine.binFolder);
    EXPECT_EQ(scan(9, 9).code, 0);
    EXPECT_EQ(scan(10, 20).code, ERROR_NOT_FOUND);
    EXPECT_EQ(scan(9, 8).code, ERROR_NOT_FOUND) << "max below min";
    // The only installation is in the machine hive, so the user hive has no base key at all.
    EXPECT_EQ(runRoute([](HKEY& key, int& major) { return find_key_by_scan(HKEY_CURRENT_USER, 7, 20, key, major); }).code,
              ERROR_NOT_FOUND)
        << "no base key in that hive";
}

// ---- the acceptance test ---------------------------------------------------

struct AcceptanceCase {
    const char* name;
    // Changes an accepted installation at keyPath (files live in `scratch`).
    void (*spoil)(const ScratchDir& scratch, const Installation& install);
    LONG code;
};

void PrintTo(const AcceptanceCase& c, std::ostream* os) { *os << c.name; }

class AcceptanceTest : public InstallLookupTest, public ::testing::WithParamInterface<AcceptanceCase> {};

// check_install_key gets an output already holding an open key. On success it must hold the
// installation's key, on failure null, and either way the held key must be closed, which the zero
// count after closing the new key proves.
TEST_P(AcceptanceTest, AcceptsOnlyAnOpeningProgramAndAFolder) {
    const AcceptanceCase& c = GetParam();
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    c.spoil(scratch_, placed);

    HKEY held = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kBaseKey.c_str(), 0, KEY_READ, &held), 0);
    HKEY key = held;
    EXPECT_EQ(check_install_key(placed.keyPath, HKEY_CURRENT_USER, key), c.code);
    if (c.code == 0) {
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(binFolderOf(key), placed.binFolder);
        RegCloseKey(key);
    } else {
        EXPECT_EQ(key, nullptr);
    }
    EXPECT_EQ(standin::registry().openKeyCount(), 0u) << "the key the output held is closed too";

    // Every route refuses what the test refuses.
    setBase(HKEY_CURRENT_USER, L"VelloraActivePath", L"C:\\Vellora 9\\");
    setBase(HKEY_CURRENT_USER, L"VelloraVersion", L"Vellora 9");
    EXPECT_EQ(runRoute([](HKEY& k, int& m) { return find_key_from_active_path(HKEY_CURRENT_USER, k, m); }).code, c.code);
    EXPECT_EQ(runRoute([](HKEY& k, int& m) { return find_key_from_version_value(HKEY_CURRENT_USER, k, m); }).code, c.code);
    EXPECT_EQ(runRoute([](HKEY& k, int& m) { return find_key_by_scan(HKEY_CURRENT_USER, 7, 20, k, m); }).code, c.code);
}

// Writes a text value into the installation's key in the user hive.
void setText(const Installation& install, const wchar_t* name, const std::string& text) {
    standin::registry().setString(HKEY_CURRENT_USER, install.keyPath, name, widen(text));
}

// The installation's program, named by a path of exactly `length`
// characters ("/." steps in front of the name).
std::string paddedProgramPath(const Installation& install, size_t length) {
    // binName starts with binFolder, so name is what follows the folder. An odd pad takes one
    // extra "/" and the rest is filled with "/." steps, which name the same folder. For a
    // 30-character folder, a 10-character name and length 45, pad is 5: one "/" plus two "/."
    // steps give 30 + 1 + 4 + 10 = 45.
    const std::string name = install.binName.substr(install.binFolder.size());
    std::string path = install.binFolder;
    const size_t pad = length - path.size() - name.size();
    if (pad % 2 == 1) path += "/";
    for (size_t i = 0; i < pad / 2; ++i) path += "/.";
    return path + name;
}

// Acceptance needs two values. BinName must be text, terminated or not, plain or expandable, with
// either separator, naming an existing file that is not a folder. ResourceFolder must be text
// naming an existing folder. The program path is read into 1024 characters: 1023 plus the
// terminator fits, 1024 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptanceTest,
    ::testing::Values(
        AcceptanceCase{"Accepted", [](const ScratchDir&, const Installation&) {}, 0},
        AcceptanceCase{"UnterminatedTextsAccepted",
                       [](const ScratchDir&, const Installation& i) {
                           standin::registry().setUnterminatedString(HKEY_CURRENT_USER, i.keyPath, L"BinName", widen(i.binName));
                           standin::registry().setUnterminatedString(HKEY_CURRENT_USER, i.keyPath, L"ResourceFolder",
                                                                     widen(i.resourceFolder));
                       },
                       0},
        AcceptanceCase{"ExpandableTextAccepted",
                       [](const ScratchDir&, const Installation& i) {
                           standin::registry().setString(HKEY_CURRENT_USER, i.keyPath, L"BinName", widen(i.binName), REG_EXPAND_SZ);
                       },
                       0},
        AcceptanceCase{"WindowsSeparatorsAccepted",
                       [](const ScratchDir&, const Installation& i) {
                           std::wstring path = widen(i.binName);
                           for (wchar_t& ch : path) {
                               // Every slash of the program path becomes a backslash, and the
                               // installation must still be accepted.
                               if (ch == L'/') ch = L'\\';
                           }
                           standin::registry().setString(HKEY_CURRENT_USER, i.keyPath, L"BinName", path);
                       },
                       0},
        AcceptanceCase{"ProgramMissing", [](const ScratchDir&, const Installation& i) { std::remove(i.binName.c_str()); }, ERROR_NOT_FOUND},
        AcceptanceCase{"ProgramIsAFolder", [](const ScratchDir&, const Installation& i) { setText(i, L"BinName", i.binFolder); }, ERROR_NOT_FOUND},
        AcceptanceCase{"ProgramValueAbsent",
                       [](const ScratchDir&, const Installation& i) { standin::registry().removeValue(HKEY_CURRENT_USER, i.keyPath, L"BinName"); },
                       ERROR_NOT_FOUND},
        AcceptanceCase{"ProgramValueADword",
                       [](const ScratchDir&, const Installation& i) { standin::registry().setDword(HKEY_CURRENT_USER, i.keyPath, L"BinName", 1); },
                       ERROR_NOT_FOUND},
        AcceptanceCase{"ProgramValueEmpty", [](const ScratchDir&, const Installation& i) { setText(i, L"BinName", ""); }, ERROR_NOT_FOUND},
        AcceptanceCase{"ProgramValueFillsTheBuffer",
                       [](const ScratchDir&, const Installation& i) { setText(i, L"BinName", paddedProgramPath(i, 1023)); },
                       0},
        AcceptanceCase{"ProgramValueLargerThanTheBuffer",
                       [](const ScratchDir&, const Installation& i) { setText(i, L"BinName", paddedProgramPath(i, 1024)); },
                       ERROR_NOT_FOUND},
        AcceptanceCase{"ResourceFolderIsAFile", [](const ScratchDir&, const Installation& i) { setText(i, L"ResourceFolder", i.binName); },
                       ERROR_NOT_FOUND},
        AcceptanceCase{"ResourceFolderMissing",
                       [](const ScratchDir&, const Installation& i) { setText(i, L"ResourceFolder", i.resourceFolder + "/gone"); },
                       ERROR_NOT_FOUND},
        AcceptanceCase{"ResourceFolderValueAbsent",
                       [](const ScratchDir&, const Installation& i) {
                           standin::registry().removeValue(HKEY_CURRENT_USER, i.keyPath, L"ResourceFolder");
                       },
                       ERROR_NOT_FOUND},
        AcceptanceCase{"ResourceFolderBinary",
                       [](const ScratchDir&, const Installation& i) {
                           // REG_BINARY data is refused even though its bytes could form a short
                           // path.
                           standin::registry().setRaw(HKEY_CURRENT_USER, i.keyPath, L"ResourceFolder", REG_BINARY, {'/', 0, 0, 0});
                       },
                       ERROR_NOT_FOUND}),
    [](const ::testing::TestParamInfo<AcceptanceCase>& info) { return std::string(info.param.name); });

// Fails both when no key exists and when RegOpenKeyExW is made to fail on an existing key; key
// stays null either way.
TEST_F(InstallLookupTest, AcceptanceFailsWhenTheKeyDoesNotOpen) {
    HKEY key = nullptr;
    EXPECT_EQ(check_install_key(installKeyPath(L"Vellora 9"), HKEY_CURRENT_USER, key), ERROR_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    install(HKEY_CURRENT_USER, L"Vellora 9");
    standin::failCall("RegOpenKeyExW");
    EXPECT_EQ(check_install_key(installKeyPath(L"Vellora 9"), HKEY_CURRENT_USER, key), ERROR_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST_F(InstallLookupTest, FailedRegistryReadsRefuseTheInstallation) {
    install(HKEY_CURRENT_USER, L"Vellora 9");
    for (int failing = 1; failing <= 2; ++failing) {
        // The first or the second value read fails; both are always read.
        standin::failCall("RegQueryValueExW", failing);
        HKEY key = nullptr;
        EXPECT_EQ(check_install_key(installKeyPath(L"Vellora 9"), HKEY_CURRENT_USER, key), ERROR_NOT_FOUND);
        EXPECT_EQ(key, nullptr);
        // Clearing before the next round keeps the first injection from affecting the second.
        standin::clearFailures();
    }
}

// ---- the readers --------------------------------------------------------

TEST_F(InstallLookupTest, ReadersGiveTheValuesOfTheChosenInstallation) {
    // The user hive holds version 8 and the machine hive version 10, so each reader must return
    // the machine installation's value and major becomes 10.
    install(HKEY_CURRENT_USER, L"Vellora 8");
    const Installation best = install(HKEY_LOCAL_MACHINE, L"Vellora 10");
    int major = -1;
    EXPECT_EQ(read_bin_folder(major, 7, 20), widen(best.binFolder));
    EXPECT_EQ(major, 10);
    EXPECT_EQ(read_bin_name(7, 20), widen(best.binName));
    EXPECT_EQ(read_resource_folder(7, 20), widen(best.resourceFolder));
}

TEST_F(InstallLookupTest, ReadersAreEmptyWithoutAnInstallation) {
    // Version 6 lies below the range 7 to 20, so nothing is found.
    install(HKEY_CURRENT_USER, L"Vellora 6");
    int major = -1;
    EXPECT_EQ(read_bin_folder(major, 7, 20), L"");
    EXPECT_EQ(major, -1) << "untouched when nothing is found";
    EXPECT_EQ(read_bin_name(7, 20), L"");
    EXPECT_EQ(read_resource_folder(7, 20), L"");
}

// Acceptance does not need BinFolder, so the installation is still chosen and its version passed
// on, while the folder reader returns empty text.
TEST_F(InstallLookupTest, BinFolderMissingStillPassesOnTheVersion) {
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    standin::registry().removeValue(HKEY_CURRENT_USER, placed.keyPath, L"BinFolder");
    int major = -1;
    EXPECT_EQ(read_bin_folder(major, 7, 20), L"");
    EXPECT_EQ(major, 9);
}

// A program path of exactly `length` characters, made of real folders.
std::string programPathOfLength(const ScratchDir& scratch, size_t length) {
    // Adds folders of 99 characters (100 with the slash) while one more still leaves room for the
    // separator and at least one character of the final name, which then fills the length exactly.
    // From a 20-character scratch path and length 259, two folders reach 220 and a third would
    // make 321, so the name takes 259 - 220 - 1 = 38 characters.
    std::string path = scratch.path();
    while (path.size() + 1 + 100 < length) {
        path += "/" + std::string(99, 'd');
        testing_support::makeFolder(path);
    }
    path += "/" + std::string(length - path.size() - 1, 'p');
    // The file must exist for the installation to be accepted.
    testing_support::writeFile(path, "#!/bin/sh\n");
    return path;
}

struct LengthCase {
    size_t length;
    bool readable;  // fits the 260-character buffer with its terminator
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.length << " characters"; }

class BinNameLength : public InstallLookupTest, public ::testing::WithParamInterface<LengthCase> {};

// Acceptance reads up to 1024 characters, but read_bin_name and launch_renderer use a
// 260-character buffer. So 259 characters are read and launched, while 260 to 1023 pass acceptance
// yet give empty text and no launch.
TEST_P(BinNameLength, LongNamesPassTheTestButNotTheReader) {
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    const std::string program = programPathOfLength(scratch_, GetParam().length);
    ASSERT_EQ(program.size(), GetParam().length);
    setText(placed, L"BinName", program);
    // Record mode keeps each launch so processLaunches can count them.
    standin::setProcessMode(standin::ProcessMode::Record);

    HKEY key = nullptr;
    int major = 0;
    ASSERT_EQ(find_install_key(key, major, 7, 20), 0) << "the acceptance test reads 1024 characters";
    RegCloseKey(key);
    EXPECT_EQ(read_bin_name(7, 20), GetParam().readable ? widen(program) : L"");
    EXPECT_EQ(launch_renderer(7, 20), GetParam().readable);
    EXPECT_EQ(standin::processLaunches().size(), GetParam().readable ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BinNameLength,
                         ::testing::Values(LengthCase{259, true}, LengthCase{260, false}, LengthCase{400, false},
                                           LengthCase{1023, false}));

TEST_F(InstallLookupTest, UnterminatedTextEndsAtTheEndOfTheData) {
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    // Exactly fills the 260-character buffer, with no NUL after it.
    const std::string program = programPathOfLength(scratch_, 260);
    // Without a terminator, 260 characters fill the 260-character buffer exactly and are still
    // read in full.
    standin::registry().setUnterminatedString(HKEY_CURRENT_USER, placed.keyPath, L"BinName", widen(program));
    EXPECT_EQ(read_bin_name(7, 20), widen(program));
    // A NUL inside the data ends the text there.
    standin::registry().setString(HKEY_CURRENT_USER, placed.keyPath, L"BinFolder", std::wstring(L"/opt\0/tail", 10));
    int major = 0;
    EXPECT_EQ(read_bin_folder(major, 7, 20), L"/opt");
}

TEST_F(InstallLookupTest, OddSizedTextDataIsCutToWholeCharacters) {
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    // "ab" and one byte short of a third character, whatever wchar_t's size.
    std::vector<BYTE> data(3 * sizeof(wchar_t) - 1, 0);
    const wchar_t text[] = L"ab";
    std::memcpy(data.data(), text, 2 * sizeof(wchar_t));
    data[2 * sizeof(wchar_t)] = 'c';
    standin::registry().setRaw(HKEY_CURRENT_USER, placed.keyPath, L"BinFolder", REG_SZ, data);
    int major = 0;
    EXPECT_EQ(read_bin_folder(major, 7, 20), L"ab");
}

// ---- the live-link ports --------------------------------------------------

struct PortValue {
    // Which kind of registry value to place for a port; only the fields of that kind are used.
    enum Kind { Absent, Dword, Text, Unterminated, Raw } kind;
    DWORD number;
    std::wstring text;
    DWORD rawType;
    std::vector<BYTE> raw;
};

PortValue absent() { return {PortValue::Absent, 0, L"", 0, {}}; }
PortValue dword(DWORD n) { return {PortValue::Dword, n, L"", 0, {}}; }
PortValue text(const std::wstring& t) { return {PortValue::Text, 0, t, 0, {}}; }
PortValue unterminated(const std::wstring& t) { return {PortValue::Unterminated, 0, t, 0, {}}; }
PortValue raw(DWORD type, std::vector<BYTE> bytes) { return {PortValue::Raw, 0, L"", type, std::move(bytes)}; }

struct PortCase {
    const char* name;
    PortValue first;
    PortValue last;
    int code;
    int firstPort;  // -77: untouched
    int lastPort;
};

void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

class LiveLinkPorts : public InstallLookupTest, public ::testing::WithParamInterface<PortCase> {};

// Absent writes nothing, so the value simply does not exist.
void placePort(const Installation& install, const wchar_t* name, const PortValue& value) {
    auto& registry = standin::registry();
    switch (value.kind) {
    case PortValue::Absent: break;
    case PortValue::Dword: registry.setDword(HKEY_CURRENT_USER, install.keyPath, name, value.number); break;
    case PortValue::Text: registry.setString(HKEY_CURRENT_USER, install.keyPath, name, value.text); break;
    case PortValue::Unterminated: registry.setUnterminatedString(HKEY_CURRENT_USER, install.keyPath, name, value.text); break;
    case PortValue::Raw: registry.setRaw(HKEY_CURRENT_USER, install.keyPath, name, value.rawType, value.raw); break;
    }
}

TEST_P(LiveLinkPorts, ReadsTheRange) {
    const PortCase& c = GetParam();
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    placePort(placed, L"LiveLinkPort", c.first);
    placePort(placed, L"LiveLinkMaxPort", c.last);
    int first = -77;
    int last = -77;
    // The range 5 to 20 admits the installed version 9.
    EXPECT_EQ(read_live_link_ports(first, last, 5, 20), c.code);
    EXPECT_EQ(first, c.firstPort);
    EXPECT_EQ(last, c.lastPort);
}

// The code is -2 when the first port cannot be read, -1 when the first is read but the max port is
// not, and 0 when both are. A failing first port leaves both outputs untouched; a failing max port
// leaves only last untouched. The max port must be the same kind as the first, DWORD with DWORD or
// text with text. Text skips leading blanks and stops at trailing words, and 300 blanks overflow
// the buffer. Text too large clamps to INT_MAX or INT_MIN, an all-ones DWORD reads as -1, and two
// or four binary bytes form a number while eight do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveLinkPorts,
    ::testing::Values(
        PortCase{"Dwords", dword(7000), dword(7010), 0, 7000, 7010},
        PortCase{"Texts", text(L"7000"), text(L"7010"), 0, 7000, 7010},
        PortCase{"TextsWithBlanksAndTrailingWords", text(L"  7000"), text(L"7010 last"), 0, 7000, 7010},
        PortCase{"UnterminatedTexts", unterminated(L"7000"), unterminated(L"7010"), 0, 7000, 7010},
        PortCase{"MaxPortMissingAfterDword", dword(7000), absent(), -1, 7000, -77},
        PortCase{"MaxPortMissingAfterText", text(L"7000"), absent(), -1, 7000, -77},
        PortCase{"FirstPortMissing", absent(), dword(7010), -2, -77, -77},
        PortCase{"DwordThenTextMaxIsNotRead", dword(7000), text(L"7010"), -1, 7000, -77},
        PortCase{"TextThenDwordMaxIsNotText", text(L"7000"), dword(7010), -1, 7000, -77},
        PortCase{"FirstPortNotANumber", text(L"port"), text(L"7010"), -2, -77, -77},
        PortCase{"MaxPortNotANumber", text(L"7000"), text(L"max"), -1, 7000, -77},
        PortCase{"EmptyText", text(L""), text(L"7010"), -2, -77, -77},
        PortCase{"TextLargerThanTheBuffer", text(L"7000" + std::wstring(300, L' ')), text(L"7010"), -2, -77, -77},
        PortCase{"ShortBinaryIsANumber", raw(REG_BINARY, {0x58, 0x1b}), raw(REG_BINARY, {0x62, 0x1b, 0, 0}), 0, 7000, 7010},
        PortCase{"LongBinaryIsNeither", raw(REG_BINARY, {0x58, 0x1b, 0, 0, 0, 0, 0, 0}), dword(7010), -2, -77, -77},
        PortCase{"AllBitsSetIsMinusOne", dword(0xFFFFFFFFu), dword(5), 0, -1, 5},
        PortCase{"TextTooBigForAnInt", text(L"99999999999"), text(L"-99999999999"), 0, 2147483647, -2147483647 - 1}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

TEST_F(InstallLookupTest, PortsWithoutAnInstallation) {
    // Version 4 lies below 5, so no installation is found and -3 results.
    install(HKEY_CURRENT_USER, L"Vellora 4");
    int first = -77;
    int last = -77;
    EXPECT_EQ(read_live_link_ports(first, last, 5, 20), -3);
    EXPECT_EQ(first, -77);
    EXPECT_EQ(last, -77);
}

// ---- the launch -----------------------------------------------------------

#ifdef VELLORA_LAUNCH_PROBE
TEST_F(InstallLookupTest, LaunchStartsTheProgramWithTheSharedRegistry) {
    // Built only when a launch probe program is configured. The registry is published to a file so
    // the child process sees the same installation, and the marker variable tells the probe where
    // to write what it observed.
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    setText(placed, L"BinName", VELLORA_LAUNCH_PROBE);
    setBase(HKEY_CURRENT_USER, L"VelloraVersion", L"Vellora 9");
    const std::string marker = scratch_.at("probe.txt");
    ASSERT_TRUE(standin::registry().publish(scratch_.at("shared.reg")));
    testing_support::setEnv("VELLORA_LAUNCH_PROBE_MARKER", marker);
    const size_t handlesBefore = standin::openProcessHandles();

    const bool launched = launch_renderer(7, 20);
    // Both variables are removed before the first assertion, so a failed launch leaves no
    // environment behind for later tests.
    testing_support::unsetEnv("VELLORA_LAUNCH_PROBE_MARKER");
    testing_support::unsetEnv("VELLORA_STANDIN_REGISTRY");
    ASSERT_TRUE(launched);
    // launch_renderer must close the process and thread handles it receives before returning.
    EXPECT_EQ(standin::openProcessHandles(), handlesBefore) << "both handles are closed at once";

    const auto launches = standin::processLaunches();
    ASSERT_EQ(launches.size(), 1u);
    const standin::ProcessLaunch& call = launches[0];
    // Only the application name is passed. Everything else is left null, zero or default, with the
    // STARTUPINFOW size set and all its other fields zero.
    EXPECT_EQ(call.application, widen(VELLORA_LAUNCH_PROBE));
    EXPECT_FALSE(call.commandLineGiven);
    EXPECT_FALSE(call.processAttributesGiven);
    EXPECT_FALSE(call.threadAttributesGiven);
    EXPECT_EQ(call.inheritHandles, FALSE);
    EXPECT_EQ(call.creationFlags, 0u);
    EXPECT_FALSE(call.environmentGiven);
    EXPECT_FALSE(call.currentDirectoryGiven);
    EXPECT_EQ(call.startupInfoSize, sizeof(STARTUPINFOW));
    EXPECT_TRUE(call.startupInfoOtherwiseZero);

    int exitCode = -1;
    // Waits up to 20000 ms for the probe to exit, so its marker file is complete before it is
    // read.
    ASSERT_TRUE(standin::waitForProcessExit(call.processId, 20000, &exitCode));
    EXPECT_EQ(exitCode, 0);
    char directory[4096] = {};
    // No current directory was given, so the probe must report the test's own working directory.
    // It must also see one argument, its own path, and the version value from the published
    // registry.
    ASSERT_NE(getcwd(directory, sizeof directory - 1), nullptr);
    EXPECT_EQ(testing_support::readFile(marker),
              testing_support::textModeBytes(std::string("argc=1\nargv0=") + VELLORA_LAUNCH_PROBE + "\ncwd=" +
                                             directory + "\nregistry=Vellora 9\n"));
}
#endif

TEST_F(InstallLookupTest, LaunchOfAProgramThatCannotStartFailsCleanly) {
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    // The file opens, so the installation is accepted, but it is no program.
    setText(placed, L"BinName", scratch_.file("not_a_program.txt", "text"));
    const size_t handlesBefore = standin::openProcessHandles();
    EXPECT_FALSE(launch_renderer(7, 20));
    EXPECT_EQ(standin::openProcessHandles(), handlesBefore);
    // CreateProcessW is still attempted, as the one recorded launch shows, but the process does
    // not start and no handle stays open.
    ASSERT_EQ(standin::processLaunches().size(), 1u);
    EXPECT_FALSE(standin::processLaunches()[0].started);
}

TEST_F(InstallLookupTest, LaunchWithoutAnInstallationStartsNothing) {
    // With no installation nothing is launched. Removing the program afterwards gets the
    // installation refused, so no launch is attempted then either.
    EXPECT_FALSE(launch_renderer(7, 20));
    const Installation placed = install(HKEY_CURRENT_USER, L"Vellora 9");
    std::remove(placed.binName.c_str());  // the program went missing: refused
    EXPECT_FALSE(launch_renderer(7, 20));
    EXPECT_TRUE(standin::processLaunches().empty());
}

TEST_F(InstallLookupTest, LaunchReportsAFailedProcessCreation) {
    install(HKEY_CURRENT_USER, L"Vellora 9");
    // An injected failure of process creation must give false and leave no process handle open.
    standin::failCall("CreateProcessW");
    EXPECT_FALSE(launch_renderer(7, 20));
    EXPECT_EQ(standin::openProcessHandles(), 0u);
}

// ---- path helpers ----------------------------------------------------------

TEST(JoinPath, InsertsExactlyOneBackslash) {
    const struct {
        std::wstring a, b, joined;
    } cases[] = {
        {L"C:\\Vellora", L"sceneapi.log", L"C:\\Vellora\\sceneapi.log"},
        {L"C:\\Vellora\\", L"sceneapi.log", L"C:\\Vellora\\\\sceneapi.log"},
        {L"/tmp/x", L"sceneapi.log", L"/tmp/x\\sceneapi.log"},
        {L"", L"b", L"\\b"},
        {L"a", L"", L"a\\"},
        {L".", L"noxvelloralive6_", L".\\noxvelloralive6_"},
    };
    for (const auto& c : cases) EXPECT_EQ(join_path(c.a, c.b), c.joined);
}

TEST(JoinPath, JoinedWithAFolderOpensTheFileInside) {
    ScratchDir scratch;
    scratch.file("inside.txt", "x");
    // The backslash-joined path must still name a file that file_exists finds.
    EXPECT_TRUE(file_exists(join_path(widen(scratch.path()), L"inside.txt")));
}

TEST(PathHelpers, TellFilesFoldersAndSizes) {
    ScratchDir scratch;
    const std::wstring file = widen(scratch.file("five.bin", "12345"));
    const std::wstring empty = widen(scratch.file("empty.bin"));
    const std::wstring folder = widen(scratch.folder("folder"));
    const std::wstring missing = scratch.wideAt("missing");
    // file_exists is true only for files, not folders. file_size is 0 for folders, missing files
    // and the empty path. A path that passes through a folder and back with ".." still reaches the
    // file.
    const struct {
        std::wstring path;
        bool exists;
        bool directory;
        uint64_t size;
    } cases[] = {
        {file, true, false, 5},       {empty, true, false, 0},  {folder, false, true, 0},
        {missing, false, false, 0},   {L"", false, false, 0},   {folder + L"\\..\\five.bin", true, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(standin::nativePath(c.path.c_str()));
        EXPECT_EQ(file_exists(c.path), c.exists);
        EXPECT_EQ(is_directory(c.path), c.directory);
        EXPECT_EQ(file_size(c.path), c.size);
    }
}

TEST(PathHelpers, SizesBeyondFourGigabytes) {
    ScratchDir scratch;
    const std::string path = scratch.file("sparse.bin");
    // 5ull << 30 is 5,368,709,120 bytes, more than 32 bits can hold, so the size must come back
    // whole through 64-bit offsets. resize_file extends the empty file to that size.
    const uint64_t size = 5ull << 30;
    std::error_code error;
    std::filesystem::resize_file(testing_support::fsPath(path), size, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(file_size(widen(path)), size);
}

TEST(PathHelpers, FailedCallsCountAsMissing) {
    ScratchDir scratch;
    const std::wstring file = widen(scratch.file("a.txt", "abc"));
    const std::wstring folder = widen(scratch.folder("f"));
    // Each injected failure makes the helper report a missing file or a size of 0. After the
    // failures are cleared, the same file's size is 3 again.
    standin::failCall("_wfsopen");
    EXPECT_FALSE(file_exists(file));
    standin::failCall("_wfsopen");
    EXPECT_EQ(file_size(file), 0u);
    standin::failCall("_fseeki64");
    EXPECT_EQ(file_size(file), 0u);
    standin::failCall("_ftelli64");
    EXPECT_EQ(file_size(file), 0u);
    standin::failCall("_wstat64i32");
    EXPECT_FALSE(is_directory(folder));
    standin::clearFailures();
    EXPECT_EQ(file_size(file), 3u);
}

}  // namespace
