#pragma once
// Windows paths on this machine: wide text becomes UTF-8 and the backslash
// is a separator, so "C:" style prefixes are the only thing not understood.

#include <string>

namespace standin {

std::string nativePath(const wchar_t* windowsPath);
std::string nativePath(const std::string& utf8WindowsPath);

}  // namespace standin
