#pragma once
// Paths of the host: the person running it names them in UTF-8 text (the
// command line, read as wide text on Windows, and script files), and the
// host holds them as std::filesystem::path built from wide text on Windows,
// where a narrow path would be read in the ANSI code page (or byte by byte).

#include <cstdio>
#include <filesystem>
#include <string>

namespace host {

std::filesystem::path pathFromUtf8(const std::string& text);
std::string utf8Of(const std::filesystem::path& path);
std::wstring wideOf(const std::filesystem::path& path);

// fopen for a path of any script: _wfopen on Windows. `mode` as fopen's.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

}  // namespace host
