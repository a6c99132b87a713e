// The factory's connect algorithm row by row, without processes: this test
// program defines the live library loader's and the installation lookup's
// functions itself, so the linker never takes the library's own and every
// call the factory makes lands in the scripted world below. Sleep is the
// Windows stand-in's, in recorded mode. The same rows run against the real
// live library and renderer in tests/livelink/link_factory_e2e_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "RepeatLinkFactory.h"
#include "importers/sceneapi/dev/velloralive_loader.h"
#include "importers/sceneapi/install_lookup.h"
#include "link_factory_fakes.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_services.h"
#include "tests/fixtures/link_factory_errors.h"

namespace {

using link_test::fields;
using link_test::LiveSceneDouble;
using link_test::record;
using link_test::reply_file;
using link_test::ScriptedQuery;
using link_test::ScriptedRenderer;
using Calls = std::vector<std::string>;

// What the loader and the installation lookup answer, and what was asked.
struct World {
    // The live scene that nox_get_scene_api hands out. Null makes create fail before anything else
    // is asked, as NoSceneInterface expects.
    LiveSceneDouble* scene = nullptr;
    // The interface nox_get_query_api returns. Null is the kNoQueryApi row.
    ScriptedQuery* query = nullptr;
    // Whether launch_renderer reports success. False ends create with kLaunchFailed, with no
    // recorded pause and no connect.
    bool launches = true;
    // The code read_live_link_ports returns. It also decides which of the two out-parameters get
    // written.
    int ports_code = kPortsRead;
    // The registry range written into the out-parameters. With the defaults, a launch-and-wait row
    // that falls back to the range finds 30000 refusing and 30001 accepting.
    int first_port = 30000;
    int last_port = 30003;
    // Every loader and lookup call in order, with the version range it was given, so tests can
    // compare whole sequences.
    Calls calls;
    // A copy of the scene's log taken at the moment the query interface is asked, so a test can
    // show that set_id came first.
    Calls scene_calls_when_query_asked;
    // The query script to switch to once the renderer was launched.
    std::vector<std::optional<std::string>> lists_after_launch;
};

// Set by SetUp and cleared by TearDown. The free functions below dereference it unchecked, so they
// may only run inside a test.
World* world = nullptr;

// Formats a version range as "9 10", so that each logged call can be compared against the expected
// strings in whole.
std::string range_text(int min_major, int max_major) {
    return std::to_string(min_major) + " " + std::to_string(max_major);
}

}  // namespace

// Defined in the test so the factory's call lands here rather than in the live library. It returns
// whatever scene the row scripted.
noxScene_api* nox_get_scene_api(int min_major, int max_major) {
    world->calls.push_back("nox_get_scene_api " + range_text(min_major, max_major));
    return world->scene;
}

// Snapshots the scene's calls before answering. TheIdGoesToTheSceneBeforeTheQueryInterfaceIsAsked
// reads that snapshot.
noxQuery_api* nox_get_query_api(int min_major, int max_major) {
    world->calls.push_back("nox_get_query_api " + range_text(min_major, max_major));
    if (world->scene != nullptr) world->scene_calls_when_query_asked = world->scene->calls;
    return world->query;
}

// Only logged. The release tests count this entry to show the library is unloaded once, and only
// after a successful connection.
void unload_live_library() { world->calls.push_back("unload_live_library"); }

// A successful launch appends lists_after_launch to the query's replies. Since ScriptedQuery
// repeats its last reply, the appended rows are served one per listing, and the final row then
// answers every later listing.
bool launch_renderer(int min_major, int max_major) {
    world->calls.push_back("launch_renderer " + range_text(min_major, max_major));
    if (world->launches && world->query != nullptr && !world->lists_after_launch.empty()) {
        world->query->list_replies.insert(world->query->list_replies.end(), world->lists_after_launch.begin(),
                                          world->lists_after_launch.end());
    }
    return world->launches;
}

// Mimics partial lookup results. kPortsRead fills both ports, and kLastPortMissing fills only
// first_port and leaves last_port as the factory passed it. Any other code fills neither port.
int read_live_link_ports(int& first_port, int& last_port, int min_major, int max_major) {
    world->calls.push_back("read_live_link_ports " + range_text(min_major, max_major));
    if (world->ports_code == kPortsRead || world->ports_code == kLastPortMissing) first_port = world->first_port;
    if (world->ports_code == kPortsRead) last_port = world->last_port;
    return world->ports_code;
}

