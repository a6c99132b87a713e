#pragma once
// A live scene as the renderer stores it: written under a name beside its
// own ("~" before it, ".part" after it) and given its own name only when the
// renderer has ended it, so that no reader of the scene folder ever sees
// half a scene under a scene's name.

#include <cstddef>
#include <cstdio>
#include <string>

namespace renderer {

// "<folder>/~<name>.part" for "<folder>/<name>".
std::string besidePath(const std::string& path);

class ReceivedSceneFile {
public:
    ReceivedSceneFile() = default;
    // A file still open is ended as by end().
    ~ReceivedSceneFile();
    ReceivedSceneFile(const ReceivedSceneFile&) = delete;
    ReceivedSceneFile& operator=(const ReceivedSceneFile&) = delete;

    // Creates the file beside `path`; false when it cannot be made.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    // Appends; a write that fails marks the file as not fully stored.
    void write(const char* data, size_t size);
    // Closes the file and gives it its own name, whatever it holds; true
    // when every byte written is stored under that name.
    bool end();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool whole_ = true;
};

}  // namespace renderer
