#pragma once
// The factory that hands the scene live to a running renderer: it picks a
// renderer by what its scene shows, starts one when none fits, waits for it
// and connects the live scene interface to its port.

#include <cstdint>
#include <string>
#include <vector>

#include "LightFactory.h"

class noxScene_api;
class noxQuery_api;

namespace nox {

// One running renderer as the query interface lists it.
struct RunningInstance {
    int version_major = 0;  // 0: no renderer
    int64_t process_id = 0;
    int livelink_port = 0;  // 0 or less: none announced
};

class RepeatLinkFactory : public LightFactory {
public:
    RepeatLinkFactory();
    ~RepeatLinkFactory() override;

    RepeatLinkFactory(const RepeatLinkFactory&) = delete;
    RepeatLinkFactory& operator=(const RepeatLinkFactory&) = delete;

    // The connected live scene interface, or null with last_error() set.
    noxScene_api* create() override;
    void on_attach(noxSceneapi_oo* wrapper) override;
    // Disconnects the live scene, which ends the scene sent over it, and
    // unloads the live library.
    void release() override;

    void set_model_set_name(std::string name);
    void set_accept_any_instance(bool accept);
    void set_version_range(int min_major, int max_major);
    // Whether the last choice found the model set in the chosen renderer's scene.
    bool model_set_found() const;
    const std::string& last_error() const;
    // Whether the last release found the whole scene taken by the renderer;
    // false before any release that ended a link, and when the link broke.
    bool scene_delivered() const;
    // The chosen renderer's announced port once connected (0 or less when a
    // port of the registry range was used).
    int instance_port() const;

    bool connect();
    std::vector<RunningInstance> list_instances(noxQuery_api* query);
    RunningInstance choose_instance(noxQuery_api* query, std::vector<RunningInstance> instances);

private:
    bool connect_to_port(int port);

    int tries_ = 20;
    int sleep_ms_ = 1000;
    noxScene_api* api_ = nullptr;  // owned by the live library
    int min_major_ = 7;
    int max_major_ = 20;
    int instance_port_ = -1;
    std::string model_set_name_;
    // Every caller sets it before create; a busy renderer is not taken unasked.
    bool accept_any_ = false;
    bool model_set_found_ = false;
    bool scene_delivered_ = false;
    std::string last_error_;
    int first_id_ = 1;
};

}  // namespace nox
