// Setters and getters of the components, and the release of the strings the
// getters hand out. Set calls store what they get (no range is enforced)
// and never fire an action.

#include <vector>

#include "platform/toolkit/pointer_text.h"
#include "platform/toolkit/pro_ui.h"
#include "platform/toolkit/ui_call_support.h"
#include "platform/toolkit/ui_strings.h"

using namespace standin::toolkit;
using namespace standin::toolkit::ui;

namespace {

// Short names for the component kind each setter and getter demands; a call on a component of
// another kind is refused by onComponent as a misuse.
constexpr auto kLabel = ComponentKind::Label;
constexpr auto kLayout = ComponentKind::Layout;
constexpr auto kSpinbox = ComponentKind::Spinbox;
constexpr auto kSlider = ComponentKind::Slider;
constexpr auto kCheck = ComponentKind::CheckButton;
constexpr auto kRadio = ComponentKind::RadioGroup;
constexpr auto kButton = ComponentKind::PushButton;
constexpr auto kPanel = ComponentKind::InputPanel;

// Records the callback and its data as one pair on the component, replacing any earlier pair;
// nothing here calls the action, so setting it never runs it.
ProError setAction(const char* function, const char* dialog, const char* component, ComponentKind kind,
                   ProUIAction action, ProAppData appData) {
    // Only whether each pointer is null reaches the log, not the pointer values, e.g. "action, no
    // app data".
    const std::string shown = std::string(action != nullptr ? "action" : "no action") +
                              (appData != nullptr ? ", app data" : ", no app data");
    return onComponent(function, dialog, component, kind, shown, [&](Component& found) {
        found.action = UiAction{action, appData};
        return PRO_TK_NO_ERROR;
    });
}

// Copies `count` entries of a caller's array; false when the array or an
// entry is missing.
template <typename Char>
bool copyList(int count, Char** entries, std::vector<std::basic_string<Char>>& out) {
    // A negative count is refused, and so is a null array with a positive count; a null array with
    // a count of zero is accepted and yields an empty list.
    if (count < 0 || (count > 0 && entries == nullptr)) return false;
    out.clear();
    for (int i = 0; i < count; ++i) {
        // A null entry stops the copy with false and leaves out partly filled; setList copies into
        // a fresh vector, so that part is thrown away.
        if (entries[i] == nullptr) return false;
        out.emplace_back(entries[i]);
    }
    return true;
}

// Builds the logged form of a list: the count, then each entry in quoted form or as (null), comma
// separated, inside brackets; a null array logs as the count and empty brackets. It reads up to
// count entries before copyList has checked them.
template <typename Char>
std::string listText(int count, Char** entries) {
    std::string shown = number(count) + ", [";
    for (int i = 0; entries != nullptr && i < count; ++i) shown += (i > 0 ? ", " : "") + quoted(entries[i]);
    return shown + "]";
}

// Replaces a whole string list of a radio group; these list setters are fixed to the radio group
// kind instead of taking one.
template <typename Char, typename Member>
ProError setList(const char* function, const char* dialog, const char* group, int count, Char** entries, Member member) {
    return onComponent(function, dialog, group, kRadio, listText(count, entries), [&](Component& found) {
        std::vector<std::basic_string<Char>> copied;
        // The list is copied into a local vector first, so a refused list leaves the component's
        // previous list in place.
        if (!copyList(count, entries, copied)) return PRO_TK_BAD_INPUTS;
        found.*member = std::move(copied);
        return PRO_TK_NO_ERROR;
    });
}

// Stores a number, logged as given.
template <typename Number>
ProError setNumber(const char* function, const char* dialog, const char* component, ComponentKind kind, Number value,
                   std::optional<Number> Component::*member) {
    // The value is wrapped in an optional so an unset property stays distinguishable; the getters
    // below read an unset one as zero.
    return setProperty(function, dialog, component, kind, number(value), std::optional<Number>(value), member);
}

// Turns a flag on; the call takes nothing beside the names.
ProError setFlag(const char* function, const char* dialog, const char* component, ComponentKind kind,
                 bool Component::*member) {
    // An empty shown text makes onComponent log only the dialog and component names. The flag is
    // only ever set to true; no call in this file clears one.
    return setProperty(function, dialog, component, kind, "", true, member);
}

// Writes one property into an out-argument that the caller gave.
template <typename Out, typename Read>
ProError get(const char* function, const char* dialog, const char* component, ComponentKind kind, Out* out, Read read) {
    // The out-pointer is checked only after the name and kind checks, so a missing component
    // reports not found even when out is null.
    return onComponent(function, dialog, component, kind, "", [&](Component& found) {
        if (out == nullptr) return PRO_TK_BAD_INPUTS;
        *out = read(found);
        return PRO_TK_NO_ERROR;
    });
}

}  // namespace

