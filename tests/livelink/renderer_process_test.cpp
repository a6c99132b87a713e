// The renderer as a process: how it starts, announces itself, stores live
// scenes, answers, survives bad input and ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "importers/sceneapi/install_lookup.h"
#include "platform/renderer/renderer_server.h"
#include "tests/livelink/renderer_conversation.h"
#include "tests/livelink/temp_installation.h"

// After the Winsock headers that temp_installation.h brings.
#ifdef _WIN32
#include <iphlpapi.h>
#include <psapi.h>
#else
#include <csignal>
#endif

namespace {

using livelink_test::TempInstallation;

using livelink_test::converse;
using livelink_test::kExitBoundMs;
using livelink_test::ping;
using livelink_test::sceneOnceChecked;

// The ping reply is "PONG", then the major version, process id and port, separated by spaces and
// ended by a newline.
std::string expectedPong(const livelink::Announcement& a) {
    return "PONG " + std::to_string(a.version_major) + " " + std::to_string(a.process_id) + " " +
           std::to_string(a.livelink_port) + "\n";
}

// Peak resident memory of a process in KiB (the peak working set on
// Windows); -1 when it cannot be read.
long peakMemoryKiB(pid_t pid) {
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return -1;
    PROCESS_MEMORY_COUNTERS counters{};
    const BOOL read = GetProcessMemoryInfo(process, &counters, sizeof counters);
    (CloseHandle)(process);
    // PeakWorkingSetSize is in bytes, so dividing by 1024 gives KiB.
    return read ? static_cast<long>(counters.PeakWorkingSetSize / 1024) : -1;
#else
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The VmHWM value is already in kB. std::stol skips the leading spaces and stops at the "
        // kB" suffix.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
#endif
}

// Whether a listening TCP socket is bound to the port on 127.0.0.1, and
// whether any socket is bound to it on every interface (0.0.0.0).
struct PortUse {
    bool loopbackListener = false;
    bool anyInterface = false;
};

PortUse portUse(int port) {
    PortUse use;
#ifdef _WIN32
    ULONG size = 0;
    // The first call only reports the needed size. Room for 16 extra rows covers connections that
    // appear before the second call.
    GetTcpTable(nullptr, &size, FALSE);
    std::vector<char> bytes(size + 16 * sizeof(MIB_TCPROW));
    size = static_cast<ULONG>(bytes.size());
    auto* table = reinterpret_cast<MIB_TCPTABLE*>(bytes.data());
    if (GetTcpTable(table, &size, FALSE) != NO_ERROR) {
        ADD_FAILURE() << "no TCP table";
        return use;
    }
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW& row = table->table[i];
        // The port sits in network byte order in the low 16 bits of dwLocalPort.
        if (ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
        if (row.dwLocalAddr == htonl(INADDR_LOOPBACK) && row.dwState == MIB_TCP_STATE_LISTEN) use.loopbackListener = true;
        if (row.dwLocalAddr == htonl(INADDR_ANY)) use.anyInterface = true;
    }
#else
    // The kernel's table of IPv4 sockets: local address 127.0.0.1 in
    // network order, in hex, and state 0A = listening.
    char wanted[32];
    // The kernel prints the address as hex in its own byte order, followed by the port in four
    // uppercase hex digits. For example, port 5000 gives "0100007F:1388".
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    char anywhere[32];
    std::snprintf(anywhere, sizeof anywhere, "00000000:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        if (line.find(wanted) != std::string::npos && line.find(" 0A ") != std::string::npos) use.loopbackListener = true;
        if (line.find(anywhere) != std::string::npos) use.anyInterface = true;
    }
#endif
    return use;
}

TEST(RendererProcess, AnnouncesItselfAndAnswersPing) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    const auto renderers = install.runningRenderers();
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0].version_major, 9);
    EXPECT_EQ(renderers[0].process_id, pid);
    // A single renderer takes the first port of the installation's range.
    EXPECT_EQ(renderers[0].livelink_port, install.firstPort());
    EXPECT_EQ(ping(renderers[0].livelink_port), expectedPong(renderers[0]));
}

