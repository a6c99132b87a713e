/*
 * Answers the query interface from the renderers' announcements in the announce folder and from
 * one scene request sent over the selected renderer's loopback port. The list and the selection
 * reread the folder on each call; the selection keeps a copy of the announcement, and that copy's
 * port serves each later scene request.
 */
#include "platform/livelink/live_query.h"

#include "platform/livelink/loopback.h"
#include "platform/livelink/wire_protocol.h"

namespace livelink {
namespace {

// At most 16 << 20 = 16,777,216 bytes of scene XML are kept; a longer reply fails the query and
// returns null rather than a cut text.
constexpr size_t kMaxSceneReply = 16u << 20;
constexpr int kQueryTimeoutMs = 2000;

}  // namespace

const char* LiveQuery::list_instances() {
    const std::vector<Announcement> renderers = readAnnouncements(announceDirectory());
    if (renderers.empty()) {
        instances_.clear();
        return nullptr;
    }
    instances_ = instancesXml(renderers);
    return instances_.c_str();
}

bool LiveQuery::select_instance(int64_t process_id) {
    // Cleared first, so a process id that is no longer announced leaves nothing selected rather
    // than the earlier renderer.
    selected_.reset();
    for (const Announcement& renderer : readAnnouncements(announceDirectory())) {
        if (renderer.process_id == process_id) {
            selected_ = renderer;
            return true;
        }
    }
    return false;
}

void LiveQuery::release_instance() { selected_.reset(); }

const char* LiveQuery::instance_scene_xml() {
    scene_.clear();
    if (!selected_ ||
        !requestReply(selected_->livelink_port, kSceneRequest, scene_, kMaxSceneReply, kQueryTimeoutMs)) {
        return nullptr;
    }
    return scene_.c_str();
}

}  // namespace livelink