namespace {

using testing_support::kLaunchFailed;
using testing_support::kNoPort;
using testing_support::kNoQueryApi;
using testing_support::kNoSceneApi;

// Builds a renderer whose list record carries the version, pid and announced port, and whose scene
// reply is read from the named fixture file.
ScriptedRenderer renderer(int version, int64_t pid, int port, const char* fixture) {
    ScriptedRenderer r;
    r.record = record(version, pid, port);
    r.scene = reply_file(fixture);
    return r;
}

// Each test gets a fresh World, scene and query owned by the fixture, and the global world points
// at the fixture's own member.
class LinkFactoryConnect : public ::testing::Test {
protected:
    void SetUp() override {
        world = &world_;
        world_.scene = &scene_;
        world_.query = &query_;
        // A single null reply that repeats forever. Every listing finds no renderer unless a test
        // replaces the replies or a launch appends some.
        query_.list_replies = {std::nullopt};  // no renderer runs
        standin::clearFailures();
        standin::setSleepMode(standin::SleepMode::Recorded);
        standin::clearRecordedSleeps();
    }
    // Clears the global so that a late call cannot reach fixture members that have been destroyed.
    void TearDown() override {
        standin::resetTime();
        world = nullptr;
    }

    // One empty renderer of version 9 running, announcing port 27001, which
    // takes the connection or refuses it.
    enum PortAnswer { kAccepting, kRefusing };
    // With kRefusing, accepting_ports stays empty, so the scene refuses every port.
    void oneEmptyRenderer(PortAnswer answer) {
        query_.set_renderers({renderer(9, 101, 27001, "scene_empty.xml")});
        if (answer == kAccepting) scene_.accepting_ports = {27001};
    }

    // The live scene's calls after set_id.
    Calls connects() const { return Calls(scene_.calls.begin() + (scene_.calls.empty() ? 0 : 1), scene_.calls.end()); }
    // Counts list_instances calls, where each listing pass of the factory shows up as one call.
    size_t lists() const { return std::count(query_.calls.begin(), query_.calls.end(), "list_instances"); }

    World world_;
    LiveSceneDouble scene_;
    ScriptedQuery query_;
};

// ------------------------------------------------------------ failure rows

TEST_F(LinkFactoryConnect, NoSceneInterface) {
    // Without a scene nothing else is asked: only the scene call is logged, and the query log
    // stays empty.
    world_.scene = nullptr;
    nox::RepeatLinkFactory factory;
    factory.set_version_range(9, 10);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoSceneApi);
    EXPECT_EQ(world_.calls, (Calls{"nox_get_scene_api 9 10"}));
    EXPECT_TRUE(query_.calls.empty());
}

TEST_F(LinkFactoryConnect, NoQueryInterface) {
    world_.query = nullptr;
    nox::RepeatLinkFactory factory;
    // Without set_version_range, the factory asks for versions 7 to 20.
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoQueryApi);
    EXPECT_EQ(world_.calls, (Calls{"nox_get_scene_api 7 20", "nox_get_query_api 7 20"}));
    EXPECT_EQ(scene_.calls, (Calls{"set_id 1"})) << "the id goes out as soon as the scene is obtained";
}

TEST_F(LinkFactoryConnect, NoRendererAndTheLaunchFails) {
    // The single listing before the launch finds nothing, and then the launch fails. No pause is
    // recorded and no connect is made.
    world_.launches = false;
    nox::RepeatLinkFactory factory;
    factory.set_version_range(9, 10);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kLaunchFailed);
    EXPECT_EQ(world_.calls, (Calls{"nox_get_scene_api 9 10", "nox_get_query_api 9 10", "launch_renderer 9 10"}));
    EXPECT_EQ(lists(), 1u);
    EXPECT_TRUE(standin::recordedSleeps().empty());
    EXPECT_EQ(connects(), Calls{});
}

