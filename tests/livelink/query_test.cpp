// The live library's query interface: which renderers it lists, and the
// scene of the one selected.

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <fstream>
#include <vector>
#include <string>

#include "platform/livelink/live_query.h"
#include "tests/livelink/temp_installation.h"

namespace {

using livelink_test::TempInstallation;

// Each test fetches the interface afresh through this call; the two arguments are passed as they
// stand.
noxQuery_api* queryApi() { return nox_get_query_api(5, 20); }

// Builds the element that list_instances must give for one announcement: one space before
// <instance>, two before each field, a newline after each line. Only version_major, process_id and
// livelink_port appear. For example, version 9, pid 1234 and port 5000 give " <instance>\n
// <version_major>9</version_major>\n  <process_id>1234</process_id>\n
// <livelink_port>5000</livelink_port>\n </instance>\n".
std::string instanceXml(const livelink::Announcement& a) {
    return " <instance>\n  <version_major>" + std::to_string(a.version_major) + "</version_major>\n  <process_id>" +
           std::to_string(a.process_id) + "</process_id>\n  <livelink_port>" + std::to_string(a.livelink_port) +
           "</livelink_port>\n </instance>\n";
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next call reads the folder.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A test with its own installation, a renderer of version 9 started in it
// and the query interface of the loaded library.
class QueryTest : public ::testing::Test {
protected:
    // A failed ASSERT here only returns from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test. The extra arguments go to the renderer unchanged,
    // as in {"--modelset", "Bracket"}.
    void startRenderer(const std::vector<std::string>& extra = {}) {
        renderer_ = install_.startRenderer(9, extra);
        ASSERT_GT(renderer_, 0);
        query_ = queryApi();
        ASSERT_NE(query_, nullptr);
    }

    // Gtest builds the fixture anew for each test, so each test gets an installation of its own.
    TempInstallation install_;
    pid_t renderer_ = -1;
    noxQuery_api* query_ = nullptr;
};

// Only an installation exists and no renderer has started. Our own process id is a live pid but
// not a renderer's, so selecting it fails and all three calls give their empty answer.
TEST(Query, NoRendererMeansNoReply) {
    TempInstallation install;
    noxQuery_api* query = queryApi();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->list_instances(), nullptr);
    EXPECT_FALSE(query->select_instance(livelink_test::currentProcessId()));
    EXPECT_EQ(query->instance_scene_xml(), nullptr);
}

// The older renderer has version 9 and the newer one version 6. The check below that renderers[0]
// is the older one shows the order follows start time, not version number.
TEST(Query, ListsRunningRenderersOldestFirst) {
    TempInstallation install;
    const pid_t older = install.startRenderer(9);
    const pid_t newer = install.startRenderer(6);
    ASSERT_GT(older, 0);
    ASSERT_GT(newer, 0);
    const auto renderers = install.runningRenderers();
    ASSERT_EQ(renderers.size(), 2u);
    const char* reply = queryApi()->list_instances();
    ASSERT_NE(reply, nullptr);
    // The whole text is compared: a root with its own lines and one instance per renderer in that
    // order.
    EXPECT_EQ(std::string(reply), "<instances>\n" + instanceXml(renderers[0]) + instanceXml(renderers[1]) + "</instances>\n");
    EXPECT_EQ(renderers[0].process_id, older);

    // The shape the factory reads: one child of the root per renderer.
    TiXmlDocument document;
    // Parsed again with TinyXML to check the structure a reader sees, not just the bytes.
    document.Parse(reply);
    ASSERT_NE(document.RootElement(), nullptr);
    const TiXmlElement* first = document.RootElement()->FirstChildElement();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->FirstChildElement("version_major")->GetText(), "9");
    EXPECT_STREQ(first->FirstChildElement("process_id")->GetText(), std::to_string(older).c_str());
    // The second instance has no next sibling, so there are exactly two.
    EXPECT_EQ(first->NextSiblingElement()->NextSiblingElement(), nullptr);
}

