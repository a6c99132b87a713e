/*
 * Converts whole terminated strings between wide and multibyte text, passing -1 so the terminator
 * is converted too. Any failure, including text too long for the buffer, empties the buffer and
 * returns false.
 */
#include "creo_plugin/AnsiText.h"

#include "platform/windows/win_services.h"

bool wideToAnsi(const wchar_t* text, char* out, int outBytes) {
    if (out == nullptr || outBytes <= 0) return false;
    if (text == nullptr ||
        WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, text, -1, out, outBytes, nullptr, nullptr) == 0) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool ansiToWide(const char* text, wchar_t* out, int outChars, unsigned codePage) {
    if (out == nullptr || outChars <= 0) return false;
    if (text == nullptr || MultiByteToWideChar(codePage, 0, text, -1, out, outChars) == 0) {
        out[0] = L'\0';
        return false;
    }
    return true;
}
