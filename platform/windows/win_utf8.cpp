/*
 * Converts between wide strings and UTF-8 with MultiByteToWideChar and WideCharToMultiByte: first
 * a sizing call with an output size of 0, then a filling call given the size it returned. Explicit
 * lengths keep any terminating NUL out of the result, and empty input returns early because both
 * calls refuse a length of 0.
 */
#include "platform/windows/win_utf8.h"

#include "platform/windows/win_text.h"

namespace standin {
namespace {

bool decode(const std::string& text, DWORD flags, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    const int chars = MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
    // A failed sizing call, such as malformed text under MB_ERR_INVALID_CHARS, leaves wide empty
    // and returns false.
    if (chars <= 0) return false;
    wide.assign(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, flags, text.data(), length, &wide[0], chars);
    return true;
}

}  // namespace

std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring fromUtf8(const std::string& text) {
    std::wstring wide;
    decode(text, 0, wide);
    return wide;
}

bool fromUtf8Strict(const std::string& text, std::wstring& wide) { return decode(text, MB_ERR_INVALID_CHARS, wide); }

}  // namespace standin
