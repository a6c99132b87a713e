#pragma once
// The renderer's live-link library hands out one live object through its
// export "vellora_live_initialize". Both classes are a binary contract with
// that library: the slot order of their virtual operations never changes.

#include <cstdint>

class noxScene_api;

// Lists the running renderers and reads the scene of one of them as XML.
class noxQuery_api {
public:
    // The running-instance reply, or null when no renderer runs.
    virtual const char* list_instances() = 0;
    // Selects the renderer for the next two calls; false when it cannot be.
    virtual bool select_instance(int64_t process_id) = 0;
    virtual void reserved_2() = 0;
    virtual void release_instance() = 0;
    virtual void reserved_4() = 0;
    virtual void reserved_5() = 0;
    // The selected renderer's scene reply, or null.
    virtual const char* instance_scene_xml() = 0;

protected:
    // Owned by the live object; never deleted through this interface.
    ~noxQuery_api() = default;
};

class noxLive_api {
public:
    virtual ~noxLive_api() = default;
    virtual noxScene_api* get_scene_api() = 0;
    virtual noxQuery_api* get_query_api() = 0;
};

// Signature of the library's export.
typedef noxLive_api* (*vellora_live_initialize_fn)();
