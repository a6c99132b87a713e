#pragma once
// The frame every ProUI call shares: an injected failure first (a Call),
// then the dialog and component looked up by name (an unknown name or a component of
// another kind is a misuse, refused), then the call's own work; each call is
// logged with its arguments and result.

#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/dialog_engine.h"
#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {
namespace ui {

std::string quoted(const char* text);
std::string quoted(const wchar_t* text);
std::string number(double value);
std::string number(int value);
std::string gridText(const ProUIGridopts* grid);

// A Call (call.h) whose work is `body(session)`.
template <typename Body>
ProError call(const char* function, const std::string& arguments, Body body) {
    Call frame(function, [&] { return arguments; });
    if (frame.failed()) return frame.failure();
    return frame.done(body(frame.session()));
}

// The live dialog of that name; a misuse when there is none.
Dialog* findDialog(Session& s, const char* function, const char* dialog);

// Runs `body(component)` for the named component of the named kind.
template <typename Body>
ProError onComponent(const char* function, const char* dialog, const char* component, ComponentKind kind,
                     const std::string& extraArguments, Body body) {
    std::string arguments = quoted(dialog) + ", " + quoted(component);
    if (!extraArguments.empty()) arguments += ", " + extraArguments;
    return call(function, arguments, [&](Session& s) -> ProError {
        if (dialog == nullptr || component == nullptr) return PRO_TK_BAD_INPUTS;
        Dialog* owner = findDialog(s, function, dialog);
        if (owner == nullptr) return PRO_TK_E_NOT_FOUND;
        Component* found = owner->find(component);
        if (found == nullptr) {
            s.reportMisuse(std::string(function) + " of " + quoted(dialog) + "/" + quoted(component) +
                           ", which the dialog lacks");
            return PRO_TK_E_NOT_FOUND;
        }
        if (found->kind != kind) {
            s.reportMisuse(std::string(function) + " of " + quoted(dialog) + "/" + quoted(component) + ", a " +
                           kindName(found->kind) + " rather than a " + kindName(kind));
            return PRO_TK_BAD_INPUTS;
        }
        return body(*found);
    });
}

// Stores `value` into a property of the component; always succeeds.
template <typename Value, typename Member>
ProError setProperty(const char* function, const char* dialog, const char* component, ComponentKind kind,
                     const std::string& shown, Value value, Member member) {
    return onComponent(function, dialog, component, kind, shown, [&](Component& found) {
        found.*member = value;
        return PRO_TK_NO_ERROR;
    });
}

// Stores a wide text (text or help text); a null text is refused.
ProError setText(const char* function, const char* dialog, const char* component, ComponentKind kind,
                 const wchar_t* text, std::optional<std::wstring> Component::*member);

}  // namespace ui
}  // namespace toolkit
}  // namespace standin