TEST(RendererProcess, UnannouncedRendererListensAllTheSame) {
    TempInstallation install;
    const pid_t pid = install.spawn({livelink_test::rendererPath(), "--version", "9", "--port",
                                     std::to_string(install.firstPort()), "--no-announce", "--scene-dir",
                                     install.sceneFolder()});
    ASSERT_GT(pid, 0);
    std::string reply;
    // With no announcement to wait for, this polls up to 300 times at 5 ms intervals, about 1.5 s,
    // until a reply starts with PONG.
    for (int i = 0; i < 300 && reply.rfind("PONG", 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reply = ping(install.firstPort());
    }
    EXPECT_EQ(reply, "PONG 9 " + std::to_string(pid) + " " + std::to_string(install.firstPort()) + "\n");
    // The renderer answers on the port yet leaves no announcement, so it is not listed.
    EXPECT_TRUE(install.runningRenderers().empty());
    // Quitting here stops the renderer from outliving the test.
    EXPECT_EQ(converse(install.firstPort(), std::string(livelink::kQuitRequest) + "\n"), "BYE\n");
}

TEST(RendererProcess, ListensOnLoopbackOnly) {
    TempInstallation install;
    ASSERT_GT(install.startRenderer(9), 0);
    const int port = install.runningRenderers().at(0).livelink_port;
    const PortUse use = portUse(port);
    EXPECT_TRUE(use.loopbackListener);
    EXPECT_FALSE(use.anyInterface);
}

TEST(RendererProcess, SeveralRenderersTakeTheNextFreePorts) {
    TempInstallation install;
    const pid_t first = install.startRenderer(9);
    const pid_t second = install.startRenderer(6);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const auto renderers = install.runningRenderers();
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0].process_id, first);
    // Renderers are listed in start order. The second one, already finding the first port taken,
    // takes the next.
    EXPECT_EQ(renderers[0].livelink_port, install.firstPort());
    EXPECT_EQ(renderers[1].process_id, second);
    EXPECT_EQ(renderers[1].version_major, 6);
    EXPECT_EQ(renderers[1].livelink_port, install.firstPort() + 1);
}

TEST(RendererProcess, StoresALiveSceneAndShowsItsTopLevelGroups) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    const std::string scene = "version 9\n\n\ngroup \"Bracket\" {\nflags 32768\n\ngroup \"Part\" {\n}\n}\n";
    // The live request carries an argument after its keyword. The scene text follows the request
    // line.
    const std::string reply = converse(port, std::string(livelink::kLiveRequest) + " 4\n" + scene);
    // The renderer answers READY with its major version and process id, then STORED with the count
    // of scene bytes after the request line.
    EXPECT_EQ(reply, "READY 9 " + std::to_string(pid) + "\nSTORED " + std::to_string(scene.size()) + "\n");
    EXPECT_EQ(install.storedScene(pid), scene);
    const std::string xml = converse(port, std::string(livelink::kSceneRequest) + "\n");
    EXPECT_NE(xml.find("<modelset name=\"Bracket\" modelset=\"active\">"), std::string::npos) << xml;
    // Only the top-level group becomes a model set. The nested "Part" must not appear anywhere in
    // the reply.
    EXPECT_EQ(xml.find("\"Part\""), std::string::npos) << xml;
}

// A scene that does not read back is still stored, and every later scene
// query says which one it was and why.
TEST(RendererProcess, ReportsASceneThatDoesNotReadBack) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    const std::string good = "version 9\n\ngroup \"Bracket\" {\n}\n";
    // This 12-byte scene opens a block with '{' at zero-based byte 10 and ends at byte 12 without
    // closing it. Those are the two offsets the report below names.
    const std::string bad = "group \"a\" {\n";
    converse(port, std::string(livelink::kLiveRequest) + " 4\n" + good);
    EXPECT_EQ(sceneOnceChecked(port).find("status="), std::string::npos);
    const std::string reply = converse(port, std::string(livelink::kLiveRequest) + " 4\n" + bad);
    EXPECT_EQ(reply, "READY 9 " + std::to_string(pid) + "\nSTORED " + std::to_string(bad.size()) + "\n");
    // The second live scene goes to the second stored file, whether it reads back or not.
    EXPECT_EQ(install.storedScene(pid, 2), bad);
    const std::string xml = sceneOnceChecked(port);
    // The status attribute names the scene by its arrival number, 2, and gives the byte offset
    // where reading stopped.
    EXPECT_NE(xml.find(" <scene status=\"scene 2 does not read back: byte 12: expected } closing the block "
                       "opened at byte 10\">\n"),
              std::string::npos)
        << xml;
    // A good scene after it leaves the report standing.
    converse(port, std::string(livelink::kLiveRequest) + " 4\n" + good);
    EXPECT_NE(sceneOnceChecked(port).find("scene 2 does not read back"), std::string::npos);
}

