#include "platform/host/scene_summary.h"

#include <filesystem>
#include <system_error>

namespace host {

namespace {

void count(const renderer::Group& group, SceneSummary& summary) {
    for (const renderer::Object& object : group.objects) {
        ++summary.objects;
        if (object.geometryKind == "nurbs") ++summary.nurbsObjects;
        summary.triangles += static_cast<long>(object.mesh.triangles.size() / 3);
        summary.materials += static_cast<long>(object.materials.size());
    }
    summary.materials += static_cast<long>(group.materials.size());
    summary.animations += static_cast<long>(group.animations.size());
    for (const renderer::Group& child : group.groups) count(child, summary);
}

std::string plural(long n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

SceneSummary summarizeScene(const renderer::Scene& scene) {
    SceneSummary summary;
    count(scene.root, summary);
    summary.materials += static_cast<long>(scene.materials.size());
    summary.cameras = static_cast<long>(scene.cameras.size());
    return summary;
}

SceneSummary summarizeSceneFile(const std::string& path) {
    renderer::Scene scene;
    renderer::ReadError error;
    const bool read = renderer::readSceneFile(path, scene, error);
    SceneSummary summary = summarizeScene(scene);
    summary.read = read;
    if (!read) summary.error = error.message();
    std::error_code ignored;
    summary.bytes = std::filesystem::file_size(path, ignored);
    if (ignored) summary.bytes = 0;
    return summary;
}

std::string describe(const SceneSummary& summary) {
    std::string text = plural(summary.objects, "object") + " (" + std::to_string(summary.nurbsObjects) + " NURBS), " +
                       plural(summary.triangles, "triangle") + ", " + plural(summary.materials, "material") + ", " +
                       plural(summary.cameras, "camera") + ", " + plural(summary.animations, "animation") + ", " +
                       plural(static_cast<long>(summary.bytes), "byte");
    if (!summary.read) text += "; does not read back: " + summary.error;
    return text;
}

}  // namespace host