TEST_F(LinkFactoryConnect, TheChosenRenderersPortRefusesAndTheRangeIsNotTried) {
    // The renderer announces 27001, which refuses. The range ports 30000 and 30001 would accept,
    // yet the registry is never read. An announced port is tried with host localhost and mode 4.
    query_.set_renderers({renderer(9, 101, 27001, "scene_model_depth4.xml")});
    scene_.accepting_ports = {30000, 30001};
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name("Model");
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoPort);
    EXPECT_EQ(connects(), (Calls{"connect localhost 27001 4"}));
    EXPECT_EQ(world_.calls, (Calls{"nox_get_scene_api 7 20", "nox_get_query_api 7 20"}));
    EXPECT_TRUE(factory.model_set_found()) << "the choice stands although the connection failed";
    // -1 here because no connection was made, unlike the 0 reported for a connection through the
    // range.
    EXPECT_EQ(factory.instance_port(), -1);
}

// One row of the port-range table: what read_live_link_ports hands back, the ports the scene
// accepts, the connects expected in order, and whether create succeeds.
struct RangeCase {
    const char* title;
    int code;
    int first;
    int last;
    std::vector<int> accepting;
    Calls connects;  // in order
    bool connected;
};

// Lets gtest print a row by its title in test names and failure messages.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.title; }

class PortRange : public LinkFactoryConnect, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PortRange, ARendererWithoutAPortIsReachedThroughTheRegistryRange) {
    const RangeCase& c = GetParam();
    world_.ports_code = c.code;
    world_.first_port = c.first;
    world_.last_port = c.last;
    scene_.accepting_ports.insert(c.accepting.begin(), c.accepting.end());
    // Port 0 in the record means the renderer announces none, which sends the factory to the
    // registry range.
    query_.set_renderers({renderer(9, 101, 0, "scene_empty.xml")});

