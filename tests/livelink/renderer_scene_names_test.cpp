// A scene the renderer receives is written beside its name ("~" before it,
// ".part" after it) and takes its name only once the renderer has ended it,
// however its sender ended: a reader of the scene folder never finds half a
// scene under a scene's name.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/renderer/received_scene_file.h"
#include "tests/livelink/renderer_conversation.h"
#include "tests/livelink/temp_installation.h"

namespace {

using livelink_test::TempInstallation;

enum class SenderEnds { Whole, Reset, BeyondTheLimit };

// Ends the connection with a reset instead of a closing handshake.
void resetConnection(livelink::Socket socket) {
    linger abrupt{};
    abrupt.l_onoff = 1;
    abrupt.l_linger = 0;
    setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abrupt), sizeof abrupt);
    livelink::closeSocket(socket);
}

// Waits until the renderer shows the model set that the scene's head opened,
// so that it has taken the head; false when it does not within the bound.
bool headTaken(int port, const std::string& modelSet) {
    const std::string shown = "<modelset name=\"" + modelSet + "\" modelset=\"active\">";
    for (int i = 0; i < 1000; ++i) {
        if (livelink_test::sceneQuery(port).find(shown) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool waitForFile(const std::string& path) {
    for (int i = 0; i < 1000 && !livelink_test::fileExists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return livelink_test::fileExists(path);
}

TEST(RendererSceneNames, TheBesideNameIsTheSceneNameMarkedAsPart) {
    EXPECT_EQ(renderer::besidePath("/scenes/renderer_7_scene_1.txt"), "/scenes/~renderer_7_scene_1.txt.part");
    EXPECT_EQ(renderer::besidePath("C:\\scenes\\renderer_7_scene_1.txt"), "C:\\scenes\\~renderer_7_scene_1.txt.part");
    EXPECT_EQ(renderer::besidePath("renderer_7_scene_1.txt"), "~renderer_7_scene_1.txt.part");
}

TEST(RendererSceneNames, ASceneTakesItsNameOnlyOnceTheRendererEndedIt) {
    const std::string head = "version 9\n\ngroup \"Head\" {\n";
    const std::string rest = "}\n";
    const struct {
        const char* name;
        SenderEnds ends;
        std::string stored;  // what the scene's name holds in the end
    } cases[] = {
        {"the sender ends the scene", SenderEnds::Whole, head + rest},
        {"the link is reset: what arrived is kept", SenderEnds::Reset, head},
        {"the scene outgrows the renderer's limit: its head is kept", SenderEnds::BeyondTheLimit,
         head + std::string(100 - head.size(), 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempInstallation install;
        const pid_t pid = install.startRenderer(9, {"--max-scene-bytes", "100"});
        ASSERT_GT(pid, 0);
        const int port = install.firstPort();
        const std::string path = install.scenePath(pid, 1);
        const livelink::Socket socket = livelink::connectLoopback("127.0.0.1", port, 2000);
        ASSERT_NE(socket, livelink::kNoSocket);
        const std::string request = std::string(livelink::kLiveRequest) + " 4\n" + head;
        ASSERT_TRUE(livelink::sendAll(socket, request.data(), request.size()));
        ASSERT_TRUE(headTaken(port, "Head"));
        EXPECT_FALSE(livelink_test::fileExists(path)) << "half a scene under its name";
        EXPECT_TRUE(livelink_test::fileExists(renderer::besidePath(path)));

        std::string reply;
        switch (c.ends) {
        case SenderEnds::Whole:
            livelink::sendAll(socket, rest.data(), rest.size());
            livelink::shutdownSend(socket);
            livelink::receiveAll(socket, reply, 1024, livelink::Deadline(10000));
            livelink::closeSocket(socket);
            EXPECT_NE(reply.find("STORED " + std::to_string(c.stored.size()) + "\n"), std::string::npos) << reply;
            break;
        case SenderEnds::Reset:
            resetConnection(socket);
            break;
        case SenderEnds::BeyondTheLimit: {
            const std::string more(1000, 'x');
            livelink::sendAll(socket, more.data(), more.size());
            livelink::receiveAll(socket, reply, 1024, livelink::Deadline(10000));
            livelink::closeSocket(socket);
            break;
        }
        }
        ASSERT_TRUE(waitForFile(path));
        EXPECT_EQ(install.storedScene(pid), c.stored);
        EXPECT_FALSE(livelink_test::fileExists(renderer::besidePath(path)));
    }
}

}  // namespace
