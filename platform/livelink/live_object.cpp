// The library's exports: the live object (one per call, owning its live
// scene and its query interface) and, for tests, the state of a live scene.

#include "importers/sceneapi/dev/noxLive_api.h"
#include "platform/livelink/live_query.h"
#include "platform/livelink/live_scene.h"

#include <memory>
#include <new>

#ifdef _WIN32
#define LIVELINK_EXPORT extern "C" __declspec(dllexport)
#else
#define LIVELINK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace livelink {
namespace {

class LiveObject : public noxLive_api {
public:
    LiveObject() : scene_(new (std::nothrow) LiveScene) {
        if (scene_ != nullptr && !scene_->usable()) scene_.reset();
    }
    noxScene_api* get_scene_api() override { return scene_.get(); }
    noxQuery_api* get_query_api() override { return &query_; }

private:
    std::unique_ptr<LiveScene> scene_;
    LiveQuery query_;
};

}  // namespace
}  // namespace livelink

LIVELINK_EXPORT noxLive_api* vellora_live_initialize() {
    try {
        return new livelink::LiveObject;
    } catch (...) {
        return nullptr;
    }
}

// Stand-in control for tests: the link state of a live scene that this
// library handed out (a livelink::LinkState value), -1 for anything else.
LIVELINK_EXPORT int vellora_live_standin_link_state(noxScene_api* scene) {
    const auto* live = dynamic_cast<livelink::LiveScene*>(scene);
    return live != nullptr ? static_cast<int>(live->state()) : -1;
}

// Stand-in control for tests: bytes the live scene has delivered on its
// current or last link, -1 for a scene of another library.
LIVELINK_EXPORT long long vellora_live_standin_bytes_sent(noxScene_api* scene) {
    const auto* live = dynamic_cast<livelink::LiveScene*>(scene);
    return live != nullptr ? static_cast<long long>(live->bytesSent()) : -1;
}
