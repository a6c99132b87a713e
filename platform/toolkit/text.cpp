#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/toolkit/pro_text.h"
#include "platform/toolkit/session.h"
#include "platform/windows/win_text.h"

using standin::toolkit::describe;
using standin::toolkit::session;

char* tkWideToChar(const wchar_t* wide, char* narrow) {
    auto& s = session();
    const std::string args = describe(wide);
    if (s.takeFailure("tkWideToChar")) {
        s.record("tkWideToChar", args, PRO_TK_GENERAL_ERROR);
        return nullptr;
    }
    if (wide == nullptr || narrow == nullptr) {
        s.record("tkWideToChar", args, PRO_TK_BAD_INPUTS);
        return nullptr;
    }
    // Windows-1252 has one byte per character, so the output is exactly as
    // long as the input: the caller's buffer for the wide text's size fits.
    const int length = static_cast<int>(std::wcslen(wide));
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, narrow, length, nullptr, nullptr);
    narrow[length] = '\0';
    s.record("tkWideToChar", args, PRO_TK_NO_ERROR);
    return narrow;
}

wchar_t* tkCharToWide(const char* narrow, wchar_t* wide) {
    auto& s = session();
    const std::string args = describe(narrow);
    if (s.takeFailure("tkCharToWide")) {
        s.record("tkCharToWide", args, PRO_TK_GENERAL_ERROR);
        return nullptr;
    }
    if (narrow == nullptr || wide == nullptr) {
        s.record("tkCharToWide", args, PRO_TK_BAD_INPUTS);
        return nullptr;
    }
    const int length = static_cast<int>(std::strlen(narrow));
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, narrow, length, wide, length);
    wide[length] = L'\0';
    s.record("tkCharToWide", args, PRO_TK_NO_ERROR);
    return wide;
}

ProError ProMessageToBuffer(ProLine buffer, const wchar_t* file, const char* key) {
    auto& s = session();
    const std::string args = describe(file) + ", " + describe(key);
    if (ProError failure = s.takeFailure("ProMessageToBuffer")) {
        return s.record("ProMessageToBuffer", args, failure);
    }
    if (buffer == nullptr || file == nullptr || key == nullptr) {
        return s.record("ProMessageToBuffer", args, PRO_TK_BAD_INPUTS);
    }
    const std::wstring* text = s.findMessage(file, key);
    if (text == nullptr) return s.record("ProMessageToBuffer", args, PRO_TK_E_NOT_FOUND);
    const std::size_t length = std::min<std::size_t>(text->size(), PRO_LINE_SIZE - 1);
    text->copy(buffer, length);
    buffer[length] = L'\0';
    return s.record("ProMessageToBuffer", args, PRO_TK_NO_ERROR);
}
