#pragma once
// Doubles for the live-link factory's tests: a query interface that answers
// from a script and logs every call, a live scene that accepts connections
// only where told, and the replies of the query interface built from
// renderer records or read from tests/data/livelink/replies.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "RepeatLinkFactory.h"
#include "dev/noxLive_api.h"
#include "scene_test_support.h"

namespace link_test {

inline std::string reply_file(const std::string& name) {
    const std::string path = std::string(VELLORA_TEST_DATA_DIR) + "/livelink/replies/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The running-instance reply as the live library writes it.
inline std::string instances_reply(const std::vector<nox::RunningInstance>& renderers) {
    std::string xml = "<instances>\n";
    for (const nox::RunningInstance& r : renderers) {
        xml += " <instance>\n  <version_major>" + std::to_string(r.version_major) + "</version_major>\n" +
               "  <process_id>" + std::to_string(r.process_id) + "</process_id>\n" + "  <livelink_port>" +
               std::to_string(r.livelink_port) + "</livelink_port>\n </instance>\n";
    }
    return xml + "</instances>\n";
}

// One scripted renderer: how the query interface answers for it.
struct ScriptedRenderer {
    nox::RunningInstance record;
    std::optional<std::string> scene;  // null reply when absent
    bool selectable = true;
};

// Answers list_instances from a sequence of replies (the last one repeats)
// and the scene calls from the scripted renderers; logs every call.
class ScriptedQuery : public noxQuery_api {
public:
    std::vector<std::optional<std::string>> list_replies;
    std::map<int64_t, ScriptedRenderer> renderers;
    std::vector<std::string> calls;

    ScriptedQuery() = default;
    explicit ScriptedQuery(const std::vector<ScriptedRenderer>& scripted) { set_renderers(scripted); }
    virtual ~ScriptedQuery() = default;

    // One list reply naming the renderers in their order, and their scenes.
    void set_renderers(const std::vector<ScriptedRenderer>& scripted) {
        std::vector<nox::RunningInstance> records;
        for (const ScriptedRenderer& r : scripted) {
            records.push_back(r.record);
            renderers[r.record.process_id] = r;
        }
        list_replies = {instances_reply(records)};
    }

    const char* list_instances() override {
        calls.push_back("list_instances");
        if (list_replies.empty()) return nullptr;
        const size_t index = std::min(lists_served_++, list_replies.size() - 1);
        const std::optional<std::string>& reply = list_replies[index];
        return reply ? reply->c_str() : nullptr;
    }
    bool select_instance(int64_t process_id) override {
        calls.push_back("select " + std::to_string(process_id));
        auto found = renderers.find(process_id);
        selected_ = found != renderers.end() && found->second.selectable ? &found->second : nullptr;
        return selected_ != nullptr;
    }
    void reserved_2() override { calls.push_back("reserved_2"); }
    void release_instance() override {
        calls.push_back("release");
        selected_ = nullptr;
    }
    void reserved_4() override { calls.push_back("reserved_4"); }
    void reserved_5() override { calls.push_back("reserved_5"); }
    const char* instance_scene_xml() override {
        calls.push_back("scene_xml");
        if (selected_ == nullptr || !selected_->scene) return nullptr;
        return selected_->scene->c_str();
    }

private:
    size_t lists_served_ = 0;
    ScriptedRenderer* selected_ = nullptr;
};

// A live scene that records connect and disconnect with the other calls and
// accepts a connection only on the ports it is told.
class LiveSceneDouble : public scene_test::RecordingScene {
public:
    std::set<int> accepting_ports;

    bool connect(const char* host, int port, int mode) override {
        calls.push_back("connect " + std::string(host != nullptr ? host : "null") + " " + std::to_string(port) +
                        " " + std::to_string(mode));
        return accepting_ports.count(port) > 0;
    }
    bool disconnect() override {
        calls.push_back("disconnect");
        return true;
    }
};

inline nox::RunningInstance record(int version, int64_t pid, int port = 0) {
    nox::RunningInstance r;
    r.version_major = version;
    r.process_id = pid;
    r.livelink_port = port;
    return r;
}

inline std::tuple<int, int64_t, int> fields(const nox::RunningInstance& r) {
    return std::make_tuple(r.version_major, r.process_id, r.livelink_port);
}

}  // namespace link_test
