#include "platform/windows/win_path.h"

#include "platform/windows/win_text.h"

#include <algorithm>
#include <vector>

namespace standin {

std::string nativePath(const std::string& utf8WindowsPath) {
    std::string path = utf8WindowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string nativePath(const wchar_t* windowsPath) {
    if (windowsPath == nullptr || *windowsPath == L'\0') return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, windowsPath, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::vector<char> utf8(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, windowsPath, -1, utf8.data(), size, nullptr, nullptr);
    return nativePath(std::string(utf8.data()));
}

}  // namespace standin
