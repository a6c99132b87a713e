#pragma once
// A stand-in renderer installation for the host: the folders, the live
// library where the scene library looks for it, the renderer program, a
// block of loopback ports and the registry keys naming them, published so
// that the renderer the plug-in starts reads the same registry.

#include <string>

namespace host {

struct RendererSetup {
    std::string root;
    std::string sceneFolder;  // where the renderer stores each scene it receives
};

// Sets up the installation under `root` for this process and the processes
// it starts; false with a message when a folder or the live library cannot
// be put in place.
bool setUpRenderer(const std::string& root, const std::string& liveLibrary, const std::string& rendererProgram,
                   RendererSetup& setup, std::string& error);

// The newest scene the renderer stored, or empty.
std::string newestStoredScene(const RendererSetup& setup);

}  // namespace host
