// How a renderer takes its settings: options, then environment, then the
// registry installation it was started from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/renderer/renderer_options.h"
#include "platform/windows/win_services.h"
#include "tests/fixtures/scratch.h"
#include "tests/livelink/test_processes.h"

namespace {

using renderer::RendererOptions;

// Runs parseOptions and readInstallation against a known environment and an empty
// standin::registry().
class RendererOptionsTest : public ::testing::Test {
protected:
    // Removes the variables that parseOptions reads, so the caller's environment cannot leak in.
    // It fixes VELLORA_LIVELINK_DIR, which ExplicitOptions then expects as announce_dir.
    void SetUp() override {
        for (const char* name : {"VELLORA_RENDERER_VERSION", "VELLORA_RENDERER_IDLE_MS", "VELLORA_RENDERER_SCENE_DIR",
                                 "VELLORA_STANDIN_REGISTRY"}) {
            testing_support::unsetEnv(name);
        }
        testing_support::setEnv("VELLORA_LIVELINK_DIR", "/tmp/announce-here");
        standin::registry().clear();
    }
    // VELLORA_RENDERER_IDLE_MS is not unset here; the next SetUp clears it before any other test
    // reads it.
    void TearDown() override {
        testing_support::unsetEnv("VELLORA_LIVELINK_DIR");
        testing_support::unsetEnv("VELLORA_RENDERER_VERSION");
        standin::registry().clear();
    }

    // The test program plays the renderer: its own path is the BinName of
    // the installation key of `major`, which is returned.
    static std::wstring installThisProgram(int major) {
        const std::string path = livelink_test::thisProgramPath();
        // ADD_FAILURE does not stop the test, so the key is still written, with an empty BinName.
        if (path.empty()) ADD_FAILURE() << "no path of this program";
        // The installation key for one major version under HKEY_CURRENT_USER; the version number
        // ends the key name.
        const std::wstring key = L"SOFTWARE\\Corvan\\Vellora " + std::to_wstring(major);
        standin::registry().setString(HKEY_CURRENT_USER, key, L"BinName", testing_support::widen(path));
        return key;
    }