// Labels and layouts.

ProError ProUILabelTextSet(const char* dialog, const char* label, const wchar_t* text) {
    // Label text and help text of every kind go through setText, which refuses a null text after
    // the component checks.
    return setText("ProUILabelTextSet", dialog, label, kLabel, text, &Component::text);
}
ProError ProUILabelUnattachLeft(const char* dialog, const char* label) {
    return setFlag("ProUILabelUnattachLeft", dialog, label, kLabel, &Component::unattachedLeft);
}
ProError ProUILabelUnattachRight(const char* dialog, const char* label) {
    return setFlag("ProUILabelUnattachRight", dialog, label, kLabel, &Component::unattachedRight);
}
ProError ProUILayoutUnattachLeft(const char* dialog, const char* layout) {
    return setFlag("ProUILayoutUnattachLeft", dialog, layout, kLayout, &Component::unattachedLeft);
}
ProError ProUILayoutUnattachRight(const char* dialog, const char* layout) {
    return setFlag("ProUILayoutUnattachRight", dialog, layout, kLayout, &Component::unattachedRight);
}

// Spin boxes.

ProError ProUISpinboxInputtypeSet(const char* dialog, const char* spinbox, int type) {
    // Spin boxes and input panels share the inputType property, stored as the plain int given.
    return setNumber("ProUISpinboxInputtypeSet", dialog, spinbox, kSpinbox, type, &Component::inputType);
}
ProError ProUISpinboxDigitsSet(const char* dialog, const char* spinbox, int digits) {
    return setNumber("ProUISpinboxDigitsSet", dialog, spinbox, kSpinbox, digits, &Component::digits);
}
ProError ProUISpinboxDoubleSet(const char* dialog, const char* spinbox, double value) {
    return setNumber("ProUISpinboxDoubleSet", dialog, spinbox, kSpinbox, value, &Component::doubleValue);
}
ProError ProUISpinboxDoubleincrementSet(const char* dialog, const char* spinbox, double increment) {
    return setNumber("ProUISpinboxDoubleincrementSet", dialog, spinbox, kSpinbox, increment, &Component::increment);
}
ProError ProUISpinboxFastdoubleincrementSet(const char* dialog, const char* spinbox, double increment) {
    return setNumber("ProUISpinboxFastdoubleincrementSet", dialog, spinbox, kSpinbox, increment,
                     &Component::fastIncrement);
}
ProError ProUISpinboxMindoubleSet(const char* dialog, const char* spinbox, double minimum) {
    return setNumber("ProUISpinboxMindoubleSet", dialog, spinbox, kSpinbox, minimum, &Component::minDouble);
}
ProError ProUISpinboxMaxdoubleSet(const char* dialog, const char* spinbox, double maximum) {
    return setNumber("ProUISpinboxMaxdoubleSet", dialog, spinbox, kSpinbox, maximum, &Component::maxDouble);
}
ProError ProUISpinboxUpdateActionSet(const char* dialog, const char* spinbox, ProUIAction action, ProAppData appData) {
    return setAction("ProUISpinboxUpdateActionSet", dialog, spinbox, kSpinbox, action, appData);
}
ProError ProUISpinboxHelptextSet(const char* dialog, const char* spinbox, const wchar_t* text) {
    return setText("ProUISpinboxHelptextSet", dialog, spinbox, kSpinbox, text, &Component::helpText);
}
ProError ProUISpinboxDoubleGet(const char* dialog, const char* spinbox, double* value) {
    // A spin box whose value was never set reads as 0.0.
    return get("ProUISpinboxDoubleGet", dialog, spinbox, kSpinbox, value,
               [](const Component& found) { return found.doubleValue.value_or(0.0); });
}

