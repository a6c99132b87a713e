/*
 * Converts between UTF-8 text and filesystem paths. On Windows the conversion goes through wide
 * text, so a path holds the characters named; elsewhere the bytes pass through unchanged.
 */
#include "platform/host/host_paths.h"

#include "platform/windows/win_utf8.h"

namespace host {

namespace fs = std::filesystem;

#ifdef _WIN32

fs::path pathFromUtf8(const std::string& text) { return fs::path(standin::fromUtf8(text)); }

std::string utf8Of(const fs::path& path) { return standin::toUtf8(path.wstring()); }

std::wstring wideOf(const fs::path& path) { return path.wstring(); }

std::FILE* openFile(const fs::path& path, const char* mode) {
    // The mode is widened one character at a time, which works for the ASCII letters that fopen
    // modes use.
    return _wfopen(path.c_str(), std::wstring(mode, mode + std::char_traits<char>::length(mode)).c_str());
}

#else

fs::path pathFromUtf8(const std::string& text) { return fs::path(text); }

std::string utf8Of(const fs::path& path) { return path.string(); }

std::wstring wideOf(const fs::path& path) { return standin::fromUtf8(path.string()); }

std::FILE* openFile(const fs::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

#endif

}  // namespace host
