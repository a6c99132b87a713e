#pragma once
// The query interface: lists the renderers announced in the announce folder
// and fetches the selected one's scene over its loopback port. Each returned
// text stays valid until the next call of the same operation.

#include <optional>
#include <string>

#include "importers/sceneapi/dev/noxLive_api.h"
#include "platform/livelink/announcement.h"

namespace livelink {

class LiveQuery : public noxQuery_api {
public:
    // The running renderers (see instancesXml), oldest first; null when
    // none runs.
    const char* list_instances() override;
    bool select_instance(int64_t process_id) override;
    void reserved_2() override {}
    void release_instance() override;
    void reserved_4() override {}
    void reserved_5() override {}
    const char* instance_scene_xml() override;

private:
    std::string instances_;
    std::string scene_;
    std::optional<Announcement> selected_;
};

}  // namespace livelink
