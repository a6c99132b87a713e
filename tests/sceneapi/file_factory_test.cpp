#include "file_factory_fixture.h"
#include "scene_test_support.h"

#include "LightFactory.h"
#include "noxSceneapi_oo.h"
#include "platform/windows/win_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/wait.h>
#endif

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using scene_test::readFile;
using scene_test::TempDir;

const std::string kHeader =
    "//---corvan:dal:7---\n//---import:dal:1---\n//---id:1---\n// This is a Vellora scene file\n\n";

using scene_test::headerBannerVersion;
using scene_test::writeEmptyScene;

bool exists(const std::string& path) { return testing_support::pathExists(path); }

// Identity of what a descriptor refers to, to see that it was not redirected.
#ifdef _WIN32
// Windows files have no inode numbers: the volume and file index name the
// file, or the handle itself where the file has no index (a pipe).
std::pair<uint64_t, uint64_t> identity(int fd) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) return {0, reinterpret_cast<uintptr_t>(handle)};
    return {info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}
#else
std::pair<dev_t, ino_t> identity(int fd) {
    struct stat info = {};
    fstat(fd, &info);
    return {info.st_dev, info.st_ino};
}
#endif

using FileFactory = scene_test::FileFactoryTest;

TEST_F(FileFactory, CreateReturnsTheSameWriterAndEveryAttachWritesTheHeader) {
    const std::string path = dir_.file("header.vlb");
    {
        nox::LightFileFactory factory(path);
        noxScene_api* api = factory.create();
        ASSERT_NE(api, nullptr);
        EXPECT_EQ(factory.create(), api);
        factory.on_attach(nullptr);
        factory.on_attach(nullptr);
    }
    EXPECT_EQ(readFile(path), kHeader + kHeader);
}

TEST_F(FileFactory, FactoryAloneWritesNothingButLeavesTheFile) {
    const std::string path = dir_.file("empty.vlb");
    { nox::LightFileFactory factory(path); }
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(readFile(path), "");
}

TEST_F(FileFactory, ExistingFileIsEmptiedAndRewritten) {
    const std::string path = dir_.file("old.vlb");
    std::ofstream(path) << std::string(10000, 'z');
    writeEmptyScene(path);
    EXPECT_EQ(readFile(path), headerBannerVersion());
}

// A scene file carries its float and integer arrays as binary runs: a kind
// word ("\x01\x02\x03" and the kind letter), a count word, the raw data.
TEST_F(FileFactory, ArraysLeaveAsBinaryRuns) {
    namespace vt = noxScene_value_type;
    const float vertices[6] = {0.5f, -1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const int32_t triangles[3] = {0, 1, 1};
    const std::string path = dir_.file("binary.vlb");
    {
        nox::LightFileFactory factory(path);
        noxScene_api* api = factory.create();
        ASSERT_NE(api, nullptr);
        const noxScene_array vertex_array{vertices, 2};
        api->set_parameter("vertices", vt::ARRAY | vt::FLOAT3, &vertex_array);
        const noxScene_array triangle_array{triangles, 3};
        api->set_parameter("triangles", vt::ARRAY | vt::INT, &triangle_array);
        api->begin_array("frames");
        api->add_array_element(vt::FLOAT, &vertices[0]);
        api->end_array();
    }
    auto run = [](char kind, uint32_t count, const void* data, size_t bytes) {
        std::string out("\x01\x02\x03");
        out.push_back(kind);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(count >> shift));
        return out + std::string(static_cast<const char*>(data), bytes);
    };
    const std::string expected = "\"vertices\" [ " + run('c', 6, vertices, sizeof vertices) + "] ,\n" +
                                 "\"triangles\" [ " + run('i', 3, triangles, sizeof triangles) + "] ,\n" +
                                 "\"frames\" [\n" + run('f', 1, vertices, 4) + " ],\n";
    EXPECT_EQ(expected, readFile(path));
}

