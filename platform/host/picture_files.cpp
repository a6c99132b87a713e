/*
 * Writes PNG pictures to std::filesystem paths opened through openFile. writePngFile opens the
 * file and hands it to renderer::writePng. writeScenePreview reads a scene file whole, parses it
 * with renderer::readScene, draws its preview and writes the result through writePngFile. Every
 * failure returns false with a message in `error`.
 */
#include "platform/host/picture_files.h"

#include <cstdio>

#include "platform/host/host_paths.h"
#include "platform/renderer/file_bytes.h"
#include "platform/renderer/scene_model.h"

namespace host {

bool writePngFile(const renderer::Picture& picture, const std::filesystem::path& path, std::string& error) {
    std::FILE* file = openFile(path, "wb");
    if (file == nullptr) {
        error = "cannot write " + utf8Of(path);
        return false;
    }
    const bool written = renderer::writePng(picture, file, error);
    // The close is checked as well, because buffered bytes may fail to reach the file only at
    // fclose. When writePng failed first, its own message is kept.
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) error = "cannot write " + utf8Of(path);
    return written && closed;
}

bool writeScenePreview(const std::filesystem::path& scene, const std::filesystem::path& picture, std::string& error) {
    // The preview needs the whole scene in memory, as the renderer holds it.
    std::FILE* file = openFile(scene, "rb");
    if (file == nullptr) {
        error = "cannot read " + utf8Of(scene);
        return false;
    }
    std::string bytes;
    const bool read = renderer::readAll(file, bytes);
    // Closed before parsing, whether or not the read succeeded.
    std::fclose(file);
    if (!read) {
        error = "cannot read " + utf8Of(scene);
        return false;
    }
    renderer::Scene parsed;
    renderer::ReadError problem;
    if (!renderer::readScene(bytes.data(), bytes.size(), parsed, problem)) {
        error = problem.message();
        return false;
    }
    // Frees the raw bytes before the preview is drawn and written.
    bytes = std::string();
    return writePngFile(renderer::drawPreview(parsed), picture, error);
}

}  // namespace host
