// Any bytes as a scene file: the renderer's reader either reads them or
// names an offset within them, and a scene it reads can be drawn.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "platform/renderer/scene_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    renderer::Scene scene;
    renderer::ReadError error;
    if (!renderer::readScene(reinterpret_cast<const char*>(data), size, scene, error)) {
        fuzz::require(error.offset <= size && !error.expected.empty(), "a refusal names what was expected, at an offset within the input");
        return 0;
    }
    // A small picture keeps every run quick; the drawing takes any model read.
    renderer::PreviewOptions options;
    options.width = 64;
    options.height = 48;
    const renderer::Picture picture = renderer::drawPreview(scene, options);
    fuzz::require(picture.rgb.size() == 64u * 48u * 3u, "a scene read can be drawn");
    return 0;
}
