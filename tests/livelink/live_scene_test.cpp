// The live scene of the live library against a real renderer process: what
// the renderer stores, which hosts it reaches, and what happens when the
// renderer goes away or stalls mid-scene.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "importers/sceneapi/noxScene_api_file.h"
#include "platform/windows/scratch_stream.h"
#include "tests/livelink/temp_installation.h"

namespace {

using livelink_test::ScopedEnv;
using livelink_test::TempInstallation;

enum LinkState { kUnconnected = 0, kConnected = 1, kBroken = 2 };

// The library's stand-in controls, found in the loaded module.
int linkState(noxScene_api* scene) {
    auto state = livelink_test::exportedFunction<int (*)(noxScene_api*)>(live_loader->module,
                                                                          "vellora_live_standin_link_state");
    return state != nullptr ? state(scene) : -100;
}

long long bytesSent(noxScene_api* scene) {
    auto sent = livelink_test::exportedFunction<long long (*)(noxScene_api*)>(live_loader->module,
                                                                               "vellora_live_standin_bytes_sent");
    return sent != nullptr ? sent(scene) : -100;
}

// A small export: banner, version, a model group with an object, a mesh,
// an anonymous shader attached to a material, and a camera.
void describeScene(noxScene_api& scene, const char* model) {
    scene.print_message("Vellora plug-in 9");
    scene.version(9);
    scene.begin_group(model, true);
    scene.set_flags(0x8000);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    scene.transform(identity);
    scene.begin_group("Body 1", true);
    scene.set_flags(0x401);
    scene.begin_material("steel", true);
    scene.begin_shader(nullptr, "nox_diffuse");
    noxScene_block* shader = scene.current_block();
    const float color[3] = {0.5f, 0.25f, 1.0f};
    scene.set_parameter("diffuse", noxScene_value_type::FLOAT3, color);
    scene.end_shader();
    scene.attach_shader_block(noxScene_shader_kind::SURFACE, shader);
    scene.end_material();
    scene.begin_object("mesh", true);
    scene.begin_geometry("triangles");
    std::vector<float> points;
    for (int i = 0; i < 30; ++i) points.push_back(static_cast<float>(i) * 0.5f);
    const noxScene_array vertices{points.data(), 10};
    scene.set_parameter("vertices", noxScene_value_type::ARRAY | noxScene_value_type::FLOAT3, &vertices);
    scene.end_geometry();
    scene.end_object();
    scene.end_group();
    scene.end_group();
    scene.begin_camera("Front");
    scene.end_camera();
}

// The text the scene-file writer makes of the same calls.
std::string sceneText(const char* model) {
    FILE* file = standin::scratchStream();
    {
        noxScene_api_file writer(file, false);
        describeScene(writer, model);
    }
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    std::fclose(file);
    return text;
}

// Restores the default SIGPIPE action (which would end this process) for
// the scope, so that a raised signal cannot go unnoticed. Windows sockets
// raise no signal: nothing to restore there.
class DefaultSigpipe {
public:
#ifdef SIGPIPE
    DefaultSigpipe() { previous_ = std::signal(SIGPIPE, SIG_DFL); }
    ~DefaultSigpipe() { std::signal(SIGPIPE, previous_); }

private:
    void (*previous_)(int);
#else
    DefaultSigpipe() {}
#endif
};

// A test with its own installation, a renderer of version 9 started in it
// and the live scene of the loaded library.
class LiveSceneTest : public ::testing::Test {
protected:
    void startRenderer() {
        renderer_ = install_.startRenderer(9);
        ASSERT_GT(renderer_, 0);
        scene_ = nox_get_scene_api(7, 20);
        ASSERT_NE(scene_, nullptr);
    }

