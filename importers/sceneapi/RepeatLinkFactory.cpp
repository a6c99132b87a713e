#include "RepeatLinkFactory.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "LiveInstanceXml.h"
#include "LiveReplyParser.h"
#include "importers/sceneapi/dev/velloralive_loader.h"
#include "importers/sceneapi/install_lookup.h"
#include "noxScene_api.h"
#include "platform/windows/win_services.h"

namespace nox {
namespace {

constexpr char kLoopbackName[] = "localhost";
constexpr char kLoopbackAddress[] = "127.0.0.1";
// Connection modes of the live library: to a listed renderer, to a port of
// the configured range.
constexpr int kModeListedRenderer = 4;
constexpr int kModePortRange = 1;
// The registry range belongs to every installed renderer, not only to the
// versions this factory is configured for.
constexpr int kPortRangeMinMajor = 5;
constexpr int kPortRangeMaxMajor = 20;
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

constexpr char kConnectFailed[] = "Failed to connect. ";
constexpr char kNoSceneApi[] = "Could not get a scene api. Please check your Vellora installation.\n";
constexpr char kNoQueryApi[] = "Could not get a query api. Please check your Vellora installation.\n";
constexpr char kLaunchFailed[] = "Unabled to launch Vellora. Please check your Vellora installation.";
constexpr char kNoPortConnected[] =
    "Could not connect on any known port. Please check your Vellora installation and Live Link settings.";

// A renderer's number as its reply states it; false when the element is
// missing or empty.
bool read_number(const TiXmlElement* renderer, const char* name, int& value) {
    return read_element_number(find_element_by_name(renderer, name), value);
}

}  // namespace

RepeatLinkFactory::RepeatLinkFactory() = default;

RepeatLinkFactory::~RepeatLinkFactory() { release(); }

noxScene_api* RepeatLinkFactory::create() {
    last_error_.clear();
    if (api_ != nullptr) return api_;
    if (connect()) return api_;
    last_error_ = kConnectFailed + last_error_;
    return nullptr;
}

void RepeatLinkFactory::on_attach(noxSceneapi_oo* /*wrapper*/) {}

void RepeatLinkFactory::release() {
    if (api_ == nullptr) return;
    // The live scene confirms, as it disconnects, that the renderer took
    // every byte; a renderer gone or stalled mid-scene did not.
    scene_delivered_ = api_->disconnect();
    unload_live_library();
    api_ = nullptr;
}

void RepeatLinkFactory::set_model_set_name(std::string name) { model_set_name_ = std::move(name); }

void RepeatLinkFactory::set_accept_any_instance(bool accept) { accept_any_ = accept; }

void RepeatLinkFactory::set_version_range(int min_major, int max_major) {
    min_major_ = min_major;
    max_major_ = max_major;
}

bool RepeatLinkFactory::model_set_found() const { return model_set_found_; }

const std::string& RepeatLinkFactory::last_error() const { return last_error_; }

bool RepeatLinkFactory::scene_delivered() const { return scene_delivered_; }

int RepeatLinkFactory::instance_port() const { return instance_port_; }

bool RepeatLinkFactory::connect() {
    scene_delivered_ = false;
    api_ = nox_get_scene_api(min_major_, max_major_);
    if (api_ == nullptr) {
        last_error_ = kNoSceneApi;
        return false;
    }
    api_->set_id(static_cast<unsigned>(first_id_));
    noxQuery_api* query = nox_get_query_api(min_major_, max_major_);
    if (query == nullptr) {
        last_error_ = kNoQueryApi;
        api_ = nullptr;
        return false;
    }

    RunningInstance chosen = choose_instance(query, list_instances(query));
    if (chosen.version_major == 0) {
        if (!launch_renderer(min_major_, max_major_)) {
            last_error_ = kLaunchFailed;
            api_ = nullptr;
            return false;
        }
        // The renderer needs a while to come up and announce itself.
        for (int repetition = 1; repetition < tries_ && chosen.version_major == 0; ++repetition) {
            chosen = choose_instance(query, list_instances(query));
            Sleep(static_cast<DWORD>(sleep_ms_));
        }
    }

    const int port = chosen.livelink_port;
    if (!connect_to_port(port)) {
        last_error_ = kNoPortConnected;
        api_ = nullptr;  // the live library stays loaded
        return false;
    }
    instance_port_ = port;
    return true;
}

bool RepeatLinkFactory::connect_to_port(int port) {
    // A renderer that announced a port is asked there alone.
    if (port >= 1) return api_->connect(kLoopbackName, port, kModeListedRenderer);

    int first = -1;
    int last = -1;
    const int code = read_live_link_ports(first, last, kPortRangeMinMajor, kPortRangeMaxMajor);
    if (code == kFirstPortMissing || code == kNoInstallation || first > last) return false;
    // Only TCP ports can answer; a range stretching far beyond them would
    // keep the host's user-interface thread busy for hours.
    for (int candidate = std::max(first, kLowestPort); candidate <= std::min(last, kHighestPort); ++candidate) {
        if (api_->connect(kLoopbackAddress, candidate, kModePortRange)) return true;
    }
    return false;
}

std::vector<RunningInstance> RepeatLinkFactory::list_instances(noxQuery_api* query) {
    std::vector<RunningInstance> instances;
    if (query == nullptr) return instances;
    TiXmlDocument reply;
    if (!parse_live_reply(query->list_instances(), reply)) return instances;

    for (const TiXmlElement* renderer = reply.RootElement()->FirstChildElement(); renderer != nullptr;
         renderer = renderer->NextSiblingElement()) {
        int version = 0;
        if (!read_number(renderer, "version_major", version)) continue;
        if (version < min_major_ || version > max_major_) continue;
        int process_id = 0;
        int port = 0;
        if (!read_number(renderer, "process_id", process_id) || !read_number(renderer, "livelink_port", port)) {
            continue;
        }
        RunningInstance instance;
        instance.version_major = version;
        instance.process_id = process_id;
        instance.livelink_port = port;
        instances.push_back(instance);
    }
    return instances;
}

RunningInstance RepeatLinkFactory::choose_instance(noxQuery_api* query, std::vector<RunningInstance> instances) {
    RunningInstance best_empty;
    RunningInstance best_any;
    RunningInstance best_model_set;
    if (query != nullptr) {
        for (const RunningInstance& instance : instances) {
            if (!query->select_instance(instance.process_id)) continue;
            TiXmlDocument scene;
            // A reply without a root element is no scene, as no reply is.
            if (parse_live_reply(query->instance_scene_xml(), scene)) {
                const TiXmlElement* root = scene.RootElement();
                const bool empty = scene_is_empty(root);
                const bool found =
                    !model_set_name_.empty() &&
                    find_active_model_set(root, model_set_name_, model_set_search_depth(instance.version_major)) !=
                        nullptr;
                if (empty && instance.version_major > best_empty.version_major) best_empty = instance;
                if (accept_any_ && instance.version_major > best_any.version_major) best_any = instance;
                if (found && instance.version_major > best_model_set.version_major) best_model_set = instance;
            }
            query->release_instance();
        }
    }

    model_set_found_ = best_model_set.version_major >= 1;
    if (model_set_found_) return best_model_set;
    if (best_any.version_major >= 1) return best_any;
    if (best_empty.version_major >= 1) return best_empty;
    return RunningInstance();
}

}  // namespace nox
