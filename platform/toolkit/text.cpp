/*
 * Converts whole strings between wide and narrow characters through the Windows code-page calls,
 * and copies a message found in the session by file and key into a caller's line buffer. Both
 * conversions share one template that opens a Call, returns null on a failure queued for the call
 * or on a null pointer, then converts, terminates and closes the call with its result.
 * ProMessageToBuffer takes the same steps by hand on the session, recording each outcome under its
 * own name with the described arguments.
 */
#include <algorithm>
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_text.h"
#include "platform/toolkit/session.h"
#include "platform/windows/win_text.h"

using standin::toolkit::Call;
using standin::toolkit::describe;
using standin::toolkit::session;

namespace {

// The TOOLKIT's own conversions: the whole text, one character per byte in
// Windows-1252, so the output is exactly as long as the input and a buffer
// made for the input's size fits. Null in, null out.
template <typename From, typename To, typename Convert>
To* convertWhole(const char* function, const From* in, To* out, Convert convert) {
    Call call(function, [&] { return describe(in); });
    if (call.failed()) {
        call.done(PRO_TK_GENERAL_ERROR);
        return nullptr;
    }
    if (in == nullptr || out == nullptr) {
        call.done(PRO_TK_BAD_INPUTS);
        return nullptr;
    }
    // out must hold length + 1 elements: for "abc", three converted characters and then the
    // terminator at out[3].
    const int length = static_cast<int>(std::char_traits<From>::length(in));
    if (length > 0) convert(in, length, out);
    out[length] = To();
    call.done(PRO_TK_NO_ERROR);
    return out;
}

}  // namespace

char* tkWideToChar(const wchar_t* wide, char* narrow) {
    return convertWhole("tkWideToChar", wide, narrow, [](const wchar_t* in, int length, char* out) {
        // A counted input is converted without a terminator and with room for just length bytes,
        // which is why the template writes out[length] itself.
        WideCharToMultiByte(CP_ACP, 0, in, length, out, length, nullptr, nullptr);
    });
}

wchar_t* tkCharToWide(const char* narrow, wchar_t* wide) {
    return convertWhole("tkCharToWide", narrow, wide, [](const char* in, int length, wchar_t* out) {
        MultiByteToWideChar(CP_ACP, 0, in, length, out, length);
    });
}

ProError ProMessageToBuffer(ProLine buffer, const wchar_t* file, const char* key) {
    auto& s = session();
    const std::string args = describe(file) + ", " + describe(key);
    // A failure taken for this function is recorded and returned before any input is looked at.
    if (ProError failure = s.takeFailure("ProMessageToBuffer")) {
        return s.record("ProMessageToBuffer", args, failure);
    }
    if (buffer == nullptr || file == nullptr || key == nullptr) {
        return s.record("ProMessageToBuffer", args, PRO_TK_BAD_INPUTS);
    }
    const std::wstring* text = s.findMessage(file, key);
    if (text == nullptr) return s.record("ProMessageToBuffer", args, PRO_TK_E_NOT_FOUND);
    // A message longer than the line keeps its first PRO_LINE_SIZE - 1 characters, leaving the
    // last slot for the terminator, which std::wstring::copy does not add.
    const std::size_t length = std::min<std::size_t>(text->size(), PRO_LINE_SIZE - 1);
    text->copy(buffer, length);
    buffer[length] = L'\0';
    return s.record("ProMessageToBuffer", args, PRO_TK_NO_ERROR);
}
