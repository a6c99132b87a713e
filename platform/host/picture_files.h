#pragma once
// Pictures the host writes beside its files, by paths of any script.

#include <filesystem>
#include <string>

#include "platform/renderer/scene_preview.h"

namespace host {

// An 8-bit RGB PNG file; false with a message when it cannot be written.
bool writePngFile(const renderer::Picture& picture, const std::filesystem::path& path, std::string& error);

// The scene file's preview (renderer::drawPreview) into `picture`; false
// with a message when the scene does not read back or the picture cannot be
// written.
bool writeScenePreview(const std::filesystem::path& scene, const std::filesystem::path& picture, std::string& error);

}  // namespace host
