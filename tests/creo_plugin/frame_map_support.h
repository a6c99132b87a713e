#pragma once
// Shared by the frame-file and animation tests: component paths by their
// ids and the frames the plug-in state holds under one.

#include <vector>

#include "creo_plugin/PluginState.h"

namespace testing_support {

inline ComponentPath pathOf(ProMdl owner, const std::vector<int>& ids) {
    ComponentPath path = {};
    ProAsmcomppathInit(owner, ids.data(), static_cast<int>(ids.size()), &path);
    return path;
}

// Null when the state holds no frames under the ids.
inline const std::vector<Matrix4>* framesOf(const PluginState& state, const std::vector<int>& ids) {
    const ComponentPath key = pathOf(nullptr, ids);
    const auto found = state.animationFrames.lower_bound(key);
    return isComponentPathFound(state.animationFrames, found, key) ? &found->second : nullptr;
}

}  // namespace testing_support
