#pragma once
// A stand-in renderer installation for the host: the folders, the live
// library where the scene library looks for it, the renderer program, a
// block of loopback ports and the registry keys naming them, published so
// that the renderer the plug-in starts reads the same registry. Hosts
// started together on one installation share it: what is in place is
// reused, and every file is put in place whole.

#include <filesystem>
#include <set>
#include <string>

namespace host {

struct RendererSetup {
    std::filesystem::path root;
    std::filesystem::path sceneFolder;  // where the renderer stores each scene it receives
    int firstPort = 0;                  // the installation's block of ports
};

// Sets up the installation under `root` for this process and the processes
// it starts; false with a message when a folder, the live library or the
// registry file cannot be put in place.
bool setUpRenderer(const std::filesystem::path& root, const std::filesystem::path& liveLibrary,
                   const std::filesystem::path& rendererProgram, RendererSetup& setup, std::string& error);

// The names (UTF-8) of the scenes the renderers stored so far.
std::set<std::string> storedScenes(const RendererSetup& setup);

}  // namespace host
