/*
 * Formats arguments for the ProUI call log, writing "(null)" for a null pointer, and holds the
 * dialog lookup and the text setter those calls share. findDialog finds only live dialogs and
 * reports any other name as a misuse before returning null.
 */
#include "platform/toolkit/ui_call_support.h"

#include "platform/toolkit/dialog_snapshot.h"

namespace standin {
namespace toolkit {
namespace ui {

std::string quoted(const char* text) { return text == nullptr ? "(null)" : quotedText(std::string(text)); }

std::string quoted(const wchar_t* text) { return text == nullptr ? "(null)" : quotedText(std::wstring(text)); }

std::string number(double value) { return shortestText(value); }

std::string number(int value) { return std::to_string(value); }

std::string gridText(const ProUIGridopts* grid) { return grid == nullptr ? "(null)" : placementText(*grid); }

Dialog* findDialog(Session& s, const char* function, const char* dialog) {
    Dialog* found = s.dialogs().live(dialog);
    if (found == nullptr) s.reportMisuse(std::string(function) + " of " + quoted(dialog) + ", which is no live dialog");
    return found;
}

ProError setText(const char* function, const char* dialog, const char* component, ComponentKind kind,
                 const wchar_t* text, std::optional<std::wstring> Component::*member) {
    return onComponent(function, dialog, component, kind, quoted(text), [&](Component& found) {
        // A null text is logged as (null) yet refused here, once the component checks have passed,
        // so the old text stays.
        if (text == nullptr) return PRO_TK_BAD_INPUTS;
        found.*member = std::wstring(text);
        return PRO_TK_NO_ERROR;
    });
}

}  // namespace ui
}  // namespace toolkit
}  // namespace standin