    // The arguments are taken by value so that their own buffers can be passed as char*. A program
    // name is put first as argv[0], so {"--port", "7000"} gives an argc of 3.
    bool parse(std::vector<std::string> args, RendererOptions& options, std::string& error) {
        args.insert(args.begin(), "vellora_renderer");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        return renderer::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    }
};

TEST_F(RendererOptionsTest, ExplicitOptions) {
    RendererOptions options;
    std::string error;
    // "--ports 5000-5003" sets both ends of an inclusive range. announce_dir comes from the
    // variable set in SetUp, because no option sets it.
    ASSERT_TRUE(parse({"--version", "9", "--ports", "5000-5003", "--scene-dir", "/s", "--idle-ms", "250",
                       "--modelset", "A", "--inactive-modelset", "B", "--max-scene-bytes", "100"},
                      options, error))
        << error;
    EXPECT_EQ(options.version_major, 9);
    EXPECT_EQ(options.first_port, 5000);
    EXPECT_EQ(options.last_port, 5003);
    EXPECT_EQ(options.announce_dir, "/tmp/announce-here");
    EXPECT_EQ(options.scene_dir, "/s");
    EXPECT_EQ(options.idle_ms, 250);
    EXPECT_EQ(options.max_scene_bytes, 100u);
    EXPECT_EQ(options.active_sets, std::vector<std::string>{"A"});
    EXPECT_EQ(options.inactive_sets, std::vector<std::string>{"B"});
}

TEST_F(RendererOptionsTest, SinglePortAndAnyPort) {
    RendererOptions options;
    std::string error;
    // --port sets both ends of the range. Without --scene-dir, scene_dir equals announce_dir;
    // announcing is on by default and the request timeout defaults to 2000.
    ASSERT_TRUE(parse({"--version", "9", "--port", "6000"}, options, error)) << error;
    EXPECT_EQ(options.first_port, 6000);
    EXPECT_EQ(options.last_port, 6000);
    EXPECT_EQ(options.scene_dir, options.announce_dir);
    EXPECT_TRUE(options.announce);
    EXPECT_EQ(options.request_timeout_ms, 2000);
    // The same options object is parsed again. Port 0 is accepted on the command line, and the
    // other two options change the defaults.
    ASSERT_TRUE(parse({"--version", "9", "--port", "0", "--no-announce", "--request-timeout-ms", "50"}, options,
                      error))
        << error;
    EXPECT_EQ(options.first_port, 0);
    EXPECT_FALSE(options.announce);
    EXPECT_EQ(options.request_timeout_ms, 50);
}

TEST_F(RendererOptionsTest, EnvironmentFillsWhatOptionsLeave) {
    // The environment supplies the version and idle time when no option gives them. An explicit
    // --version 10 then wins over the environment's 6.
    testing_support::setEnv("VELLORA_RENDERER_VERSION", "6");
    testing_support::setEnv("VELLORA_RENDERER_IDLE_MS", "1234");
    RendererOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--port", "7000"}, options, error)) << error;
    EXPECT_EQ(options.version_major, 6);
    EXPECT_EQ(options.idle_ms, 1234);
    ASSERT_TRUE(parse({"--port", "7000", "--version", "10"}, options, error)) << error;
    EXPECT_EQ(options.version_major, 10);
}

TEST_F(RendererOptionsTest, RegistryInstallationOfThisProgram) {
    // The version 8 key names this program; the version 9 key names another binary. The result 8
    // shows that readInstallation picks the key whose BinName is this program.
    const std::wstring key = installThisProgram(8);
    standin::registry().setDword(HKEY_CURRENT_USER, key, L"LiveLinkPort", 5100);
    // The upper port is stored as a string, not a DWORD, and is still read as 5104.
    standin::registry().setString(HKEY_CURRENT_USER, key, L"LiveLinkMaxPort", L"5104");
    standin::registry().setString(HKEY_CURRENT_USER, L"SOFTWARE\\Corvan\\Vellora 9", L"BinName", L"/elsewhere/renderer");
    int version = 0;
    int first = 0;
    int last = 0;
    ASSERT_TRUE(renderer::readInstallation(version, first, last));
    EXPECT_EQ(version, 8);
    EXPECT_EQ(first, 5100);
    EXPECT_EQ(last, 5104);
    RendererOptions options;
    std::string error;
    // With no arguments and no environment, version and ports come only from the registry.
    ASSERT_TRUE(parse({}, options, error)) << error;
    EXPECT_EQ(options.version_major, 8);
    EXPECT_EQ(options.first_port, 5100);
}

// A registry range is cut to the TCP ports: otherwise the port number would
// wrap when bound, or the search for a free port would run past INT_MAX.
TEST_F(RendererOptionsTest, RegistryRangeIsCutToTheTcpPorts) {
    const std::wstring key = installThisProgram(8);
    // A range that reaches past 65535 is cut to 65535. Ranges are refused when the first port is
    // above 65535 or is 0, whatever the upper port; unlike --port 0 on the command line, 0 is not
    // accepted here.
    const struct {
        DWORD first;
        DWORD last;
        bool accepted;
        int firstPort;
        int lastPort;
    } cases[] = {
        {65530, 70000, true, 65530, 65535},
        {5000, 0x7FFFFFFF, true, 5000, 65535},
        {65535, 65535, true, 65535, 65535},
        {70000, 70010, false, 0, 0},
        {0xFFFFFFFF, 5000, false, 0, 0},
        {0, 5000, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the range in any failure message from this pass of the loop.
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        standin::registry().setDword(HKEY_CURRENT_USER, key, L"LiveLinkPort", c.first);
        standin::registry().setDword(HKEY_CURRENT_USER, key, L"LiveLinkMaxPort", c.last);
        RendererOptions options;
        std::string error;
        EXPECT_EQ(parse({}, options, error), c.accepted) << error;
        if (c.accepted) {
            EXPECT_EQ(options.first_port, c.firstPort);
            EXPECT_EQ(options.last_port, c.lastPort);
        }
    }
}

TEST_F(RendererOptionsTest, RefuseLiveIsAFlag) {
    RendererOptions options;
    std::string error;
    // The flag defaults to off.
    ASSERT_TRUE(parse({"--version", "9", "--port", "5000"}, options, error)) << error;
    EXPECT_FALSE(options.refuse_live);
    // The flag takes no value: "--version" after it is read as its own option.
    ASSERT_TRUE(parse({"--refuse-live", "--version", "9", "--port", "5000"}, options, error)) << error;
    EXPECT_TRUE(options.refuse_live);
}

TEST_F(RendererOptionsTest, Refusals) {
    // The unmarked cases are a zero version, a version with trailing letters, a reversed range, an
    // upper port above 65535, a negative port, a zero idle time, an unknown option, and an option
    // with no value.
    const std::vector<std::vector<std::string>> bad = {
        {},                                             // nothing known
        {"--version", "9"},                             // no ports
        {"--port", "5000"},                             // no version
        {"--version", "0", "--port", "5000"},
        {"--version", "9x", "--port", "5000"},
        {"--version", "9", "--ports", "5005-5000"},
        {"--version", "9", "--ports", "5000-70000"},
        {"--version", "9", "--port", "-1"},
        {"--version", "9", "--port", "5000", "--idle-ms", "0"},
        {"--version", "9", "--port", "5000", "--bogus", "1"},
        {"--version", "9", "--port"},
    };
    for (const auto& args : bad) {
        RendererOptions options;
        std::string error;
        std::string joined;
        // Joins the arguments to label the failure.
        for (const std::string& arg : args) joined += arg + " ";
        EXPECT_FALSE(parse(args, options, error)) << joined;
        // Every refusal must also leave an error message.
        EXPECT_FALSE(error.empty()) << joined;
    }
}

}  // namespace
