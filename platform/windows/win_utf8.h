#pragma once
// UTF-8 and wide text for the stand-ins themselves: this machine names files
// and programs in UTF-8, and the stand-ins keep their own texts that way.

#include <string>

namespace standin {

std::string toUtf8(const std::wstring& text);
// Malformed sequences become U+FFFD.
std::wstring fromUtf8(const std::string& text);
// False, with `wide` empty, for text that is not well-formed UTF-8.
bool fromUtf8Strict(const std::string& text, std::wstring& wide);

}  // namespace standin
