#include "platform/renderer/received_scene_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace renderer {
namespace {

// Replaces whatever has that name (a scene of an earlier renderer that had
// the same process id).
bool moveOnto(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // The narrow (ANSI) form, as the file was opened.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

std::string besidePath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "~" + path.substr(name) + ".part";
}

ReceivedSceneFile::~ReceivedSceneFile() { end(); }

bool ReceivedSceneFile::open(const std::string& path) {
    end();
    path_ = path;
    whole_ = true;
    file_ = std::fopen(besidePath(path).c_str(), "wb");
    return file_ != nullptr;
}

void ReceivedSceneFile::write(const char* data, size_t size) {
    if (file_ != nullptr && whole_ && std::fwrite(data, 1, size, file_) != size) whole_ = false;
}

bool ReceivedSceneFile::end() {
    if (file_ == nullptr) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const bool named = moveOnto(besidePath(path_), path_);
    return closed && whole_ && named;
}

}  // namespace renderer
