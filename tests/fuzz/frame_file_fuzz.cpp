// Frame files are the user's: any bytes must leave the frame map with paths
// of 1 to 25 ids, at least two frames per path, and a frame count between 0
// and the records the file holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "creo_plugin/FraFile.h"
#include "creo_plugin/PluginState.h"
#include "platform/toolkit/session.h"

namespace {

std::size_t recordsIn(const std::string& text) {
    std::size_t records = 0;
    for (std::size_t at = text.find("Part:"); at != std::string::npos; at = text.find("Part:", at + 1)) ++records;
    return records;
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static PluginState state;
    standin::toolkit::session().setQuietCallLog(true);  // counts only: the log would grow without end
    std::string text(reinterpret_cast<const char*>(data), size);
    std::FILE* file = fmemopen(&text[0], text.size(), "r");
    if (file == nullptr) return 0;
    parseFraFile(state, file);
    std::fclose(file);

    for (const auto& entry : state.animationFrames) {
        check(entry.first.table_num >= 1 && entry.first.table_num <= PRO_MAX_ASSEM_LEVEL);
        check(entry.second.size() >= 2);
        for (const Matrix4& frame : entry.second) {
            check(frame[0][3] == 0.0 && frame[1][3] == 0.0 && frame[2][3] == 0.0 && frame[3][3] == 1.0);
        }
    }
    check(state.frameCount >= 0 && static_cast<std::size_t>(state.frameCount) <= recordsIn(text));
    return 0;
}
