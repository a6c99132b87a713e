/*
 * Sums what an exported scene holds, either from a scene already read or by reading a scene file
 * back. `count` walks a group and all its nested groups, adding objects, NURBS objects, triangles,
 * materials and animations. `add` merges one partial summary into a running total, and `describe`
 * turns the totals into one line of text. `summarizeSceneFile` reads the file one statement at a
 * time and treats each statement as its own small scene. So only one statement's scene is in
 * memory at once, and the counts are the sum over all statements.
 */
#include "platform/host/scene_summary.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/host/host_paths.h"

namespace host {

namespace {

void count(const renderer::Group& group, SceneSummary& summary) {
    for (const renderer::Object& object : group.objects) {
        ++summary.objects;
        if (object.geometryKind == "nurbs") ++summary.nurbsObjects;
        // The triangle list holds three entries per triangle, so 96 entries count as 32 triangles.
        summary.triangles += static_cast<long>(object.mesh.triangles.size() / 3);
        summary.materials += static_cast<long>(object.materials.size());
    }
    summary.materials += static_cast<long>(group.materials.size());
    summary.animations += static_cast<long>(group.animations.size());
    // Recursion covers nested groups to any depth, adding into the same summary.
    for (const renderer::Group& child : group.groups) count(child, summary);
}

void add(const SceneSummary& part, SceneSummary& total) {
    total.objects += part.objects;
    total.nurbsObjects += part.nurbsObjects;
    total.triangles += part.triangles;
    total.materials += part.materials;
    total.cameras += part.cameras;
    total.animations += part.animations;
}

std::string plural(long n, const char* word) {
    // Only 1 is singular: plural(1, "camera") gives "1 camera", and plural(0, "camera") gives "0
    // cameras".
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

SceneSummary summarizeSceneFile(const std::filesystem::path& path) {
    SceneSummary summary;
    std::error_code ignored;
    // With an error code, file_size reports failure by returning the largest value rather than
    // throwing, so the size is reset to 0.
    summary.bytes = std::filesystem::file_size(path, ignored);
    if (ignored) summary.bytes = 0;
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) {
        summary.error = renderer::ReadError{0, "a readable file " + utf8Of(path)}.message();
        return summary;
    }
    renderer::StatementReader statements(file, renderer::opensGroup);
    // readScene takes a list of statements, so each statement is wrapped in a one-element list and
    // read as a scene of its own.
    std::vector<renderer::Statement> statement(1);
    renderer::StatementReader::Result result;
    while ((result = statements.next(statement[0])) == renderer::StatementReader::Result::Statement) {
        renderer::Scene scene;
        renderer::ReadError error;
        if (!renderer::readScene(statement, scene, error)) {
            summary.error = error.message();
            // Leaving here keeps result at Statement, so `read` stays false and this error is kept
            // rather than replaced below.
            break;
        }
        add(summarizeScene(scene), summary);
    }
    if (result == renderer::StatementReader::Result::Error) summary.error = statements.error().message();
    // The file counts as read back only when the reader reached the end and the stream saw no I/O
    // error.
    summary.read = result == renderer::StatementReader::Result::End && std::ferror(file) == 0;
    // An I/O error can look like a clean end, so it is reported at the file's byte size.
    if (result == renderer::StatementReader::Result::End && !summary.read) {
        summary.error = renderer::ReadError{static_cast<std::size_t>(summary.bytes), "a readable file " + utf8Of(path)}.message();
    }
    std::fclose(file);
    return summary;
}

std::string describe(const SceneSummary& summary) {
    std::string text = plural(summary.objects, "object") + " (" + std::to_string(summary.nurbsObjects) + " NURBS), " +
                       plural(summary.triangles, "triangle") + ", " + plural(summary.materials, "material") + ", " +
                       plural(summary.cameras, "camera") + ", " + plural(summary.animations, "animation") + ", " +
                       plural(static_cast<long>(summary.bytes), "byte");
    // NURBS objects are shown as a bare number inside the object count, and the reason for failing
    // follows only when the file did not read back.
    if (!summary.read) text += "; does not read back: " + summary.error;
    return text;
}

}  // namespace host