// Sliders.

ProError ProUISliderLengthSet(const char* dialog, const char* slider, int length) {
    return setNumber("ProUISliderLengthSet", dialog, slider, kSlider, length, &Component::length);
}
ProError ProUISliderMinintegerSet(const char* dialog, const char* slider, int minimum) {
    return setNumber("ProUISliderMinintegerSet", dialog, slider, kSlider, minimum, &Component::minInteger);
}
ProError ProUISliderMaxintegerSet(const char* dialog, const char* slider, int maximum) {
    return setNumber("ProUISliderMaxintegerSet", dialog, slider, kSlider, maximum, &Component::maxInteger);
}
ProError ProUISliderIntegerSet(const char* dialog, const char* slider, int value) {
    return setNumber("ProUISliderIntegerSet", dialog, slider, kSlider, value, &Component::integerValue);
}
ProError ProUISliderOrientationSet(const char* dialog, const char* slider, int orientation) {
    // Sliders and radio groups share the orientation property.
    return setNumber("ProUISliderOrientationSet", dialog, slider, kSlider, orientation, &Component::orientation);
}
ProError ProUISliderUpdateActionSet(const char* dialog, const char* slider, ProUIAction action, ProAppData appData) {
    return setAction("ProUISliderUpdateActionSet", dialog, slider, kSlider, action, appData);
}
ProError ProUISliderEnableTracking(const char* dialog, const char* slider) {
    return setFlag("ProUISliderEnableTracking", dialog, slider, kSlider, &Component::tracking);
}
ProError ProUISliderHelptextSet(const char* dialog, const char* slider, const wchar_t* text) {
    return setText("ProUISliderHelptextSet", dialog, slider, kSlider, text, &Component::helpText);
}
ProError ProUISliderIntegerGet(const char* dialog, const char* slider, int* value) {
    // A slider whose value was never set reads as 0.
    return get("ProUISliderIntegerGet", dialog, slider, kSlider, value,
               [](const Component& found) { return found.integerValue.value_or(0); });
}

// Check buttons.

ProError ProUICheckbuttonTextSet(const char* dialog, const char* button, const wchar_t* text) {
    return setText("ProUICheckbuttonTextSet", dialog, button, kCheck, text, &Component::text);
}
ProError ProUICheckbuttonHelptextSet(const char* dialog, const char* button, const wchar_t* text) {
    return setText("ProUICheckbuttonHelptextSet", dialog, button, kCheck, text, &Component::helpText);
}
ProError ProUICheckbuttonSet(const char* dialog, const char* button) {
    return setFlag("ProUICheckbuttonSet", dialog, button, kCheck, &Component::checked);
}
ProError ProUICheckbuttonGetState(const char* dialog, const char* button, int* state) {
    // The state is 1 when the checked flag is set and 0 otherwise; since only ProUICheckbuttonSet
    // touches the flag here, a button reads 0 only until it is set.
    return get("ProUICheckbuttonGetState", dialog, button, kCheck, state,
               [](const Component& found) { return found.checked ? 1 : 0; });
}

// Radio groups.

ProError ProUIRadiogroupNamesSet(const char* dialog, const char* group, int count, char** names) {
    // Names are narrow and labels wide; setList takes its character type from the array, so each
    // list keeps its own string type.
    return setList("ProUIRadiogroupNamesSet", dialog, group, count, names, &Component::names);
}
ProError ProUIRadiogroupLabelsSet(const char* dialog, const char* group, int count, wchar_t** labels) {
    return setList("ProUIRadiogroupLabelsSet", dialog, group, count, labels, &Component::labels);
}
ProError ProUIRadiogroupOrientationSet(const char* dialog, const char* group, int orientation) {
    return setNumber("ProUIRadiogroupOrientationSet", dialog, group, kRadio, orientation, &Component::orientation);
}
ProError ProUIRadiogroupHelptextSet(const char* dialog, const char* group, const wchar_t* text) {
    return setText("ProUIRadiogroupHelptextSet", dialog, group, kRadio, text, &Component::helpText);
}
ProError ProUIRadiogroupSelectednamesSet(const char* dialog, const char* group, int count, char** names) {
    // The selection is stored as given and is not matched against the group's names list.
    return setList("ProUIRadiogroupSelectednamesSet", dialog, group, count, names, &Component::selectedNames);
}
// Hands out a fresh copy of the selection on every call, to be released with ProStringarrayFree
// and the same count; an empty selection gives a count of 0 and a null array.
ProError ProUIRadiogroupSelectednamesGet(const char* dialog, const char* group, int* count, char*** names) {
    return onComponent("ProUIRadiogroupSelectednamesGet", dialog, group, kRadio, "", [&](Component& found) {
        // Both out-pointers must be given, even when the selection is empty.
        if (count == nullptr || names == nullptr) return PRO_TK_BAD_INPUTS;
        *count = static_cast<int>(found.selectedNames.size());
        *names = found.selectedNames.empty() ? nullptr : handOutStringArray(session(), found.selectedNames);
        return PRO_TK_NO_ERROR;
    });
}

