#pragma once
// What an exported scene holds, as the host reports it after Export.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/renderer/scene_model.h"

namespace host {

struct SceneSummary {
    bool read = false;
    std::string error;      // why the file did not read back
    long objects = 0;       // mesh and NURBS objects
    long nurbsObjects = 0;
    long triangles = 0;
    long materials = 0;     // materials defined or given inline
    long cameras = 0;
    long animations = 0;
    std::uint64_t bytes = 0;
};

// What a scene read back holds (its `read` left false, `bytes` 0).
SceneSummary summarizeScene(const renderer::Scene& scene);

// Reads the scene file back with the renderer's reader, one statement at a
// time (renderer::StatementReader, entering groups): memory stays bounded by the largest object
// whatever the file's size. A file that does not read back is summarised
// up to its first error.
SceneSummary summarizeSceneFile(const std::filesystem::path& path);

// "12 objects (6 NURBS), 96 triangles, 3 materials, 2 cameras, 1 animation, 4096 bytes"
std::string describe(const SceneSummary& summary);

}  // namespace host
