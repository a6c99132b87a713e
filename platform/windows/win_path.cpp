/*
 * Converts Windows paths to this machine's form: wide text goes through UTF-8, each backslash
 * becomes a slash, and a null wide pointer gives an empty string.
 */
#include "platform/windows/win_path.h"

#include "platform/windows/win_utf8.h"

#include <algorithm>

namespace standin {

std::string nativePath(const std::string& utf8WindowsPath) {
    std::string path = utf8WindowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string nativePath(const wchar_t* windowsPath) {
    if (windowsPath == nullptr) return std::string();
    return nativePath(toUtf8(windowsPath));
}

}  // namespace standin