// A scene that reads back gets its preview picture beside the stored file.
TEST(RendererProcess, DrawsThePreviewOfASceneThatReadsBack) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    const std::string scene = "group \"g\" {\n object \"o\" {\n  geometry \"triangles\" {\n"
                              "   \"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n   \"triangles\" [ 0,1,2 ] ,\n  }\n }\n}\n";
    converse(install.firstPort(), std::string(livelink::kLiveRequest) + " 4\n" + scene);
    sceneOnceChecked(install.firstPort());
    const std::string picture = install.picturePath(pid);
    std::ifstream png(picture, std::ios::binary);
    char signature[8] = {};
    png.read(signature, sizeof signature);
    // The first 8 bytes must be the fixed PNG signature.
    EXPECT_EQ(std::string(signature, sizeof signature), "\x89PNG\r\n\x1a\n") << picture;
}

TEST(RendererProcess, EveryLiveSceneGetsItsOwnFile) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    converse(install.firstPort(), std::string(livelink::kLiveRequest) + " 4\nfirst");
    converse(install.firstPort(), std::string(livelink::kLiveRequest) + " 1\nsecond");
    // Files are numbered from 1 in arrival order, and the argument after the live request does not
    // change that.
    EXPECT_EQ(install.storedScene(pid, 1), "first");
    EXPECT_EQ(install.storedScene(pid, 2), "second");
}

TEST(RendererProcess, PreloadedModelSets) {
    TempInstallation install;
    ASSERT_GT(install.startRenderer(6, {"--modelset", "Shown", "--inactive-modelset", "Hidden"}), 0);
    const std::string xml = converse(install.firstPort(), std::string(livelink::kSceneRequest) + "\n");
    // For version 6 the model sets stand directly in the scene element with no wrapper. Each
    // preloaded set lists one group of its own name.
    EXPECT_EQ(xml,
              "<vellora_scene>\n <scene>\n"
              "  <modelset name=\"Shown\" modelset=\"active\">\n   <group name=\"Shown\"/>\n  </modelset>\n"
              "  <modelset name=\"Hidden\" modelset=\"inactive\">\n   <group name=\"Hidden\"/>\n  </modelset>\n"
              " </scene>\n</vellora_scene>\n");
}

TEST(RendererProcess, QuitEndsItAndRemovesTheAnnouncement) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(converse(install.firstPort(), std::string(livelink::kQuitRequest) + "\n"), "BYE\n");
    int status = -1;
    ASSERT_TRUE(TempInstallation::waitForExit(pid, kExitBoundMs, &status));
    EXPECT_TRUE(livelink_test::exitedWith(status, 0));
    // A quit request leaves exit code 0 and removes the announcement file.
    EXPECT_FALSE(livelink_test::fileExists(livelink::announcementPath(install.announceFolder(), pid)));
}

// An installation whose renderers end after `ms` without traffic.
livelink_test::InstallationOptions idlingFor(int ms) {
    livelink_test::InstallationOptions options;
    options.renderer_idle_ms = ms;
    return options;
}

TEST(RendererProcess, IdleTimeEndsIt) {
    TempInstallation install(idlingFor(150));
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    int status = -1;
    // The 3000 ms bound leaves ample room over the 150 ms idle time.
    ASSERT_TRUE(TempInstallation::waitForExit(pid, 3000, &status));
    EXPECT_TRUE(livelink_test::exitedWith(status, 0));
    EXPECT_TRUE(install.runningRenderers().empty());
}

TEST(RendererProcess, OpenSceneOutlastsTheIdleTime) {
    TempInstallation install(idlingFor(100));
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    const livelink::Socket socket = livelink::connectLoopback("127.0.0.1", install.firstPort(), 1000);
    ASSERT_NE(socket, livelink::kNoSocket);
    const std::string request = std::string(livelink::kLiveRequest) + " 4\n";
    const std::string head = "version 9\n";
    ASSERT_TRUE(livelink::sendAll(socket, (request + head).data(), request.size() + head.size()));
    // The 400 ms pause is four times the idle time, so the renderer must not count a half-sent
    // scene as idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the sender thinks
    const std::string rest = "\ngroup \"Late\" {\n}\n";
    ASSERT_TRUE(livelink::sendAll(socket, rest.data(), rest.size()));
    // Closing the sending side marks the end of the scene, so the renderer can store it and reply.
    livelink::shutdownSend(socket);
    std::string reply;
    livelink::receiveAll(socket, reply, 1024, livelink::Deadline(2000));
    livelink::closeSocket(socket);
    // STORED counts both pieces of scene text but not the request line.
    EXPECT_EQ(reply, "READY 9 " + std::to_string(pid) + "\nSTORED " + std::to_string(head.size() + rest.size()) +
                         "\n");
    // Once the connection closes, the idle timer runs again and the renderer ends on its own.
    EXPECT_TRUE(TempInstallation::waitForExit(pid, 2000));  // idle again afterwards
}

