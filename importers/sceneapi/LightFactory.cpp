#include "LightFactory.h"

#include "noxScene_api_file.h"
#include "platform/windows/win_services.h"

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace nox {
namespace {

const char* const kHeaderLines[] = {
    "//---corvan:dal:7---\n",
    "//---import:dal:1---\n",
    "//---id:1---\n",
    "// This is a Vellora scene file\n\n",
};

// UTF-8 to the wide text _wfopen takes; empty when it cannot be converted.
std::wstring widen(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::vector<wchar_t> wide(static_cast<size_t>(size));
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size) <= 0) {
        return std::wstring();
    }
    return std::wstring(wide.data());
}

// The scene takes the process's standard output for itself: it writes to a
// duplicate of the descriptor, and the descriptor itself is pointed at
// standard error so that later prints cannot mix into the scene. Text still
// buffered in stdout is not flushed here: it leaves through the redirected
// descriptor, to standard error, and the scene stays alone at the output.
FILE* takeOverStandardOutput() {
    const int duplicate = _dup(_fileno(stdout));
    if (duplicate < 0) return nullptr;
    FILE* stream = _fdopen(duplicate, "wb");
    if (stream == nullptr) {
        const int reason = errno;
        _close(duplicate);
        errno = reason;
        return nullptr;
    }
    if (_dup2(_fileno(stderr), _fileno(stdout)) != 0) {
        // Prints would land in the middle of the scene: refuse the output.
        const int reason = errno;
        std::fclose(stream);
        errno = reason;
        return nullptr;
    }
    _setmode(_fileno(stream), _O_BINARY);
    return stream;
}

FILE* openFile(const std::string& name) {
    // A NUL inside the name would silently cut it and open another file.
    if (name.find('\0') != std::string::npos) {
        errno = EINVAL;
        return nullptr;
    }
    const std::wstring path = widen(name);
    const std::wstring mode = widen("wb+");
    if (path.empty() || mode.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(path.c_str(), mode.c_str());
}

}  // namespace

LightFactory::~LightFactory() {}

LightFileFactory::LightFileFactory(std::string name) {
    stream_ = name == "-" ? takeOverStandardOutput() : openFile(name);
    if (stream_ == nullptr) {
        std::perror("opening file");
        throw std::runtime_error("could not open file: \"" + name + "\"");
    }
    try {
        writer_.reset(new noxScene_api_file(stream_, true));
    } catch (...) {
        // A factory that fails to construct is never destroyed: its stream
        // must not stay open behind it.
        std::fclose(stream_);
        stream_ = nullptr;
        throw;
    }
}

LightFileFactory::~LightFileFactory() {
    close();
}

noxScene_api* LightFileFactory::create() { return writer_.get(); }

void LightFileFactory::on_attach(noxSceneapi_oo*) {
    if (writer_ == nullptr) return;
    for (const char* line : kHeaderLines) writer_->write_text(line);
}

void LightFileFactory::release() {
    if (!close()) throw std::runtime_error("could not close file");
}

bool LightFileFactory::close() {
    // The writer may still hold output for the stream: it goes first.
    writer_.reset();
    if (stream_ == nullptr) return true;
    FILE* stream = stream_;
    stream_ = nullptr;
    // A write that failed at an earlier flush leaves nothing for fclose to
    // fail on, yet the file is just as incomplete.
    const bool writeFailed = std::ferror(stream) != 0;
    const bool closeFailed = std::fclose(stream) != 0;
    if (!closeFailed && !writeFailed) return true;
    if (!closeFailed) errno = EIO;
    std::perror("closing file");
    return false;
}

}  // namespace nox
