#include "creo_plugin/AnsiCut.h"

#include <cwchar>

#include "platform/windows/win_services.h"

namespace {

bool isLeadSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

void wideToAnsiCut(const wchar_t* text, char* out, int outBytes) {
    if (out == nullptr || outBytes <= 0) return;
    out[0] = '\0';
    if (text == nullptr) return;
    // Every character takes at least one byte, so no more than outBytes - 1
    // of them can fit; fewer are tried until the conversion fits.
    const std::size_t length = std::wcslen(text);
    int count = length < static_cast<std::size_t>(outBytes - 1) ? static_cast<int>(length) : outBytes - 1;
    for (; count > 0; --count) {
        if (static_cast<std::size_t>(count) < length && isLeadSurrogate(text[count - 1])) continue;
        const int written = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, text, count, out, outBytes - 1, nullptr, nullptr);
        if (written > 0) {
            out[written] = '\0';
            return;
        }
    }
    out[0] = '\0';
}
