#pragma once
// The renderer's check of a stored scene: read back, and drawn into its
// preview picture when it reads. The work runs in a child process, so the
// renderer's own memory stays bounded by its buffers whatever the scene
// holds, and no scene can take the renderer down.

#include <string>

namespace renderer {

struct SceneCheck {
    bool readsBack = false;
    std::string problem;  // why it does not read back, or why the picture failed
};

SceneCheck checkStoredScene(const std::string& scenePath, const std::string& picturePath);

}  // namespace renderer