// Push buttons.

ProError ProUIPushbuttonTextSet(const char* dialog, const char* button, const wchar_t* text) {
    return setText("ProUIPushbuttonTextSet", dialog, button, kButton, text, &Component::text);
}
ProError ProUIPushbuttonHelptextSet(const char* dialog, const char* button, const wchar_t* text) {
    return setText("ProUIPushbuttonHelptextSet", dialog, button, kButton, text, &Component::helpText);
}
ProError ProUIPushbuttonActivateActionSet(const char* dialog, const char* button, ProUIAction action, ProAppData appData) {
    // The action is stored only; this call does not press the button.
    return setAction("ProUIPushbuttonActivateActionSet", dialog, button, kButton, action, appData);
}
ProError ProUIPushbuttonEnable(const char* dialog, const char* button) {
    return setFlag("ProUIPushbuttonEnable", dialog, button, kButton, &Component::enabled);
}

// Input panels.

ProError ProUIInputpanelInputtypeSet(const char* dialog, const char* panel, int type) {
    return setNumber("ProUIInputpanelInputtypeSet", dialog, panel, kPanel, type, &Component::inputType);
}
ProError ProUIInputpanelMaxlenSet(const char* dialog, const char* panel, int length) {
    return setNumber("ProUIInputpanelMaxlenSet", dialog, panel, kPanel, length, &Component::maxLength);
}
ProError ProUIInputpanelValueSet(const char* dialog, const char* panel, const wchar_t* text) {
    // A null text is refused after the name and kind checks, leaving the panel's old value.
    return onComponent("ProUIInputpanelValueSet", dialog, panel, kPanel, quoted(text), [&](Component& found) {
        if (text == nullptr) return PRO_TK_BAD_INPUTS;
        found.value = text;
        return PRO_TK_NO_ERROR;
    });
}
ProError ProUIInputpanelWidestringGet(const char* dialog, const char* panel, wchar_t** text) {
    // Every successful call hands out a new wide string tracked by the session's ledger, and each
    // one must be released with ProWstringFree.
    return get("ProUIInputpanelWidestringGet", dialog, panel, kPanel, text,
               [](const Component& found) { return handOutWideString(session(), found.value); });
}

// Releasing what the getters handed out.

ProError ProWstringFree(wchar_t* text) {
    // The text itself is not read: it may be freed already.
    return call("ProWstringFree", pointerText(text), [&](Session& s) -> ProError {
        // A null pointer is refused rather than ignored.
        if (text == nullptr) return PRO_TK_BAD_INPUTS;
        // When the session's release refuses the pointer as a handed-out wide string, the call
        // reports bad inputs.
        return s.releaseAllocation(Allocation::WideString, text, "ProWstringFree") ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
    });
}

ProError ProStringarrayFree(char** names, int count) {
    // Only the count is logged, not the array.
    return call("ProStringarrayFree", number(count), [&](Session& s) -> ProError {
        // A null array passes only with a count of zero, matching the null array
        // ProUIRadiogroupSelectednamesGet gives for an empty selection.
        if (names == nullptr) return count == 0 ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
        // releaseStringArray checks the count against the size of the handed-out array before
        // anything is released.
        return releaseStringArray(s, names, count, "ProStringarrayFree") ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
    });
}