TEST(RendererProcess, TerminationSignalRemovesTheAnnouncement) {
    TempInstallation install;
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no termination signal to send to another process";
#else
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    // SIGTERM lets the renderer end in an orderly way, so it can delete its announcement.
    kill(pid, SIGTERM);
    ASSERT_TRUE(TempInstallation::waitForExit(pid, kExitBoundMs));
    EXPECT_FALSE(livelink_test::fileExists(livelink::announcementPath(install.announceFolder(), pid)));
#endif
}

TEST(RendererProcess, KilledRendererIsNoLongerListed) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    TempInstallation::killRenderer(pid);
    // A killed renderer cannot delete its announcement. The listing must still leave it out,
    // because no live process stands behind it.
    EXPECT_TRUE(livelink_test::fileExists(livelink::announcementPath(install.announceFolder(), pid)));
    EXPECT_TRUE(install.runningRenderers().empty());
}

TEST(RendererProcess, NoFreePortInTheRangeEndsIt) {
    TempInstallation install;
    const pid_t first = install.startRenderer(9);
    ASSERT_GT(first, 0);
    const std::string port = std::to_string(install.firstPort());
    // The port range holds only the port the first renderer already uses, so the second has
    // nowhere to listen and must exit with code 1.
    const pid_t second = install.spawn({livelink_test::rendererPath(), "--version", "9", "--ports", port + "-" + port,
                                        "--announce-dir", install.announceFolder(), "--idle-ms", "1000"});
    int status = -1;
    ASSERT_TRUE(TempInstallation::waitForExit(second, kExitBoundMs, &status));
    EXPECT_TRUE(livelink_test::exitedWith(status, 1));
}

TEST(RendererProcess, LaunchedFromTheRegistryInstallation) {
    TempInstallation install;
    ASSERT_TRUE(launch_renderer(9, 9));
    const auto renderers = install.waitForRenderers(1);
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0].version_major, 9);
    EXPECT_GE(renderers[0].livelink_port, install.firstPort());
    // A launch through the registry may take any port in the installation's range.
    EXPECT_LE(renderers[0].livelink_port, install.lastPort());
    EXPECT_EQ(ping(renderers[0].livelink_port), expectedPong(renderers[0]));
}

// A launched renderer holds none of its launcher's handles: whoever reads the
// launcher's output through a pipe sees its end when the launcher ends, not
// when the renderer does.
TEST(RendererProcess, ALauncherPipedOutputEndsWithTheLauncher) {
#ifdef _WIN32
    // The launch there is Windows' own, not the stand-in's; under Wine 8
    // the launched renderer holds the pipe all the same.
    GTEST_SKIP() << "a launch by Windows itself";
#endif
    livelink_test::InstallationOptions options;
    options.renderer_idle_ms = 120000;
    TempInstallation install(options);
    const auto started = std::chrono::steady_clock::now();
    // The renderer idles for 120 s. If it held the launcher's pipe, this run would last until the
    // renderer ended, and the 60 s bound below would catch that.
    const testing_support::ProgramRun run = testing_support::runProgram({VELLORA_LAUNCH_AND_LEAVE});
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind("launched", 0), 0u) << run.output;
    EXPECT_LT(waited, std::chrono::seconds(60)) << "the pipe stayed open while the renderer ran";
    EXPECT_EQ(install.waitForRenderers(1).size(), 1u) << "the renderer runs on";
}

