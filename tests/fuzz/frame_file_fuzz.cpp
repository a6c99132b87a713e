// Frame files are the user's: any bytes must leave the frame map with paths
// of 1 to 25 ids, at least two frames per path, only finite numbers, and a
// frame count between 0 and the records the file holds.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "creo_plugin/FraFile.h"
#include "creo_plugin/PluginState.h"
#include "fuzz_input.h"
#include "platform/toolkit/session.h"
#include "tests/fixtures/scratch.h"

namespace {

#ifdef _WIN32
// No memory streams on Windows: the bytes go through a file, opened as the
// plug-in opens a frame file (text mode).
std::FILE* openFrameText(std::string& text) {
    static const testing_support::ScratchDir folder;
    testing_support::writeFile(folder.at("input.fra"), text);
    std::FILE* file = nullptr;
    return _wfopen_s(&file, folder.wideAt("input.fra").c_str(), L"r") == 0 ? file : nullptr;
}
#else
std::FILE* openFrameText(std::string& text) { return fmemopen(&text[0], text.size(), "r"); }
#endif

std::size_t recordsIn(const std::string& text) {
    std::size_t records = 0;
    for (std::size_t at = text.find("Part:"); at != std::string::npos; at = text.find("Part:", at + 1)) ++records;
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static PluginState state;
    standin::toolkit::session().setQuietCallLog(true);  // counts only: the log would grow without end
    std::string text(reinterpret_cast<const char*>(data), size);
    std::FILE* file = openFrameText(text);
    if (file == nullptr) return 0;
    parseFraFile(state, file);
    std::fclose(file);

    for (const auto& entry : state.animationFrames) {
        fuzz::require(entry.first.table_num >= 1 && entry.first.table_num <= PRO_MAX_ASSEM_LEVEL,
                      "a path holds 1 to 25 ids");
        fuzz::require(entry.second.size() >= 2, "a path has at least two frames");
        for (const Matrix4& frame : entry.second) {
            fuzz::require(frame[0][3] == 0.0 && frame[1][3] == 0.0 && frame[2][3] == 0.0 && frame[3][3] == 1.0,
                          "a frame's last column is 0, 0, 0, 1");
            for (const auto& row : frame) {
                for (const double number : row) fuzz::require(std::isfinite(number), "every number of a frame is finite");
            }
        }
    }
    fuzz::require(state.frameCount >= 0 && static_cast<std::size_t>(state.frameCount) <= recordsIn(text),
                  "the frame count lies between 0 and the records of the file");
    return 0;
}