    nox::RepeatLinkFactory factory;
    factory.set_version_range(9, 10);
    noxScene_api* api = factory.create();
    EXPECT_EQ(api != nullptr, c.connected);
    EXPECT_EQ(factory.last_error(), c.connected ? "" : kNoPort);
    EXPECT_EQ(connects(), c.connects);
    EXPECT_EQ(world_.calls,
              (Calls{"nox_get_scene_api 9 10", "nox_get_query_api 9 10", "read_live_link_ports 5 20"}))
        << "the registry range is read for versions 5 to 20, whatever the factory's range";
    if (c.connected) {
        // A connection made through the range reports instance port 0.
        EXPECT_EQ(factory.instance_port(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortRange,
    ::testing::Values(
        RangeCase{"the first port that answers",
                  kPortsRead, 30000, 30003, {30002, 30003},
                  {"connect 127.0.0.1 30000 1", "connect 127.0.0.1 30001 1", "connect 127.0.0.1 30002 1"}, true},
        RangeCase{"a range of one port", kPortsRead, 30000, 30000, {30000}, {"connect 127.0.0.1 30000 1"}, true},
        RangeCase{"no port answers: every port tried once",
                  kPortsRead, 30000, 30002, {},
                  {"connect 127.0.0.1 30000 1", "connect 127.0.0.1 30001 1", "connect 127.0.0.1 30002 1"}, false},
        RangeCase{"first above last", kPortsRead, 30003, 30000, {30000, 30003}, {}, false},
        RangeCase{"no last port: the range is empty", kLastPortMissing, 30000, 0, {30000}, {}, false},
        RangeCase{"no first port", kFirstPortMissing, 30000, 30003, {30000}, {}, false},
        RangeCase{"no installation", kNoInstallation, 30000, 30003, {30000}, {}, false},
        // TCP ports run from 1 to 65535: a number outside them names no port
        // a renderer can listen on, so the range is clipped to them. Without
        // the clipping a negative first port and no last port would be tried
        // from -3 to -1, and a range up to INT_MAX would keep the host's
        // user-interface thread busy for hours.
        RangeCase{"a negative first port and no last port: -3 to -1 are no TCP ports, none is asked",
                  kLastPortMissing, -3, 0, {}, {}, false},
        RangeCase{"a range reaching below port 1",
                  kPortsRead, -2, 2, {2}, {"connect 127.0.0.1 1 1", "connect 127.0.0.1 2 1"}, true},
        RangeCase{"a range reaching above port 65535",
                  kPortsRead, 65534, INT_MAX, {}, {"connect 127.0.0.1 65534 1", "connect 127.0.0.1 65535 1"},
                  false}));

// ------------------------------------------------------------ launch and wait

TEST_F(LinkFactoryConnect, ALaunchedRendererFoundOnTheThirdRepetitionIsConnectedAfterThreePauses) {
    // The listing before the launch serves the fixture's null reply, and the launch appends these
    // three replies. The second and third listings find nothing, and the fourth finds pid 555.
    // That gives three listings after the launch and three recorded pauses of 1000.
    world_.lists_after_launch = {std::nullopt, std::nullopt,
                                 link_test::instances_reply({record(9, 555, 27005)})};
    // The scene for pid 555 is added directly rather than through set_renderers, so the list
    // replies set up above are left unchanged.
    query_.renderers[555] = renderer(9, 555, 27005, "scene_empty.xml");
    scene_.accepting_ports = {27005};

    nox::RepeatLinkFactory factory;
    factory.set_version_range(9, 10);
    noxScene_api* api = factory.create();
    EXPECT_EQ(api, &scene_);
    EXPECT_EQ(factory.last_error(), "");
    EXPECT_EQ(factory.instance_port(), 27005);
    EXPECT_EQ(lists(), 4u) << "one before the launch, three repetitions after it";
    EXPECT_EQ(standin::recordedSleeps(), (std::vector<DWORD>{1000, 1000, 1000}));
    EXPECT_EQ(world_.calls, (Calls{"nox_get_scene_api 9 10", "nox_get_query_api 9 10", "launch_renderer 9 10"}));
    EXPECT_EQ(connects(), (Calls{"connect localhost 27005 4"}));
}

TEST_F(LinkFactoryConnect, ARendererThatNeverAppearsLeavesTheRegistryRange) {
    // Nothing is appended after the launch, so every listing returns null. Nineteen listings and
    // nineteen pauses of 1000 follow the launch. The factory then reads the default registry
    // range, where 30000 refuses and 30001 accepts.
    scene_.accepting_ports = {30001};
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(factory.create(), &scene_);
    EXPECT_EQ(lists(), 20u) << "one before the launch, 19 after it";
    EXPECT_EQ(standin::recordedSleeps(), std::vector<DWORD>(19, 1000));
    EXPECT_EQ(world_.calls, (Calls{"nox_get_scene_api 7 20", "nox_get_query_api 7 20", "launch_renderer 7 20",
                                   "read_live_link_ports 5 20"}));
    EXPECT_EQ(connects(), (Calls{"connect 127.0.0.1 30000 1", "connect 127.0.0.1 30001 1"}));
    EXPECT_EQ(factory.instance_port(), 0);
}

TEST_F(LinkFactoryConnect, OnlyABusyRendererAndNoneAppearsAfterTheLaunch) {
    // The only renderer is version 10 with a busy scene, and its port 27001 is never tried. After
    // the launch its reply repeats 19 times, then all four range ports 30000 to 30003 are tried
    // and refused.
    query_.set_renderers({renderer(10, 101, 27001, "scene_busy.xml")});
    scene_.accepting_ports = {27001};
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name("Model");
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoPort);
    EXPECT_EQ(world_.calls.back(), "read_live_link_ports 5 20") << "the range is tried all the same";
    EXPECT_EQ(connects().size(), 4u);
    EXPECT_EQ(connects().front(), "connect 127.0.0.1 30000 1");
    EXPECT_EQ(standin::recordedSleeps().size(), 19u);
}

TEST_F(LinkFactoryConnect, NoLaunchWhenARendererFits) {
    // A fitting, accepting renderer on the first listing means no launch, no pause and no registry
    // read.
    oneEmptyRenderer(kAccepting);
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(factory.create(), &scene_);
    EXPECT_EQ(world_.calls, (Calls{"nox_get_scene_api 7 20", "nox_get_query_api 7 20"}));
    EXPECT_TRUE(standin::recordedSleeps().empty());
    EXPECT_EQ(factory.instance_port(), 27001);
}

TEST_F(LinkFactoryConnect, TheIdGoesToTheSceneBeforeTheQueryInterfaceIsAsked) {
    oneEmptyRenderer(kAccepting);
    nox::RepeatLinkFactory factory;
    factory.create();
    EXPECT_EQ(world_.scene_calls_when_query_asked, (Calls{"set_id 1"}));
}

// ------------------------------------------------------------- lifecycle

TEST_F(LinkFactoryConnect, ASecondCreateReturnsTheSameInterfaceWithoutAskingAgainAndClearsTheError) {
    // The first create fails for lack of a scene, and the second, with a scene, connects normally.
    // A failed create therefore leaves the factory able to try again.
    world_.scene = nullptr;
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoSceneApi);

    world_.scene = &scene_;
    oneEmptyRenderer(kAccepting);
    EXPECT_EQ(factory.create(), &scene_);
    EXPECT_EQ(factory.last_error(), "");
    // Snapshots taken after the successful create. The third create must add no loader call and no
    // query call.
    const Calls before = world_.calls;
    const size_t queries = query_.calls.size();

    EXPECT_EQ(factory.create(), &scene_);
    EXPECT_EQ(factory.last_error(), "");
    EXPECT_EQ(world_.calls, before);
    EXPECT_EQ(query_.calls.size(), queries);
    // A single connect in the scene's log shows the third create reused the existing connection.
    EXPECT_EQ(connects(), (Calls{"connect localhost 27001 4"}));
}

TEST_F(LinkFactoryConnect, ReleaseDisconnectsThenUnloadsOnce) {
    oneEmptyRenderer(kAccepting);
    nox::RepeatLinkFactory factory;
    ASSERT_EQ(factory.create(), &scene_);
    // Cleared so that only the calls made by release are compared.
    world_.calls.clear();
    factory.release();
    EXPECT_EQ(scene_.calls.back(), "disconnect");
    EXPECT_EQ(world_.calls, (Calls{"unload_live_library"}));
    factory.release();
    EXPECT_EQ(world_.calls, (Calls{"unload_live_library"})) << "a second release does nothing";
    EXPECT_EQ(std::count(scene_.calls.begin(), scene_.calls.end(), "disconnect"), 1);
}

TEST_F(LinkFactoryConnect, TheDestructorReleasesAConnectedScene) {
    oneEmptyRenderer(kAccepting);
    {
        nox::RepeatLinkFactory factory;
        ASSERT_EQ(factory.create(), &scene_);
        world_.calls.clear();
    }
    // Leaving the scope destroys the factory, which must disconnect and unload just as release
    // does.
    EXPECT_EQ(scene_.calls.back(), "disconnect");
    EXPECT_EQ(world_.calls, (Calls{"unload_live_library"}));
}

TEST_F(LinkFactoryConnect, AFailedConnectionLeavesTheLibraryLoadedAndTheSceneUntouched) {
    // With the connection refused, neither release nor the destructor may unload the library or
    // disconnect the scene.
    oneEmptyRenderer(kRefusing);
    {
        nox::RepeatLinkFactory factory;
        EXPECT_EQ(factory.create(), nullptr);
        factory.release();
    }
    EXPECT_EQ(std::count(world_.calls.begin(), world_.calls.end(), "unload_live_library"), 0);
    EXPECT_EQ(std::count(scene_.calls.begin(), scene_.calls.end(), "disconnect"), 0);
}

TEST_F(LinkFactoryConnect, OnAttachWritesNothing) {
    oneEmptyRenderer(kAccepting);
    nox::RepeatLinkFactory factory;
    ASSERT_EQ(factory.create(), &scene_);
    const Calls before = scene_.calls;
    // on_attach with a null argument must leave the scene's log unchanged.
    factory.on_attach(nullptr);
    EXPECT_EQ(scene_.calls, before);
}

TEST_F(LinkFactoryConnect, TheModelSetRendererIsPreferredAndReported) {
    // Both renderers fit 9 to 10 and accept connections. With accept-any set, the factory still
    // picks pid 102, whose scene holds the model set, over pid 101, which is listed first.
    query_.set_renderers({renderer(10, 101, 27001, "scene_empty.xml"),
                          renderer(9, 102, 27002, "scene_model_depth4.xml")});
    scene_.accepting_ports = {27001, 27002};
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name("Model");
    factory.set_accept_any_instance(true);
    factory.set_version_range(9, 10);
    ASSERT_EQ(factory.create(), &scene_);
    EXPECT_TRUE(factory.model_set_found());
    EXPECT_EQ(factory.instance_port(), 27002);
}

}  // namespace
