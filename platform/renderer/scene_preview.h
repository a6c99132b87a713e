#pragma once
// A preview picture of a scene's meshes: every triangle mesh placed by the
// transforms of its groups, in metres (the scene's "meter_scale"), drawn with
// a z-buffer and flat shading by the face normal in its material's base
// colour. The view is the scene's first camera; an orthographic camera, and
// any camera while the scene asks the renderer to adjust its camera
// ("import_adjust_camera", on by default), keeps only its orientation and is
// fitted to the model. Without a camera the view looks at the model from a
// three-quarter position above it, the scene's up axis pointing up.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/renderer/scene_model.h"

namespace renderer {

struct PreviewOptions {
    int width = 800;
    int height = 600;
};

struct Picture {
    static constexpr int kMaxSide = 16384;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, three bytes per pixel
    const uint8_t* pixel(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// The background of every preview: white.
constexpr uint8_t kBackgroundLevel = 255;
constexpr uint8_t kBackground[3] = {kBackgroundLevel, kBackgroundLevel, kBackgroundLevel};

// Sides outside 1 to Picture::kMaxSide are taken as the default 800 x 600.
Picture drawPreview(const Scene& scene, const PreviewOptions& options = PreviewOptions());

// An 8-bit RGB PNG file; false with a message when it cannot be written.
bool writePng(const Picture& picture, const std::string& path, std::string& error);
// The same into a file the caller opened for writing in binary mode (and
// closes): for names the narrow path cannot carry on Windows.
bool writePng(const Picture& picture, std::FILE* file, std::string& error);

// drawPreview and writePng in one.
bool writePreviewPng(const Scene& scene, const std::string& path, std::string& error,
                     const PreviewOptions& options = PreviewOptions());

}  // namespace renderer
