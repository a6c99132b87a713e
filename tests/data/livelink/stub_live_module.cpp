// Stand-ins for broken live-link libraries, for the loader's and the
// factory's tests. One source, four builds chosen by STUB_VARIANT:
//   1  no "vellora_live_initialize" export at all;
//   2  the export returns null;
//   3  the export returns a live object without interfaces, whose
//      destruction the test can watch through "stub_watch_destruction";
//   4  the live object has a scene interface (writing nowhere) but no
//      query interface.

#include "importers/sceneapi/dev/noxLive_api.h"

#ifdef _WIN32
#define STUB_EXPORT extern "C" __declspec(dllexport)
#else
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if STUB_VARIANT == 1

STUB_EXPORT int stub_variant() { return 1; }

#elif STUB_VARIANT == 2

STUB_EXPORT noxLive_api* vellora_live_initialize() { return nullptr; }

#elif STUB_VARIANT == 3

namespace {

int* destructions = nullptr;

class EmptyLive : public noxLive_api {
public:
    ~EmptyLive() override {
        if (destructions != nullptr) ++*destructions;
    }
    noxScene_api* get_scene_api() override { return nullptr; }
    noxQuery_api* get_query_api() override { return nullptr; }
};

}  // namespace

STUB_EXPORT noxLive_api* vellora_live_initialize() { return new EmptyLive; }
STUB_EXPORT void stub_watch_destruction(int* counter) { destructions = counter; }

#elif STUB_VARIANT == 4

#include "importers/sceneapi/noxScene_api_file.h"

namespace {

class SceneOnlyLive : public noxLive_api {
public:
    noxScene_api* get_scene_api() override { return &scene_; }
    noxQuery_api* get_query_api() override { return nullptr; }

private:
    noxScene_api_file scene_{nullptr, false};
};

}  // namespace

STUB_EXPORT noxLive_api* vellora_live_initialize() { return new SceneOnlyLive; }

#endif
