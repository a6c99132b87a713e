// The registry stand-in: key and value calls with Windows' results, and
// the .reg files through which processes share one registry.

#include "platform/windows/win_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/windows/win_faults.h"
#include "platform/windows/win_path.h"
#include "tests/fixtures/scratch.h"

using testing_support::readFile;
using testing_support::ScratchDir;

namespace {

const std::wstring kKey = L"SOFTWARE\\Corvan\\Vellora 9";

// Malformed paths: the stand-in finds no key; Windows (Wine) skips an empty
// name and refuses a leading separator as a bad path.
#ifdef _WIN32
constexpr LSTATUS kEmptyNameStatus = ERROR_SUCCESS;
constexpr LSTATUS kLeadingSeparatorStatus = ERROR_BAD_PATHNAME;
#else
constexpr LSTATUS kEmptyNameStatus = ERROR_FILE_NOT_FOUND;
constexpr LSTATUS kLeadingSeparatorStatus = ERROR_FILE_NOT_FOUND;
#endif
// Sample and golden .reg files are read from the install folder under VELLORA_TEST_DATA_DIR; the
// trailing slash lets a bare file name be appended directly.
const std::string kDataDir = std::string(VELLORA_TEST_DATA_DIR) + "/install/";

// standin::registry() is one object shared by every test, so each test starts and ends with it
// emptied and with no injected failures pending. TearDown also fails the test if any key handle is
// still open, so each test must close what it opens; Opened does this at scope end.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::registry().clear();
        standin::clearFailures();
    }
    void TearDown() override {
        // Checked before clear() so that a leaked handle is reported against the test that leaked
        // it.
        EXPECT_EQ(standin::registry().openKeyCount(), 0u) << "a key was left open";
        standin::registry().clear();
        standin::clearFailures();
    }
};

// An open key that closes itself.
struct Opened {
    // Stays null unless the open succeeds, so the destructor closes only keys that were really
    // opened; the keys test checks that a failed open leaves the handle null.
    HKEY key = nullptr;
    LSTATUS status;
    // Always opens with KEY_READ, which is why RecordsEveryOpenWithItsAccess expects KEY_READ for
    // the keys opened through Opened. Used as a temporary, e.g. Opened(...).status, the key closes
    // at the end of the full expression.
    Opened(HKEY parent, const wchar_t* path) { status = RegOpenKeyExW(parent, path, 0, KEY_READ, &key); }
    ~Opened() {
        if (key != nullptr) RegCloseKey(key);
    }
};

// Reinterprets raw value bytes as whole wchar_t units and drops a trailing partial unit: 9 bytes
// with a 2-byte wchar_t give 4 units. Empty input gives an empty string without copying.
std::wstring wideFrom(const std::vector<BYTE>& bytes) {
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}

// Registry string data counts its terminating NUL, so the expected text carries it as a real
// character: withNul(L"abc") has size 4, which matches a value size of 4 * W.
std::wstring withNul(const std::wstring& text) { return text + L'\0'; }

// Text stored without its NUL reads back as stored here; Windows (Wine)
// adds the NUL when the buffer has room for it.
std::wstring readUnterminated(const std::wstring& text) {
#ifdef _WIN32
    return withNul(text);
#else
    return text;
#endif
}

// One query's outcome: the status, the type and size as RegQueryValueExW left them, and the whole
// buffer, including any bytes the call did not write.
struct Read {
    LSTATUS status;
    DWORD type;
    // Goes in as the buffer's capacity and comes out as the size the query answered, which is the
    // bytes needed or the bytes written.
    DWORD size;
    std::vector<BYTE> data;
};

// Opens keyPath under hive, queries one value into a bufferSize buffer prefilled with 0xCD, and
// closes the key on return. type starts at 0xEEEE so a test can tell whether the call wrote it. If
// the open fails, that status is returned with size still at bufferSize and the data untouched.
Read readValue(HKEY hive, const std::wstring& keyPath, const wchar_t* name, DWORD bufferSize = 4096) {
    Opened opened(hive, keyPath.c_str());
    Read read{opened.status, 0xEEEE, bufferSize, std::vector<BYTE>(bufferSize, 0xCD)};
    if (opened.status != ERROR_SUCCESS) return read;
    read.status = RegQueryValueExW(opened.key, name, nullptr, &read.type, read.data.data(), &read.size);
    return read;
}

// ---- keys -------------------------------------------------------------