// Names are UTF-8 and Windows paths: backslashes separate folders, and any
// other byte, quotes included, is part of the name.
TEST_F(FileFactory, NamesOpenTheFileOfThatName) {
    ASSERT_TRUE(testing_support::makeFolder(dir_.file("sub")));
    const scene_test::NameCase cases[] = {
        {"scene.vlb", "scene.vlb"},
        {"--", "--"},
        {"-x", "-x"},
        {"sub\\scene.vlb", "sub/scene.vlb"},
#ifndef _WIN32
        {"say \"hi\" 'there'.vlb", "say \"hi\" 'there'.vlb"},  // Windows refuses '"' in names
#endif
        {"it's 'there'.vlb", "it's 'there'.vlb"},
        {"gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD.vlb", "gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD.vlb"},
        // The same letters in Windows-1252 are no UTF-8: each bad byte
        // becomes U+FFFD, so they name another file.
        {"gr\xFC\xDF" "e.vlb", "gr\xEF\xBF\xBD\xEF\xBF\xBD" "e.vlb"},
        {std::string(200, 'n') + ".vlb", std::string(200, 'n') + ".vlb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(scene_test::printable(c.name));
        writeEmptyScene(dir_.path() + "/" + c.name);
        ASSERT_TRUE(exists(dir_.file(c.expected)));
        EXPECT_EQ(readFile(dir_.file(c.expected)), headerBannerVersion());
    }
    // Nor were the Windows-1252 bytes read as the letters they stand for.
    EXPECT_FALSE(exists(dir_.file("gr\xC3\xBC\xC3\x9F" "e.vlb")));
#ifndef _WIN32
    EXPECT_FALSE(exists(dir_.file("gr\xFC\xDF" "e.vlb")));  // Windows names cannot hold the bytes
#endif
}

// Every way of not getting a file: "opening file" with the reason on
// standard error, and the name quoted in the exception.
// The C runtime's reason for a name too long: Windows has none of its own.
#ifdef _WIN32
const char* const kNameTooLong = "No such file or directory";
#else
const char* const kNameTooLong = "File name too long";
#endif

TEST_F(FileFactory, UnopenableNamesThrowWithTheQuotedName) {
    const scene_test::NameCase cases[] = {
        {dir_.file("missing/scene.vlb"), "No such file or directory"},
        {dir_.path() + "\\missing\\scene.vlb", "No such file or directory"},
        {dir_.file(std::string(300, 'n')), kNameTooLong},
        {dir_.file(std::string(2 * 1024 * 1024, 'n')), kNameTooLong},
        {dir_.path(), testing_support::kFolderOpenReason},
#ifdef _WIN32
        {dir_.file("say \"hi\".vlb"), "Invalid argument"},
#endif
        {"", "No such file or directory"},
        {dir_.file(std::string("a\0b", 3)), "Invalid argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(scene_test::printable(c.name.substr(0, 200)));
        ::testing::internal::CaptureStderr();
        std::string message;
        try {
            nox::LightFileFactory factory(c.name);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "opening file: " + c.expected + "\n");
        // The message is cut at a NUL byte like any C string.
        const std::string quoted = "could not open file: \"" + c.name + "\"";
        EXPECT_EQ(message, quoted.substr(0, quoted.find('\0')));
    }
    EXPECT_FALSE(exists(dir_.file("a")));
}

TEST_F(FileFactory, InjectedOpenFailureIsReportedAsSuch) {
    standin::failCall("_wfopen");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(nox::LightFileFactory factory(dir_.file("scene.vlb")), std::runtime_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "opening file: Permission denied\n");
    EXPECT_FALSE(exists(dir_.file("scene.vlb")));
}

// A full device takes the open but fails the writes, at a flush on the way
// or at the final one.
TEST_F(FileFactory, FailedCloseThrowsFromReleaseOnly) {
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const struct {
        bool flushEarlier;
        std::string reason;
    } cases[] = {
        {false, "No space left on device"},
        {true, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Capturing flushes every stream: it starts before the factory.
        ::testing::internal::CaptureStderr();
        nox::LightFileFactory factory("/dev/full");
        nox::noxSceneapi_oo wrapper(&factory);
        if (c.flushEarlier) std::fflush(nullptr);
        try {
            factory.release();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "could not close file");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "closing file: " + c.reason + "\n");
        EXPECT_EQ(factory.create(), nullptr);
        factory.on_attach(nullptr);
        EXPECT_NO_THROW(factory.release());  // nothing left to close
    }
}

TEST_F(FileFactory, FailedCloseInTheDestructorIsOnlyReported) {
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW({
        nox::LightFileFactory factory("/dev/full");
        nox::noxSceneapi_oo wrapper(&factory);
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "closing file: No space left on device\n");
}

TEST_F(FileFactory, ReleaseEndsTheFileOnce) {
    const std::string path = dir_.file("scene.vlb");
    nox::LightFileFactory factory(path);
    { nox::noxSceneapi_oo wrapper(&factory); }
    const int before = scene_test::openDescriptorCount();
    factory.release();
    EXPECT_EQ(scene_test::openDescriptorCount(), before - 1);
    EXPECT_EQ(readFile(path), headerBannerVersion());
    EXPECT_NO_THROW(factory.release());
}

// ----------------------------------------------------------- standard output

// Runs `body` in a child whose standard output and error go to files; gives
// back the child's exit code and what reached each file.
struct ChildResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

#ifdef _WIN32
// Windows cannot fork: the body runs in this process with descriptors 1
// and 2 pointed at the files, and both are put back afterwards.
ChildResult runInChild(const TempDir& dir, void (*body)()) {
    const std::string outPath = dir.file("child.out");
    const std::string errPath = dir.file("child.err");
    std::fflush(nullptr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    ChildResult result;
    // A new program's standard error is unbuffered; Wine's C runtime buffers
    // this one once it names a file.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (savedOut >= 0 && savedErr >= 0 && out >= 0 && err >= 0 && dup2(out, 1) == 0 && dup2(err, 2) == 0) {
        result.exit_code = 0;
        try {
            body();
        } catch (...) {
            result.exit_code = 91;
        }
        std::fflush(nullptr);
    }
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    for (int fd : {savedOut, savedErr, out, err}) {
        if (fd >= 0) close(fd);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}
#else
ChildResult runInChild(const TempDir& dir, void (*body)()) {
    const std::string outPath = dir.file("child.out");
    const std::string errPath = dir.file("child.err");
    std::fflush(nullptr);  // the child must not repeat what the parent buffered
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) != 1 || dup2(err, 2) != 2) _exit(90);
        close(out);
        close(err);
        int code = 0;
        try {
            body();
        } catch (...) {
            code = 91;
        }
        std::fflush(nullptr);
        _exit(code);
    }
    ChildResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}
#endif

TEST_F(FileFactory, DashSendsTheSceneToStandardOutputAndLaterPrintsToStandardError) {
    const ChildResult child = runInChild(dir_, [] {
        std::printf("before;");  // still buffered when the factory takes over
        nox::LightFileFactory factory("-");
        { nox::noxSceneapi_oo wrapper(&factory); }
        std::printf("after;");
        std::fflush(stdout);
        std::cout << "cout;" << std::flush;
        std::fputs("err;", stderr);
        factory.release();
        std::printf("released;");
    });
    ASSERT_EQ(child.exit_code, 0) << child.err;
    // Even text buffered before the takeover stays out of the scene.
    scene_test::expectGolden(child.out, "wrapper_header.vlb");
    EXPECT_EQ(child.err, "before;after;cout;err;released;");
}

TEST_F(FileFactory, DashWithoutAStreamLeavesStandardOutputAlone) {
    for (const char* failing : {"_dup", "_fdopen", "_dup2"}) {
        SCOPED_TRACE(failing);
        const auto stdoutBefore = identity(1);
        const int descriptorsBefore = scene_test::openDescriptorCount();
        standin::failCall(failing);
        ::testing::internal::CaptureStderr();
        std::string message;
        try {
            nox::LightFileFactory factory("-");
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(message, "could not open file: \"-\"");
        EXPECT_EQ(err.rfind("opening file: ", 0), 0u) << err;
        EXPECT_EQ(identity(1), stdoutBefore);
        EXPECT_EQ(scene_test::openDescriptorCount(), descriptorsBefore);
    }
}

}  // namespace