TEST(Query, IgnoresAnnouncementsOfGoneProcessesAndBrokenFiles) {
    TempInstallation install;
    const pid_t live = install.startRenderer(9);
    ASSERT_GT(live, 0);
    // A process that has ended, and our own pid with a start time that is
    // not ours (a reused pid), both announced in due form.
    const pid_t gone = install.spawn({livelink_test::programThatEndsAtOnce()});
    // Waiting for the exit makes sure the pid is gone before its announcement is written.
    ASSERT_TRUE(TempInstallation::waitForExit(gone, 2000));
    const std::string folder = install.announceFolder();
    writeFile(livelink::announcementPath(folder, gone),
              "version_major 9\nprocess_id " + std::to_string(gone) +
                  "\nlivelink_port 1\nprocess_start 1\nannounced_ns 1\n");
    // Our own pid is alive, but start time 1 is not ours, so it must be rejected.
    writeFile(livelink::announcementPath(folder, livelink_test::currentProcessId()),
              "version_major 9\nprocess_id " + std::to_string(livelink_test::currentProcessId()) +
                  "\nlivelink_port 1\nprocess_start 1\nannounced_ns 1\n");
    // The next three files are broken in different ways: text not in the key-value form, too few
    // fields, and values out of range or not numbers.
    writeFile(folder + "/renderer_1.announce", "garbage\n\xff\xfe");
    writeFile(folder + "/renderer_2.announce", "version_major 9\nprocess_id 1\n");
    writeFile(folder + "/renderer_3.announce",
              "version_major 99999999999999999999\nprocess_id -5\nlivelink_port 70000\nprocess_start x\n");
    const auto renderers = install.runningRenderers();
    // Of six announcements, only the live renderer's survives.
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0].process_id, live);
    const char* reply = queryApi()->list_instances();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply), "<instances>\n" + instanceXml(renderers[0]) + "</instances>\n");
}

TEST_F(QueryTest, SelectedRendererAnswersWithItsScene) {
    ASSERT_NO_FATAL_FAILURE(startRenderer({"--modelset", "Bracket"}));
    ASSERT_TRUE(query_->select_instance(renderer_));
    const char* xml = query_->instance_scene_xml();
    ASSERT_NE(xml, nullptr);
    // The renderer was started with --modelset Bracket, so that set shows as active, holding a
    // group of the same name.
    EXPECT_EQ(std::string(xml),
              "<vellora_scene>\n <scene>\n  <modelsets>\n   <modelset name=\"Bracket\" modelset=\"active\">\n"
              "    <group name=\"Bracket\"/>\n   </modelset>\n  </modelsets>\n </scene>\n</vellora_scene>\n");
    query_->release_instance();
    // After release_instance the scene query answers null, so the selection is gone.
    EXPECT_EQ(query_->instance_scene_xml(), nullptr);
}

TEST_F(QueryTest, UnknownProcessIsNotSelected) {
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    // A pid far above the renderer's, 0 and -1 are all refused, and no selection is left behind.
    EXPECT_FALSE(query_->select_instance(renderer_ + 100000));
    EXPECT_FALSE(query_->select_instance(0));
    EXPECT_FALSE(query_->select_instance(-1));
    EXPECT_EQ(query_->instance_scene_xml(), nullptr);
}

TEST_F(QueryTest, RendererGoneAfterSelectionGivesNoScene) {
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    ASSERT_TRUE(query_->select_instance(renderer_));
    // The selection outlives the renderer's process, but the scene query then finds no one to
    // answer.
    TempInstallation::killRenderer(renderer_);
    EXPECT_EQ(query_->instance_scene_xml(), nullptr);
    query_->release_instance();
}

// Each reply points into storage the library keeps. Between taking the pointers and reading them,
// the test calls only other kinds of function: release and reserved_2, 4 and 5.
TEST_F(QueryTest, RepliesStayValidUntilTheNextCallOfTheSameKind) {
    ASSERT_NO_FATAL_FAILURE(startRenderer());
    const char* list = query_->list_instances();
    ASSERT_NE(list, nullptr);
    const std::string listCopy = list;
    ASSERT_TRUE(query_->select_instance(renderer_));
    const char* scene = query_->instance_scene_xml();
    ASSERT_NE(scene, nullptr);
    const std::string sceneCopy = scene;
    query_->release_instance();
    query_->reserved_2();
    query_->reserved_4();
    query_->reserved_5();
    EXPECT_EQ(std::string(list), listCopy);
    EXPECT_EQ(std::string(scene), sceneCopy);
}

TEST(Query, EmptyRendererSceneReadsAsEmpty) {
    TempInstallation install;
    // Both versions are started in one installation, so the version 6 renderer is still running
    // when version 9 starts.
    for (const int version : {6, 9}) {
        const pid_t pid = install.startRenderer(version);
        ASSERT_GT(pid, 0);
        noxQuery_api* query = queryApi();
        ASSERT_TRUE(query->select_instance(pid));
        TiXmlDocument document;
        // The scene is parsed before release_instance, while the selection holds.
        document.Parse(query->instance_scene_xml());
        query->release_instance();
        // Empty: the root's first child has no child element with children.
        const TiXmlElement* scene = document.RootElement()->FirstChildElement();
        ASSERT_NE(scene, nullptr);
        // Elements may exist under <scene>, but none of them may hold a child element.
        for (const TiXmlElement* child = scene->FirstChildElement(); child; child = child->NextSiblingElement()) {
            EXPECT_EQ(child->FirstChildElement(), nullptr) << version;
        }
    }
}

TEST(Query, InstancesXmlOfNothingIsAnEmptyRoot) {
    // An empty list still gives the root element, with nothing between its tags.
    EXPECT_EQ(livelink::instancesXml({}), "<instances>\n</instances>\n");
}

}  // namespace