TEST_F(RegistryTest, OpensKeysByPathWithoutRegardToCase) {
    // Setting a value creates kKey and every key above it, so the partial paths below, down to
    // SOFTWARE, open as well. A trailing separator is accepted, and an empty or null path opens
    // the hive itself.
    standin::registry().setDword(HKEY_CURRENT_USER, kKey, L"LiveLinkPort", 7000);
    const struct {
        const wchar_t* path;
        LSTATUS status;
    } cases[] = {
        {L"SOFTWARE\\Corvan\\Vellora 9", ERROR_SUCCESS},
        {L"software\\CORVAN\\vellora 9", ERROR_SUCCESS},
        {L"SOFTWARE\\Corvan\\", ERROR_SUCCESS},
        {L"SOFTWARE", ERROR_SUCCESS},
        {L"", ERROR_SUCCESS},
        {nullptr, ERROR_SUCCESS},
        {L"SOFTWARE\\Corvan\\Vellora 8", ERROR_FILE_NOT_FOUND},
        {L"SOFTWARE\\\\Corvan", kEmptyNameStatus},
        {L"\\SOFTWARE", kLeadingSeparatorStatus},
        {L"SOFTWARE\\Corvan\\Vellora 9\\Deeper", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        Opened opened(HKEY_CURRENT_USER, c.path);
        // nativePath turns the wide path into printable text for the failure message; a null path
        // is printed by name instead.
        EXPECT_EQ(opened.status, c.status) << (c.path != nullptr ? standin::nativePath(c.path) : "null");
        // A handle comes back exactly when the open succeeds, so each successful case leaves a key
        // that Opened then closes.
        EXPECT_EQ(opened.key == nullptr, c.status != ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, HivesAreSeparate) {
    // The key exists only under HKEY_LOCAL_MACHINE; the same path relative to HKEY_CURRENT_USER
    // must not be found.
    standin::registry().setDword(HKEY_LOCAL_MACHINE, kKey, L"LiveLinkPort", 7000);
    EXPECT_EQ(Opened(HKEY_CURRENT_USER, kKey.c_str()).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Opened(HKEY_LOCAL_MACHINE, kKey.c_str()).status, ERROR_SUCCESS);
}

TEST_F(RegistryTest, OpensBelowAnOpenKey) {
    standin::registry().setDword(HKEY_CURRENT_USER, kKey, L"LiveLinkPort", 7000);
    Opened base(HKEY_CURRENT_USER, L"SOFTWARE\\Corvan");
    ASSERT_EQ(base.status, ERROR_SUCCESS);
    // The path is relative to base's key rather than to a hive, so the two opens together reach
    // kKey.
    Opened below(base.key, L"Vellora 9");
    ASSERT_EQ(below.status, ERROR_SUCCESS);
    DWORD port = 0;
    DWORD size = sizeof port;
    EXPECT_EQ(RegQueryValueExW(below.key, L"LiveLinkPort", nullptr, nullptr, reinterpret_cast<LPBYTE>(&port), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(port, 7000u);
    // base and below are both still open at this point, hence 2. They close at scope end, before
    // TearDown expects zero.
    EXPECT_EQ(standin::registry().openKeyCount(), 2u);
}

TEST_F(RegistryTest, BadHandlesAndArgumentsAreRefused) {
    // Handle values that no open returned. result starts non-null so the check below shows that a
    // failed open clears it.
    HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    HKEY result = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x99));
    EXPECT_EQ(RegOpenKeyExW(key, L"SOFTWARE", 0, KEY_READ, &result), ERROR_INVALID_HANDLE);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    DWORD size = 4;
    BYTE data[4];
    EXPECT_EQ(RegQueryValueExW(key, L"x", nullptr, nullptr, data, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    // Closing a predefined hive handle succeeds and does nothing, and it is not counted among open
    // keys.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS) << "closing a hive does nothing";
}

TEST_F(RegistryTest, ClosingTwiceFails) {
    standin::registry().createKey(HKEY_CURRENT_USER, kKey);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(standin::registry().openKeyCount(), 1u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Only the first close lowers the count; a second close of the same handle value is refused
    // and the count stays at 0.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(standin::registry().openKeyCount(), 0u);
}

// Only successful opens are recorded, in call order, each with its full path starting from the
// hive's name and with the access it asked for.
TEST_F(RegistryTest, RecordsEveryOpenWithItsAccess) {
    standin::registry().createKey(HKEY_LOCAL_MACHINE, kKey);
    { Opened a(HKEY_LOCAL_MACHINE, L"software\\corvan"); }
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    { Opened missing(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Nobody"); }
    const auto opened = standin::registry().openedKeys();
    ASSERT_EQ(opened.size(), 2u);
    // The path is recorded in the stored keys' own case, not in the lower case used by the call
    // that opened it.
    EXPECT_EQ(opened[0].path, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan");
    EXPECT_EQ(opened[0].access, static_cast<REGSAM>(KEY_READ));
    EXPECT_EQ(opened[1].path, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Vellora 9");
    EXPECT_EQ(opened[1].access, static_cast<REGSAM>(KEY_QUERY_VALUE));
}

TEST_F(RegistryTest, RemovingAKeyRemovesEverythingBelowIt) {
    standin::registry().setDword(HKEY_CURRENT_USER, kKey + L"\\Sub", L"x", 1);
    standin::registry().setDword(HKEY_CURRENT_USER, L"SOFTWARE\\Corvan", L"y", 1);
    // removeKey finds the key without regard to case and removes Sub along with it; the parent
    // Corvan and its value y must remain.
    standin::registry().removeKey(HKEY_CURRENT_USER, L"software\\corvan\\vellora 9");
    EXPECT_EQ(Opened(HKEY_CURRENT_USER, (kKey + L"\\Sub").c_str()).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Opened(HKEY_CURRENT_USER, kKey.c_str()).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, L"SOFTWARE\\Corvan", L"y").status, ERROR_SUCCESS);
}

TEST_F(RegistryTest, AKeyRemovedWhileOpenAnswersAsDeleted) {
    standin::registry().setDword(HKEY_CURRENT_USER, kKey, L"x", 1);
    Opened opened(HKEY_CURRENT_USER, kKey.c_str());
    // The key is removed while Opened still holds a handle to it. That handle is still closed at
    // scope end, so TearDown's count must stay zero.
    standin::registry().removeKey(HKEY_CURRENT_USER, kKey);
    DWORD size = 4;
    BYTE data[4];
    EXPECT_EQ(RegQueryValueExW(opened.key, L"x", nullptr, nullptr, data, &size), 1018);
}

TEST_F(RegistryTest, InjectedFailures) {
    standin::registry().setDword(HKEY_CURRENT_USER, kKey, L"x", 1);
    // failCall makes only the next call to the named function fail: the open right after it
    // succeeds again.
    standin::failCall("RegOpenKeyExW");
    EXPECT_NE(Opened(HKEY_CURRENT_USER, kKey.c_str()).status, ERROR_SUCCESS);
    EXPECT_EQ(Opened(HKEY_CURRENT_USER, kKey.c_str()).status, ERROR_SUCCESS);
    standin::failCall("RegQueryValueExW");
    // readValue's own Opened closes the key even though the query failed.
    EXPECT_NE(readValue(HKEY_CURRENT_USER, kKey, L"x").status, ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    standin::failCall("RegCloseKey");
    // The injected failure answers ERROR_INVALID_HANDLE and leaves the key open, so the second
    // close succeeds and TearDown sees no leaked key.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// ---- values -----------------------------------------------------------

struct QueryCase {
    // Used both as the test's name suffix and as its printed label.
    const char* name;
    const wchar_t* valueName;
    // Bytes offered to RegQueryValueExW; the buffer is prefilled with 0xCD up to this size.
    DWORD bufferSize;
    LSTATUS status;
    DWORD type;     // 0xEEEE: not written
    DWORD size;     // as answered
    std::wstring text;  // expected data as wide text when copied
};

// Inherits RegistryTest so that each parameter gets an emptied registry and the open-key check at
// the end.
class ValueQuery : public RegistryTest, public ::testing::WithParamInterface<QueryCase> {};

// gtest calls this to print a parameter, so a failure names its case instead of dumping the
// struct's bytes.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

TEST_P(ValueQuery, AnswersLikeWindows) {
    const QueryCase& c = GetParam();
    auto& registry = standin::registry();
    // Text stores "abc" with its NUL and Open stores the same text without one. The empty name
    // sets the key's default value, which is read through both an empty name and a null name.
    registry.setString(HKEY_CURRENT_USER, kKey, L"Text", L"abc");
    registry.setUnterminatedString(HKEY_CURRENT_USER, kKey, L"Open", L"abc");
    registry.setDword(HKEY_CURRENT_USER, kKey, L"Number", 0x01020304);
    registry.setString(HKEY_CURRENT_USER, kKey, L"", L"default");
    const Read read = readValue(HKEY_CURRENT_USER, kKey, c.valueName, c.bufferSize);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.type, c.type);
    EXPECT_EQ(read.size, c.size);
    // Data is compared only on success. On failure no byte may change, which the loop below
    // checks.
    if (c.status == ERROR_SUCCESS) {
        EXPECT_EQ(wideFrom(std::vector<BYTE>(read.data.begin(), read.data.begin() + read.size)), c.text);
    }
    // Nothing is written past the data, nor anything at all on failure.
    const size_t written = c.status == ERROR_SUCCESS ? read.size : 0;
    // Bytes from written onward must still hold the 0xCD fill. After ERROR_MORE_DATA that means
    // the whole buffer; after success, everything past size.
    for (size_t i = written; i < read.data.size(); ++i) ASSERT_EQ(read.data[i], 0xCD) << "byte " << i;
}

// Sizes are counted in wchar_t units times W, because wchar_t is 2 bytes on Windows and 4 bytes
// with common Linux compilers.
const DWORD W = sizeof(wchar_t);

// In TextOneByteShort with W = 2, the buffer is 7 bytes and 8 are needed, so the call answers
// ERROR_MORE_DATA, writes nothing and sets size to 8. Missing leaves size at the 64 given and type
// unwritten. The lambda names each case from its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueQuery,
    ::testing::Values(
        QueryCase{"TextWithItsNul", L"Text", 64, ERROR_SUCCESS, REG_SZ, 4 * W, withNul(L"abc")},
        QueryCase{"TextExactFit", L"Text", 4 * W, ERROR_SUCCESS, REG_SZ, 4 * W, withNul(L"abc")},
        QueryCase{"TextOneByteShort", L"Text", 4 * W - 1, ERROR_MORE_DATA, REG_SZ, 4 * W, L""},
        QueryCase{"TextWithoutNul", L"Open", 64, ERROR_SUCCESS, REG_SZ,
                  static_cast<DWORD>(readUnterminated(L"abc").size()) * W, readUnterminated(L"abc")},
        QueryCase{"NamesWithoutCase", L"TEXT", 64, ERROR_SUCCESS, REG_SZ, 4 * W, withNul(L"abc")},
        QueryCase{"DwordInFourBytes", L"Number", 4, ERROR_SUCCESS, REG_DWORD, 4, wideFrom({4, 3, 2, 1})},
        QueryCase{"DwordInTwoBytes", L"Number", 2, ERROR_MORE_DATA, REG_DWORD, 4, L""},
        QueryCase{"DefaultByEmptyName", L"", 64, ERROR_SUCCESS, REG_SZ, 8 * W, withNul(L"default")},
        QueryCase{"DefaultByNullName", nullptr, 64, ERROR_SUCCESS, REG_SZ, 8 * W, withNul(L"default")},
        QueryCase{"Missing", L"Nothing", 64, ERROR_FILE_NOT_FOUND, 0xEEEE, 64, L""}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, DwordDataIsLittleEndian) {
    standin::registry().setDword(HKEY_CURRENT_USER, kKey, L"Number", 0x01020304);
    // 0x01020304 must come back as the bytes 04 03 02 01, lowest byte first, whatever the host's
    // byte order.
    const Read read = readValue(HKEY_CURRENT_USER, kKey, L"Number", 4);
    ASSERT_EQ(read.status, ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(read.data.begin(), read.data.begin() + 4), (std::vector<BYTE>{4, 3, 2, 1}));
}

TEST_F(RegistryTest, SizeAndTypeWithoutABuffer) {
    standin::registry().setString(HKEY_CURRENT_USER, kKey, L"Text", L"abc");
    Opened opened(HKEY_CURRENT_USER, kKey.c_str());
    DWORD type = 0;
    DWORD size = 0;
    // A null data pointer asks for the type and size alone: "abc" plus its NUL gives 4 * W.
    EXPECT_EQ(RegQueryValueExW(opened.key, L"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 4 * W);
    EXPECT_EQ(RegQueryValueExW(opened.key, L"Text", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    BYTE data[64];
    // Data without a size pointer is refused, because the call would have no capacity to check the
    // copy against. A non-null reserved pointer is refused below as well.
    EXPECT_EQ(RegQueryValueExW(opened.key, L"Text", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    size = sizeof data;
    EXPECT_EQ(RegQueryValueExW(opened.key, L"Text", &reserved, nullptr, data, &size), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, SettingAValueAgainReplacesItAndKeepsItsName) {
    standin::registry().setString(HKEY_CURRENT_USER, kKey, L"Port", L"7000");
    // A name that differs only in case replaces both the type and the data but keeps the first
    // spelling, Port. toRegText writes 7001 as the eight hex digits 00001b59.
    standin::registry().setDword(HKEY_CURRENT_USER, kKey, L"PORT", 7001);
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, L"port").type, static_cast<DWORD>(REG_DWORD));
    EXPECT_NE(standin::registry().toRegText().find("\"Port\"=dword:00001b59"), std::string::npos);
    // removeValue also matches the name without regard to case.
    standin::registry().removeValue(HKEY_CURRENT_USER, kKey, L"port");
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, L"Port").status, ERROR_FILE_NOT_FOUND);
}

// ---- .reg files ------------------------------------------------------------

// The first differing line, for a readable failure.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    // Walks both strings together, tracking the current line's number and where it starts. At the
    // first differing character it returns that line from each string; if no newline follows, find
    // gives npos and substr takes the rest of the string.
    size_t line = 1;
    size_t start = 0;
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i] != actual[i]) {
            const size_t endE = expected.find('\n', i);
            const size_t endA = actual.find('\n', i);
            return "line " + std::to_string(line) + "\n  expected: " + expected.substr(start, endE - start) +
                   "\n  actual:   " + actual.substr(start, endA - start);
        }
        if (expected[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    // When one string is a prefix of the other, only the line where the shorter one ends is
    // reported; equal strings give empty text.
    return expected.size() == actual.size() ? "" : "lengths differ at line " + std::to_string(line);
}

void expectGolden(const std::string& actual, const std::string& goldenName) {
    const std::string golden = readFile(kDataDir + goldenName);
    // Compared with EXPECT_TRUE so that a failure prints only the first differing line instead of
    // both whole files.
    EXPECT_TRUE(actual == golden) << goldenName << ": " << firstDifference(golden, actual);
}

TEST_F(RegistryTest, LoadsAVersion5FileAndWritesItBackInStandardForm) {
    std::string error;
    ASSERT_TRUE(standin::registry().loadRegFile(kDataDir + "sample_v5.reg", &error)) << error;
    // Writing what was loaded must reproduce the golden file exactly, which fixes the standard
    // form byte for byte.
    expectGolden(standin::registry().toRegText(), "sample_v5.expected.reg");
}

TEST_F(RegistryTest, StandardFormReadsBackUnchanged) {
    const std::string golden = readFile(kDataDir + "sample_v5.expected.reg");
    std::string error;
    ASSERT_TRUE(standin::registry().loadRegText(golden, &error)) << error;
    // The standard form is stable: loading it and writing it again gives the same text.
    EXPECT_EQ(standin::registry().toRegText(), golden);
}

TEST_F(RegistryTest, LoadedValuesReadAsWritten) {
    ASSERT_TRUE(standin::registry().loadRegFile(kDataDir + "sample_v5.reg"));
    const std::wstring corvan = L"SOFTWARE\\Corvan";
    const struct {
        HKEY hive;
        std::wstring key;
        const wchar_t* name;
        DWORD type;
        std::wstring text;  // data as wide text
    } cases[] = {
        {HKEY_CURRENT_USER, corvan, L"VelloraActivePath", REG_SZ, withNul(L"C:\\Program Files\\Corvan\\Vellora 9\\")},
        {HKEY_CURRENT_USER, corvan, L"Quoted", REG_SZ, withNul(L"say \"hi\" to C:\\")},
        {HKEY_CURRENT_USER, kKey, L"", REG_SZ, withNul(L"default text")},
        {HKEY_CURRENT_USER, kKey, L"Unterminated", REG_SZ, readUnterminated(L"70")},
        {HKEY_CURRENT_USER, kKey, L"Expandable", REG_EXPAND_SZ, withNul(L"%TEMP%")},
        {HKEY_CURRENT_USER, kKey, L"Unicode", REG_SZ, withNul(L"Vellora \u00e9\u4e2d\U0001F600")},
        {HKEY_LOCAL_MACHINE, corvan + L"\\Vellora 8", L"BinName", REG_SZ, withNul(L"/opt/corvan/vellora8/bin/vellora")},
    };
    for (const auto& c : cases) {
        const Read read = readValue(c.hive, c.key, c.name);
        // ASSERT stops the test here, so the data comparison below never reads a buffer from a
        // failed query.
        ASSERT_EQ(read.status, ERROR_SUCCESS) << standin::nativePath(c.name);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(wideFrom(std::vector<BYTE>(read.data.begin(), read.data.begin() + read.size)), c.text)
            << standin::nativePath(c.name);
    }
    const Read blob = readValue(HKEY_CURRENT_USER, kKey, L"Blob");
    EXPECT_EQ(blob.type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(blob.size, 33u);
    // Each of the 33 bytes must equal its own index.
    for (DWORD i = 0; i < 33; ++i) EXPECT_EQ(blob.data[i], i);
    const Read shortNumber = readValue(HKEY_CURRENT_USER, kKey, L"Short");
    EXPECT_EQ(shortNumber.type, static_cast<DWORD>(REG_DWORD));
    // A REG_DWORD value can hold other than four bytes; the size is what the file gave, here 2.
    EXPECT_EQ(shortNumber.size, 2u);
    // Gone and Old must not exist after loading, while Empty must open.
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, L"Gone").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Opened(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvan\\Old").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Opened(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvan\\Empty").status, ERROR_SUCCESS);
}

TEST_F(RegistryTest, LoadsUtf16FilesWithTheirByteOrderMark) {
    // Re-encodes the sample as UTF-16 little-endian behind an FF FE byte order mark; it must give
    // the same standard form as loading the file directly.
    const std::wstring text = testing_support::widen(readFile(kDataDir + "sample_v5.reg"));
    std::string utf16 = "\xFF\xFE";
    for (wchar_t unit16or32 : text) {
        const uint32_t c = static_cast<uint32_t>(unit16or32);  // a 16-bit wchar_t holds surrogates already
        // Appends one 16-bit unit with its low byte first.
        auto unit = [&utf16](unsigned u) {
            utf16 += static_cast<char>(u & 0xFF);
            utf16 += static_cast<char>(u >> 8);
        };
        // Code points above 0xFFFF occur only with a 4-byte wchar_t and become a surrogate pair:
        // U+1F600 gives 0xD83D, then 0xDE00.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    std::string error;
    ASSERT_TRUE(standin::registry().loadRegText(utf16, &error)) << error;
    expectGolden(standin::registry().toRegText(), "sample_v5.expected.reg");
}

TEST_F(RegistryTest, LoadsRegedit4FilesInTheAnsiCodePage) {
    std::string error;
    // Files with the REGEDIT4 header are decoded in the ANSI code page, so the é in them must come
    // back as U+00E9.
    ASSERT_TRUE(standin::registry().loadRegFile(kDataDir + "regedit4.reg", &error)) << error;
    const std::wstring key = L"SOFTWARE\\Corvan\\Vellora 7";
    const Read folder = readValue(HKEY_CURRENT_USER, key, L"ResourceFolder");
    EXPECT_EQ(wideFrom(std::vector<BYTE>(folder.data.begin(), folder.data.begin() + folder.size)),
              withNul(L"C:\\Ressources\\R\u00e9glages"));
    const Read path = readValue(HKEY_CURRENT_USER, key, L"Path");
    EXPECT_EQ(path.type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(wideFrom(std::vector<BYTE>(path.data.begin(), path.data.begin() + path.size)),
              withNul(L"C:\\\u00e9"));
}

// Data a quoted string cannot carry is written as hex(1): text without its NUL, text with CR LF,
// and text with an inner NUL. A dword of the wrong length is written as hex(4), and a qword as
// hex(b). Each byte is two lower-case digits.
TEST_F(RegistryTest, TextThatAQuotedStringCannotCarryIsWrittenAsHex) {
    auto& registry = standin::registry();
    registry.setUnterminatedString(HKEY_CURRENT_USER, kKey, L"Open", L"ab");
    registry.setString(HKEY_CURRENT_USER, kKey, L"Lines", L"a\r\nb");
    registry.setString(HKEY_CURRENT_USER, kKey, L"Inner", std::wstring(L"a\0b", 3));
    registry.setRaw(HKEY_CURRENT_USER, kKey, L"Long", REG_DWORD, {1, 2, 3, 4, 5});
    registry.setRaw(HKEY_CURRENT_USER, kKey, L"Q", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0});
    const std::string text = registry.toRegText();
    EXPECT_NE(text.find("\"Open\"=hex(1):61,00,62,00\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Inner\"=hex(1):61,00,00,00,62,00,00,00\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Long\"=hex(4):01,02,03,04,05\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"), std::string::npos) << text;
    // Reading the hex forms back and writing them again must give the same text, so each value's
    // type and exact bytes survive the round trip.
    ASSERT_TRUE(registry.loadRegText(text));
    EXPECT_EQ(registry.toRegText(), text);
}

struct BadFileCase {
    const char* name;
    const char* text;
    const char* error;
};

class BadRegFile : public RegistryTest, public ::testing::WithParamInterface<BadFileCase> {};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// A refused file must leave no trace: loading is all or nothing, and the error text names the
// physical line where parsing stopped.
TEST_P(BadRegFile, IsRefusedWithItsLineAndLeavesTheRegistryAsItWas) {
    standin::registry().setDword(HKEY_CURRENT_USER, kKey, L"Kept", 1);
    const std::string before = standin::registry().toRegText();
    std::string error;
    EXPECT_FALSE(standin::registry().loadRegText(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(standin::registry().toRegText(), before);
}

#define HEADER "Windows Registry Editor Version 5.00\r\n\r\n"
#define SECTION "[HKEY_CURRENT_USER\\SOFTWARE\\Corvan]\r\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRegFile,
    ::testing::Values(
        BadFileCase{"Empty", "", "line 1: empty file, no registry header"},
        BadFileCase{"NoHeader", SECTION "\"a\"=\"b\"\r\n", "line 1: not a registry file (missing header)"},
        BadFileCase{"ValueBeforeAnySection", HEADER "\"a\"=\"b\"\r\n", "line 3: value outside a section"},
        BadFileCase{"UnterminatedName", HEADER SECTION "\"a=\"b\"\r\n", "line 4: missing '='"},
        BadFileCase{"UnterminatedText", HEADER SECTION "\"a\"=\"b\r\n", "line 4: unterminated string"},
        BadFileCase{"TextAfterTheQuote", HEADER SECTION "\"a\"=\"b\" c\r\n", "line 4: text after the closing quote"},
        BadFileCase{"UnquotedName", HEADER SECTION "a=\"b\"\r\n", "line 4: value name must be quoted or @"},
        BadFileCase{"DwordTooLong", HEADER SECTION "\"a\"=dword:123456789\r\n", "line 4: bad dword"},
        BadFileCase{"DwordNotHex", HEADER SECTION "\"a\"=dword:xyz\r\n", "line 4: bad dword"},
        BadFileCase{"DwordEmpty", HEADER SECTION "\"a\"=dword:\r\n", "line 4: bad dword"},
        BadFileCase{"HexByteTooLong", HEADER SECTION "\"a\"=hex:01,234\r\n", "line 4: bad hex byte"},
        BadFileCase{"HexByteNotHex", HEADER SECTION "\"a\"=hex:0g\r\n", "line 4: bad hex byte"},
        BadFileCase{"HexTypeUnclosed", HEADER SECTION "\"a\"=hex(2:00\r\n", "line 4: bad hex type"},
        BadFileCase{"HexWithoutColon", HEADER SECTION "\"a\"=hex 00\r\n", "line 4: missing ':' after hex"},
        BadFileCase{"UnknownData", HEADER SECTION "\"a\"=qword:1\r\n", "line 4: unknown value data"},
        BadFileCase{"SectionUnclosed", HEADER "[HKEY_CURRENT_USER\\SOFTWARE\r\n", "line 3: section without ']'"},
        BadFileCase{"UnknownHive", HEADER "[SOFTWARE\\Corvan]\r\n", "line 3: unknown hive"},
        BadFileCase{"EmptyKeyName", HEADER "[HKEY_CURRENT_USER\\SOFTWARE\\\\Corvan]\r\n", "line 3: malformed key path"},
        BadFileCase{"ErrorAfterAContinuation", HEADER SECTION "\"a\"=hex:01,\\\r\n  02\r\n\"b\"=x\r\n", "line 6: unknown value data"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// ---- sharing through the environment -------------------------------------------

TEST_F(RegistryTest, PublishWritesTheFileAndPointsTheVariableAtIt) {
    ScratchDir scratch;
    standin::registry().setString(HKEY_CURRENT_USER, kKey, L"BinName", L"/opt/vellora");
    const std::string path = scratch.at("shared.reg");
    // publish writes the registry's text to path and points VELLORA_STANDIN_REGISTRY at that path.
    ASSERT_TRUE(standin::registry().publish(path));
    ASSERT_NE(std::getenv("VELLORA_STANDIN_REGISTRY"), nullptr);
    EXPECT_EQ(std::string(std::getenv("VELLORA_STANDIN_REGISTRY")), path);
    EXPECT_EQ(readFile(path), standin::registry().toRegText());

    standin::registry().clear();
    // Reloading reads the published file back into the cleared registry.
    EXPECT_TRUE(standin::registry().reloadFromEnvironment());
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, L"BinName").status, ERROR_SUCCESS);

    testing_support::unsetEnv("VELLORA_STANDIN_REGISTRY");
    // With the variable unset, reloading still succeeds but leaves the registry empty, dropping
    // what the previous reload had loaded.
    EXPECT_TRUE(standin::registry().reloadFromEnvironment());
    EXPECT_EQ(Opened(HKEY_CURRENT_USER, kKey.c_str()).status, ERROR_FILE_NOT_FOUND) << "no file: empty";
}

TEST_F(RegistryTest, AMissingSharedFileIsReported) {
    testing_support::setEnv("VELLORA_STANDIN_REGISTRY", "/nonexistent/shared.reg");
    std::string error;
    // An unreadable file makes the reload fail, and the error message names the path.
    EXPECT_FALSE(standin::registry().reloadFromEnvironment(&error));
    testing_support::unsetEnv("VELLORA_STANDIN_REGISTRY");
    EXPECT_EQ(error, "cannot read /nonexistent/shared.reg");
    // Saving also fails when the target folder does not exist.
    EXPECT_FALSE(standin::registry().saveRegFile("/nonexistent/out.reg"));
}

// A process that starts with the variable set sees the file's registry at
// its first registry call.
TEST(RegistrySharing, LoadsTheSharedFileAtFirstUse) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The check runs in a new process that repeats this body: it finds the
    // file's name in the environment this process leaves it.
    const char* inherited = std::getenv("VELLORA_FIRST_USE_REG");
    // The death test's child runs this body again from the start in threadsafe style. The parent
    // makes a fresh name from TempDir and its process id; the child takes that same name from the
    // environment it inherited.
    const std::string path = inherited != nullptr
                                 ? std::string(inherited)
                                 : ::testing::TempDir() + "vellora_first_use_" + std::to_string(::getpid()) + ".reg";
    // Set before EXPECT_EXIT so the child process inherits it.
    testing_support::setEnv("VELLORA_FIRST_USE_REG", path);
    // Parent and child both write the same content to the same file, so the child's write changes
    // nothing.
    testing_support::writeFile(path, HEADER SECTION "\"VelloraVersion\"=\"Vellora 9\"\r\n");
    testing_support::setEnv("VELLORA_STANDIN_REGISTRY", path);
#ifdef _WIN32
    // Windows programs share the real registry instead: what this process
    // sets up there, the new one finds without loading anything.
    if (inherited == nullptr) {
        ASSERT_TRUE(standin::registry().loadRegFile(path));
    }
#endif
    // The child exits with 0 only if its first registry call finds the key. Off Windows, that
    // happens only if the registry was loaded from the file the variable names.
    EXPECT_EXIT(
        {
            HKEY key = nullptr;
            const bool found =
                RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Corvan", 0, KEY_READ, &key) == ERROR_SUCCESS;
            std::exit(found ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    testing_support::unsetEnv("VELLORA_STANDIN_REGISTRY");
    testing_support::unsetEnv("VELLORA_FIRST_USE_REG");
    // Removed only after the child has finished; the name carries the parent's process id.
    std::remove(path.c_str());
#ifdef _WIN32
    // On Windows, this clears the keys that loadRegFile wrote for the child to find.
    standin::registry().clear();
#endif
}

// Files no registry editor writes, but a file may hold: a chain of nested
// keys far deeper than any recursion could follow, a long hex value
// continued over many lines, and very many sibling keys. Each is read,
// written and read again to the same text, and freed, without recursion
// and in time growing with its size.
TEST_F(RegistryTest, DeepLongAndWideFilesReadWriteAndReadAgainTheSame) {
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
    std::string deep = header + "[HKEY_CURRENT_USER";
    // Builds one section line with 200000 nested keys, each named k.
    for (int i = 0; i < 200000; ++i) deep += "\\k";
    deep += "]\r\n\"leaf\"=dword:00000001\r\n";

    std::string longHex = header + "[HKEY_CURRENT_USER\\S]\r\n\"v\"=hex:";
    // (2 << 20) / 26 gives 80659 continued lines, and each adds eight bytes to the value.
    const int lines = (2 << 20) / 26;  // 2 MiB of text
    for (int i = 0; i < lines; ++i) longHex += "00,01,02,03,04,05,06,07,\\\r\n  ";
    longHex += "ff\r\n";

    std::string wide = header;
    // Builds 50000 sibling sections, k0 to k49999, under S, each with one dword value.
    for (int i = 0; i < 50000; ++i) wide += "[HKEY_CURRENT_USER\\S\\k" + std::to_string(i) + "]\r\n\"v\"=dword:00000001\r\n";

    // For each text: load it, write it, load the written text, and write again; both writes must
    // match. The registry is cleared between texts.
    for (const std::string* text : {&deep, &longHex, &wide}) {
        std::string error;
        ASSERT_TRUE(standin::registry().loadRegText(*text, &error)) << error;
        const std::string written = standin::registry().toRegText();
        ASSERT_TRUE(standin::registry().loadRegText(written, &error)) << error;
        EXPECT_EQ(standin::registry().toRegText(), written);
        standin::registry().clear();
    }

    ASSERT_TRUE(standin::registry().loadRegText(longHex));
    Opened key(HKEY_CURRENT_USER, L"S");
    DWORD size = 0;
    // A null data pointer asks only for the size: 80659 lines times 8 bytes, plus the final ff,
    // gives 645273.
    ASSERT_EQ(RegQueryValueExW(key.key, L"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, static_cast<DWORD>(lines) * 8 + 1);

    ASSERT_TRUE(standin::registry().loadRegText(wide));
    // The path differs in case from S\k49999, yet the last sibling must still be found.
    Opened last(HKEY_CURRENT_USER, L"s\\K49999");
    EXPECT_EQ(last.status, ERROR_SUCCESS) << "found by its name in any case";
}

}  // namespace