    TempInstallation install_;
    pid_t renderer_ = -1;
    noxScene_api* scene_ = nullptr;
};

TEST_F(LiveSceneTest, StreamsEveryCallAsSceneText) {
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    EXPECT_EQ(linkState(scene_), kUnconnected);
    scene_->set_id(1);  // before the link: not the renderer's
    ASSERT_TRUE(scene_->connect("localhost", install_.firstPort(), 4));
    EXPECT_EQ(linkState(scene_), kConnected);
    describeScene(*scene_, "Bracket");
    EXPECT_TRUE(scene_->disconnect());
    EXPECT_EQ(linkState(scene_), kUnconnected);

    const std::string expected = sceneText("Bracket");
    EXPECT_EQ(install_.storedScene(renderer_), expected);
    EXPECT_EQ(bytesSent(scene_), static_cast<long long>(expected.size()));
}

TEST_F(LiveSceneTest, RendererShowsTheSentModelAsActiveModelSet) {
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    ASSERT_TRUE(scene_->connect("127.0.0.1", install_.firstPort(), 1));
    describeScene(*scene_, "Bracket");
    ASSERT_TRUE(scene_->disconnect());
    noxQuery_api* query = nox_get_query_api(7, 20);
    ASSERT_TRUE(query->select_instance(renderer_));
    const std::string xml = query->instance_scene_xml();
    query->release_instance();
    EXPECT_NE(xml.find("<modelset name=\"Bracket\" modelset=\"active\">"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Body 1"), std::string::npos) << xml;
}

TEST_F(LiveSceneTest, ConnectingAgainEndsTheFirstScene) {
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    ASSERT_TRUE(scene_->connect("localhost", install_.firstPort(), 4));
    describeScene(*scene_, "First");
    ASSERT_TRUE(scene_->connect("localhost", install_.firstPort(), 4));
    describeScene(*scene_, "Second");
    ASSERT_TRUE(scene_->disconnect());
    EXPECT_EQ(install_.storedScene(renderer_, 1), sceneText("First"));
    EXPECT_EQ(install_.storedScene(renderer_, 2), sceneText("Second"));
}

TEST(LiveScene, DisconnectWithoutLinkIsFalse) {
    TempInstallation install;
    noxScene_api* scene = nox_get_scene_api(7, 20);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->disconnect());
    describeScene(*scene, "Nowhere");  // written into nothing
    EXPECT_EQ(linkState(scene), kUnconnected);
}

struct HostCase {
    const char* host;
    int portOffset;  // from the renderer's port
};

TEST_F(LiveSceneTest, ReachesOnlyARendererOnTheLoopbackInterface) {
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    noxScene_api* scene = scene_;
    const int port = install_.firstPort();
    const std::vector<HostCase> refused = {
        {"192.0.2.1", 0},  {"10.0.0.1", 0},       {"0.0.0.0", 0},    {"example.com", 0},
        {"localhost.example", 0}, {"", 0},        {"::ffff:10.0.0.1", 0},
        {"::1", 0},        // loopback, but the renderer listens on IPv4 only
        {"127.0.0.2", 0},  // loopback, nothing listens there
        {"localhost", 1},  // nothing listens on that port
        {"localhost", -port},
        {"localhost", 70000 - port},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const HostCase& c : refused) {
        EXPECT_FALSE(scene->connect(c.host, port + c.portOffset, 4)) << c.host << ":" << port + c.portOffset;
        EXPECT_EQ(linkState(scene), kUnconnected) << c.host;
    }
    EXPECT_FALSE(scene->connect(nullptr, port, 4));
    // Nothing was looked up or waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    for (const char* host : {"localhost", "LocalHost.", "127.0.0.1"}) {
        EXPECT_TRUE(scene->connect(host, port, 4)) << host;
        EXPECT_TRUE(scene->disconnect()) << host;
    }
}

TEST(LiveScene, ListenerThatIsNoRendererIsRefused) {
    TempInstallation install;
    ScopedEnv timeout("VELLORA_LIVELINK_TIMEOUT_MS", "200");
    noxScene_api* scene = nox_get_scene_api(7, 20);
    ASSERT_NE(scene, nullptr);
    const livelink::Socket listener = livelink::openStreamSocket(AF_INET, false);
    ASSERT_NE(listener, livelink::kNoSocket);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // It accepts (the kernel does) but never answers.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(scene->connect("127.0.0.1", ntohs(address.sin_port), 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    livelink::closeSocket(listener);
}

TEST_F(LiveSceneTest, RendererKilledMidSceneBreaksTheLinkWithoutSignal) {
    DefaultSigpipe sigpipeEndsTheProcess;
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    noxScene_api* scene = scene_;
    ASSERT_TRUE(scene->connect("localhost", install_.firstPort(), 4));
    describeScene(*scene, "Before");
    TempInstallation::killRenderer(renderer_);

    // Far more than the socket buffers take: the link must break on the way,
    // and the sender sees it and stops well before the end.
    std::vector<float> points(3 * 100000, 1.5f);
    const noxScene_array mesh{points.data(), 100000};
    const int objects = 20;
    int sent = 0;
    while (sent < objects && linkState(scene) != kBroken) {
        scene->begin_object("after", true);
        scene->set_parameter("vertices", noxScene_value_type::ARRAY | noxScene_value_type::FLOAT3, &mesh);
        scene->end_object();
        ++sent;
    }
    EXPECT_EQ(linkState(scene), kBroken);
    EXPECT_LT(sent, objects / 2) << "the break shows while the scene is still being sent";
    EXPECT_FALSE(scene->disconnect());
    EXPECT_EQ(linkState(scene), kBroken);

    // The next link works as usual.
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    ASSERT_TRUE(scene->connect("localhost", install_.firstPort(), 4));
    EXPECT_EQ(linkState(scene), kConnected);
    EXPECT_TRUE(scene->disconnect());
}

TEST_F(LiveSceneTest, StalledRendererBreaksTheLinkAfterTheTimeout) {
    ScopedEnv timeout("VELLORA_LIVELINK_TIMEOUT_MS", "200");
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    noxScene_api* scene = scene_;
    ASSERT_TRUE(scene->connect("localhost", install_.firstPort(), 4));
    livelink_test::pauseProcess(renderer_);
    const auto start = std::chrono::steady_clock::now();
    std::vector<float> points(3 * 100000, 2.5f);
    const noxScene_array mesh{points.data(), 100000};
    for (int i = 0; i < 20 && linkState(scene) != kBroken; ++i) {
        scene->set_parameter("vertices", noxScene_value_type::ARRAY | noxScene_value_type::FLOAT3, &mesh);
    }
    EXPECT_EQ(linkState(scene), kBroken);
    EXPECT_FALSE(scene->disconnect());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    livelink_test::resumeProcess(renderer_);
}

TEST(LiveScene, ControlsAnswerOnlyForTheLibrarysOwnScenes) {
    TempInstallation install;
    ASSERT_NE(nox_get_scene_api(7, 20), nullptr);
    noxScene_api_file foreign(nullptr, false);
    EXPECT_EQ(linkState(&foreign), -1);
    EXPECT_EQ(bytesSent(&foreign), -1);
    EXPECT_EQ(linkState(nullptr), -1);
}

}  // namespace
