// The settings-file reader: the input is the settings file. What was read is
// written back and read again.
//
// Property: the second write repeats the first byte for byte, and the second
// read gives every setting the first gave (the quality up to the six
// decimals it is written with).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/SettingsFile.h"
#include "fuzz_input.h"
#include "tests/fixtures/scratch.h"

namespace {

// The settings file lives in the current directory: a private folder,
// made once per process and removed when it ends.
void enter_private_folder() {
    static const testing_support::ScratchDir folder;
    static const bool entered = [] {
        std::filesystem::current_path(testing_support::fsPath(folder.path()));
        return true;
    }();
    (void)entered;
}

std::string file_bytes() {
    std::ifstream in(settingsFileName(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool same_quality(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::fabs(a - b) <= 5e-7 * std::fmax(1.0, std::fabs(a));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    std::ofstream(settingsFileName(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const auto first = std::make_unique<PluginState>();
    writeSettings(*first);
    const std::string written = file_bytes();
    const auto second = std::make_unique<PluginState>();
    writeSettings(*second);
    fuzz::require(file_bytes() == written, "a written settings file is written again unchanged");

    const PluginSettings& a = first->settings;
    const PluginSettings& b = second->settings;
    fuzz::require(same_quality(a.tessellationQuality, b.tessellationQuality), "quality reads back");
    fuzz::require(a.upAxis == b.upAxis && a.selectionMode == b.selectionMode &&
                      a.promptForMechanism == b.promptForMechanism && a.includeNURBS == b.includeNURBS &&
                      a.separateMaterials == b.separateMaterials && a.useAssemblyMaterials == b.useAssemblyMaterials,
                  "numbers and switches read back");
    fuzz::require(a.exportPath == b.exportPath && a.fraPath == b.fraPath, "paths read back");
    return 0;
}
