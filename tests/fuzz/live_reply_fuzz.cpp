// Renderer replies through the live-link factory's listing and choice. The
// input is a flag byte, then NUL-separated parts: the running-instance reply
// and the scene replies the renderers give in turn.
//
// Properties: only renderers within the version range are listed, and the
// choice is one of the listed renderers or none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RepeatLinkFactory.h"
#include "dev/noxLive_api.h"
#include "fuzz_input.h"

namespace {

class ReplyQuery : public noxQuery_api {
public:
    std::string list_reply;
    std::vector<std::string> scene_replies;
    bool refuse_selection = false;

    const char* list_instances() override { return list_reply.c_str(); }
    bool select_instance(int64_t) override { return !refuse_selection; }
    void reserved_2() override {}
    void release_instance() override {}
    void reserved_4() override {}
    void reserved_5() override {}
    const char* instance_scene_xml() override {
        if (scene_replies.empty()) return nullptr;
        return scene_replies[served_++ % scene_replies.size()].c_str();
    }

private:
    size_t served_ = 0;
};

bool same(const nox::RunningInstance& a, const nox::RunningInstance& b) {
    return a.version_major == b.version_major && a.process_id == b.process_id && a.livelink_port == b.livelink_port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    ReplyQuery query;
    query.refuse_selection = (flags & 4) != 0;
    query.list_reply = input.part();
    while (!input.empty()) query.scene_replies.push_back(input.part());

    nox::RepeatLinkFactory factory;
    factory.set_accept_any_instance((flags & 1) != 0);
    factory.set_model_set_name((flags & 2) != 0 ? "Model" : "");
    const int min_major = 7;
    const int max_major = 20;
    factory.set_version_range(min_major, max_major);

    const std::vector<nox::RunningInstance> listed = factory.list_instances(&query);
    bool listed_in_range = true;
    for (const nox::RunningInstance& r : listed) {
        listed_in_range = listed_in_range && r.version_major >= min_major && r.version_major <= max_major;
    }
    fuzz::require(listed_in_range, "every listed renderer lies in the version range");

    const nox::RunningInstance chosen = factory.choose_instance(&query, listed);
    bool chosen_was_listed = chosen.version_major == 0;
    for (const nox::RunningInstance& r : listed) chosen_was_listed = chosen_was_listed || same(r, chosen);
    fuzz::require(chosen_was_listed, "the choice is a listed renderer or none");
    fuzz::require(!factory.model_set_found() || chosen.version_major != 0, "a found model set names a renderer");
    return 0;
}
