#include "platform/livelink/live_scene.h"

namespace livelink {

// Text arrays: a renderer receives the same scene text a file would hold.
LiveScene::LiveScene() : LiveConnection(), noxScene_api_file(LiveConnection::stream(), false) {}

bool LiveScene::connect(const char* host, int port, int mode) { return LiveConnection::open(host, port, mode); }

bool LiveScene::disconnect() { return LiveConnection::close(); }

bool LiveScene::begin_group(const char* name, bool inline_group) {
    const bool opened = noxScene_api_file::begin_group(name, inline_group);
    return opened && !brokenYet();
}

}  // namespace livelink
