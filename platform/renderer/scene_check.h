#pragma once
// The renderer's check of a stored scene: read back, and drawn into its
// preview picture when it reads. The work runs in a child process, so the
// renderer's own memory stays bounded by its buffers whatever the scene
// holds, and no scene can take the renderer down.

#include <cstddef>
#include <string>

namespace renderer {

struct SceneCheck {
    bool readsBack = false;
    std::string problem;  // why it does not read back, or why the picture failed
};

SceneCheck checkStoredScene(const std::string& scenePath, const std::string& picturePath);

// The child's side, in one report of at most kMaxCheckReport bytes: "R"
// when the scene reads back, "N" when it does not, then any problem text.
constexpr size_t kMaxCheckReport = 4096;
std::string sceneCheckReport(const std::string& scenePath, const std::string& picturePath);

// The parent's reading of a report; an empty one means the child ended
// without reporting (a crash of the reader).
SceneCheck checkFromReport(const std::string& report);

#ifdef _WIN32
// Windows has no fork: the check runs in the renderer's own program started
// as "vellora_renderer --check-scene <scene> <picture>", which writes its
// report to standard output and ends. So only that program checks scenes
// there.
constexpr const char* kCheckSceneOption = "--check-scene";
int reportSceneCheck(const char* scenePath, const char* picturePath);
#endif

}  // namespace renderer