TEST(RendererProcess, LaunchedUnannouncedListensOnTheRegistryRange) {
    TempInstallation install;
    // The environment variable turns off the announcement for renderers launched while it is set.
    livelink_test::ScopedEnv hidden("VELLORA_RENDERER_NO_ANNOUNCE", "1");
    ASSERT_TRUE(launch_renderer(9, 9));
    std::string reply;
    for (int i = 0; i < 300 && reply.rfind("PONG 9 ", 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reply = ping(install.firstPort());
    }
    EXPECT_EQ(reply.rfind("PONG 9 ", 0), 0u) << reply;
    EXPECT_TRUE(install.runningRenderers().empty());
    // Teardown finds it on the port range and asks it to quit.
}

TEST(RendererProcess, WithoutOptionsAndWithoutInstallationItRefusesToStart) {
    TempInstallation install;
    // With the registry cleared and published, the renderer gets no options and finds no
    // installation, so it must exit with code 2.
    standin::registry().clear();
    install.publish();
    const pid_t pid = install.spawn({livelink_test::rendererPath()});
    int status = -1;
    ASSERT_TRUE(TempInstallation::waitForExit(pid, kExitBoundMs, &status));
    EXPECT_TRUE(livelink_test::exitedWith(status, 2));
}

TEST(RendererProcess, SurvivesMalformedRequests) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    const auto alive = install.runningRenderers().at(0);
    // Covers an empty request, an unknown word, a NUL inside a line, an unfinished live request, a
    // 1 MiB line that never ends, a line one byte over kMaxRequestLine and raw binary.
    const std::string requests[] = {
        "",
        "\n",
        "HELLO\n",
        std::string("VLL1 PING\0junk\n", 15),
        "VLL1 LIVE",                                   // never finished
        std::string(1 << 20, 'x'),                     // a request line without end
        std::string(livelink::kMaxRequestLine + 1, 'y') + "\n",
        std::string("\xff\xfe\x00\x01", 4) + "\n",
    };
    for (const std::string& request : requests) {
        EXPECT_EQ(converse(port, request), "") << request.substr(0, 40);
        // After each bad request the renderer must still answer a ping, so it survived and kept
        // its state.
        EXPECT_EQ(ping(port), expectedPong(alive));
    }
}

TEST(RendererProcess, MoreConnectionsThanItServesWaitTheirTurn) {
    TempInstallation install;
    ASSERT_GT(install.startRenderer(9), 0);
    const int port = install.firstPort();
    std::vector<livelink::Socket> sockets;
    // Opens three times as many connections as the server serves at once. A connect that fails
    // returns kNoSocket, and the loop below skips it.
    for (size_t i = 0; i < 3 * renderer::RendererServer::kMaxConnections; ++i) {
        sockets.push_back(livelink::connectLoopback("127.0.0.1", port, 1000));
    }
    for (const livelink::Socket socket : sockets) {
        if (socket != livelink::kNoSocket) livelink::closeSocket(socket);
    }
    EXPECT_EQ(ping(port), expectedPong(install.runningRenderers().at(0)));
}

TEST(RendererProcess, SilentConnectionsLoseTheirSlot) {
    TempInstallation install;
    // With a 100 ms request timeout, connections that send nothing must give up their slots
    // quickly.
    ASSERT_GT(install.startRenderer(9, {"--request-timeout-ms", "100"}), 0);
    const int port = install.firstPort();
    std::vector<livelink::Socket> silent;
    // These silent connections take up every slot, so the ping below gets an answer only after
    // some of them are dropped.
    for (size_t i = 0; i < renderer::RendererServer::kMaxConnections; ++i) {
        silent.push_back(livelink::connectLoopback("127.0.0.1", port, 1000));
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ping(port), expectedPong(install.runningRenderers().at(0)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    for (const livelink::Socket socket : silent) {
        if (socket != livelink::kNoSocket) livelink::closeSocket(socket);
    }
}

TEST(RendererProcess, CutsOffAnOversizedSceneAndKeepsItsHead) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9, {"--max-scene-bytes", "1000"});
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    const std::string scene(50000, 'z');
    converse(port, std::string(livelink::kLiveRequest) + " 4\n" + scene);
    // A 50000-byte scene with a 1000-byte limit keeps exactly its first 1000 bytes. The renderer
    // then stays up.
    EXPECT_EQ(install.storedScene(pid), scene.substr(0, 1000));
    EXPECT_EQ(ping(port), expectedPong(install.runningRenderers().at(0)));
}

TEST(RendererProcess, MemoryStaysBoundedUnderALargeScene) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    const long before = peakMemoryKiB(pid);
    ASSERT_GT(before, 0) << "the peak memory of the renderer cannot be read";
    // 32 MiB of scene text whose only line end is at the very end: one
    // endless head line and endless quoted text.
    std::string scene = "\"" + std::string(16 << 20, 'q') + std::string(16 << 20, '{') + "\n";
    const std::string reply = converse(install.firstPort(), std::string(livelink::kLiveRequest) + " 4\n" + scene);
    EXPECT_NE(reply.find("STORED " + std::to_string(scene.size())), std::string::npos) << reply;
    const long after = peakMemoryKiB(pid);
    // The peak may grow by less than 8 MiB while receiving 32 MiB, so the renderer cannot hold the
    // whole scene, or the whole line, in memory.
    EXPECT_LT(after - before, 8 * 1024) << "peak grew from " << before << " to " << after << " KiB";
}

}  // namespace
