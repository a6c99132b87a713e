// Setters and getters of the components, and the release of the strings the
// getters hand out. Set calls store what they get (no range is enforced)
// and never fire an action.

#include <cstdio>
#include <vector>

#include "platform/toolkit/pro_ui.h"
#include "platform/toolkit/ui_call_support.h"
#include "platform/toolkit/ui_strings.h"

using namespace standin::toolkit;
using namespace standin::toolkit::ui;

namespace {

constexpr auto kLabel = ComponentKind::Label;
constexpr auto kLayout = ComponentKind::Layout;
constexpr auto kSpinbox = ComponentKind::Spinbox;
constexpr auto kSlider = ComponentKind::Slider;
constexpr auto kCheck = ComponentKind::CheckButton;
constexpr auto kRadio = ComponentKind::RadioGroup;
constexpr auto kButton = ComponentKind::PushButton;
constexpr auto kPanel = ComponentKind::InputPanel;

ProError setAction(const char* function, const char* dialog, const char* component, ComponentKind kind,
                   ProUIAction action, ProAppData appData) {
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
    if (count < 0 || (count > 0 && entries == nullptr)) return false;
    out.clear();
    for (int i = 0; i < count; ++i) {
        if (entries[i] == nullptr) return false;
        out.emplace_back(entries[i]);
    }
    return true;
}

template <typename Char>
std::string listText(int count, Char** entries) {
    std::string shown = number(count) + ", [";
    for (int i = 0; entries != nullptr && i < count; ++i) shown += (i > 0 ? ", " : "") + quoted(entries[i]);
    return shown + "]";
}

template <typename Char, typename Member>
ProError setList(const char* function, const char* dialog, const char* group, int count, Char** entries, Member member) {
    return onComponent(function, dialog, group, kRadio, listText(count, entries), [&](Component& found) {
        std::vector<std::basic_string<Char>> copied;
        if (!copyList(count, entries, copied)) return PRO_TK_BAD_INPUTS;
        found.*member = std::move(copied);
        return PRO_TK_NO_ERROR;
    });
}

// Writes one property into an out-argument that the caller gave.
template <typename Out, typename Read>
ProError get(const char* function, const char* dialog, const char* component, ComponentKind kind, Out* out, Read read) {
    return onComponent(function, dialog, component, kind, "", [&](Component& found) {
        if (out == nullptr) return PRO_TK_BAD_INPUTS;
        *out = read(found);
        return PRO_TK_NO_ERROR;
    });
}

}  // namespace

// Labels and layouts.

ProError ProUILabelTextSet(const char* dialog, const char* label, const wchar_t* text) {
    return setText("ProUILabelTextSet", dialog, label, kLabel, text, &Component::text);
}
ProError ProUILabelUnattachLeft(const char* dialog, const char* label) {
    return setProperty("ProUILabelUnattachLeft", dialog, label, kLabel, "", true, &Component::unattachedLeft);
}
ProError ProUILabelUnattachRight(const char* dialog, const char* label) {
    return setProperty("ProUILabelUnattachRight", dialog, label, kLabel, "", true, &Component::unattachedRight);
}
ProError ProUILayoutUnattachLeft(const char* dialog, const char* layout) {
    return setProperty("ProUILayoutUnattachLeft", dialog, layout, kLayout, "", true, &Component::unattachedLeft);
}
ProError ProUILayoutUnattachRight(const char* dialog, const char* layout) {
    return setProperty("ProUILayoutUnattachRight", dialog, layout, kLayout, "", true, &Component::unattachedRight);
}

// Spin boxes.

ProError ProUISpinboxInputtypeSet(const char* dialog, const char* spinbox, int type) {
    return setProperty("ProUISpinboxInputtypeSet", dialog, spinbox, kSpinbox, number(type), std::optional<int>(type),
                       &Component::inputType);
}
ProError ProUISpinboxDigitsSet(const char* dialog, const char* spinbox, int digits) {
    return setProperty("ProUISpinboxDigitsSet", dialog, spinbox, kSpinbox, number(digits), std::optional<int>(digits),
                       &Component::digits);
}
ProError ProUISpinboxDoubleSet(const char* dialog, const char* spinbox, double value) {
    return setProperty("ProUISpinboxDoubleSet", dialog, spinbox, kSpinbox, number(value),
                       std::optional<double>(value), &Component::doubleValue);
}
ProError ProUISpinboxDoubleincrementSet(const char* dialog, const char* spinbox, double increment) {
    return setProperty("ProUISpinboxDoubleincrementSet", dialog, spinbox, kSpinbox, number(increment),
                       std::optional<double>(increment), &Component::increment);
}
ProError ProUISpinboxFastdoubleincrementSet(const char* dialog, const char* spinbox, double increment) {
    return setProperty("ProUISpinboxFastdoubleincrementSet", dialog, spinbox, kSpinbox, number(increment),
                       std::optional<double>(increment), &Component::fastIncrement);
}
ProError ProUISpinboxMindoubleSet(const char* dialog, const char* spinbox, double minimum) {
    return setProperty("ProUISpinboxMindoubleSet", dialog, spinbox, kSpinbox, number(minimum),
                       std::optional<double>(minimum), &Component::minDouble);
}
ProError ProUISpinboxMaxdoubleSet(const char* dialog, const char* spinbox, double maximum) {
    return setProperty("ProUISpinboxMaxdoubleSet", dialog, spinbox, kSpinbox, number(maximum),
                       std::optional<double>(maximum), &Component::maxDouble);
}
ProError ProUISpinboxUpdateActionSet(const char* dialog, const char* spinbox, ProUIAction action, ProAppData appData) {
    return setAction("ProUISpinboxUpdateActionSet", dialog, spinbox, kSpinbox, action, appData);
}
ProError ProUISpinboxHelptextSet(const char* dialog, const char* spinbox, const wchar_t* text) {
    return setText("ProUISpinboxHelptextSet", dialog, spinbox, kSpinbox, text, &Component::helpText);
}
ProError ProUISpinboxDoubleGet(const char* dialog, const char* spinbox, double* value) {
    return get("ProUISpinboxDoubleGet", dialog, spinbox, kSpinbox, value,
               [](const Component& found) { return found.doubleValue.value_or(0.0); });
}

// Sliders.

ProError ProUISliderLengthSet(const char* dialog, const char* slider, int length) {
    return setProperty("ProUISliderLengthSet", dialog, slider, kSlider, number(length), std::optional<int>(length),
                       &Component::length);
}
ProError ProUISliderMinintegerSet(const char* dialog, const char* slider, int minimum) {
    return setProperty("ProUISliderMinintegerSet", dialog, slider, kSlider, number(minimum),
                       std::optional<int>(minimum), &Component::minInteger);
}
ProError ProUISliderMaxintegerSet(const char* dialog, const char* slider, int maximum) {
    return setProperty("ProUISliderMaxintegerSet", dialog, slider, kSlider, number(maximum),
                       std::optional<int>(maximum), &Component::maxInteger);
}
ProError ProUISliderIntegerSet(const char* dialog, const char* slider, int value) {
    return setProperty("ProUISliderIntegerSet", dialog, slider, kSlider, number(value), std::optional<int>(value),
                       &Component::integerValue);
}
ProError ProUISliderOrientationSet(const char* dialog, const char* slider, int orientation) {
    return setProperty("ProUISliderOrientationSet", dialog, slider, kSlider, number(orientation),
                       std::optional<int>(orientation), &Component::orientation);
}
ProError ProUISliderUpdateActionSet(const char* dialog, const char* slider, ProUIAction action, ProAppData appData) {
    return setAction("ProUISliderUpdateActionSet", dialog, slider, kSlider, action, appData);
}
ProError ProUISliderEnableTracking(const char* dialog, const char* slider) {
    return setProperty("ProUISliderEnableTracking", dialog, slider, kSlider, "", true, &Component::tracking);
}
ProError ProUISliderHelptextSet(const char* dialog, const char* slider, const wchar_t* text) {
    return setText("ProUISliderHelptextSet", dialog, slider, kSlider, text, &Component::helpText);
}
ProError ProUISliderIntegerGet(const char* dialog, const char* slider, int* value) {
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
    return setProperty("ProUICheckbuttonSet", dialog, button, kCheck, "", true, &Component::checked);
}
ProError ProUICheckbuttonGetState(const char* dialog, const char* button, int* state) {
    return get("ProUICheckbuttonGetState", dialog, button, kCheck, state,
               [](const Component& found) { return found.checked ? 1 : 0; });
}

// Radio groups.

ProError ProUIRadiogroupNamesSet(const char* dialog, const char* group, int count, char** names) {
    return setList("ProUIRadiogroupNamesSet", dialog, group, count, names, &Component::names);
}
ProError ProUIRadiogroupLabelsSet(const char* dialog, const char* group, int count, wchar_t** labels) {
    return setList("ProUIRadiogroupLabelsSet", dialog, group, count, labels, &Component::labels);
}
ProError ProUIRadiogroupOrientationSet(const char* dialog, const char* group, int orientation) {
    return setProperty("ProUIRadiogroupOrientationSet", dialog, group, kRadio, number(orientation),
                       std::optional<int>(orientation), &Component::orientation);
}
ProError ProUIRadiogroupHelptextSet(const char* dialog, const char* group, const wchar_t* text) {
    return setText("ProUIRadiogroupHelptextSet", dialog, group, kRadio, text, &Component::helpText);
}
ProError ProUIRadiogroupSelectednamesSet(const char* dialog, const char* group, int count, char** names) {
    return onComponent("ProUIRadiogroupSelectednamesSet", dialog, group, kRadio, listText(count, names),
                       [&](Component& found) {
                           std::vector<std::string> copied;
                           if (!copyList(count, names, copied)) return PRO_TK_BAD_INPUTS;
                           found.selectedNames = std::move(copied);
                           return PRO_TK_NO_ERROR;
                       });
}
ProError ProUIRadiogroupSelectednamesGet(const char* dialog, const char* group, int* count, char*** names) {
    return onComponent("ProUIRadiogroupSelectednamesGet", dialog, group, kRadio, "", [&](Component& found) {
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
    return setAction("ProUIPushbuttonActivateActionSet", dialog, button, kButton, action, appData);
}
ProError ProUIPushbuttonEnable(const char* dialog, const char* button) {
    return setProperty("ProUIPushbuttonEnable", dialog, button, kButton, "", true, &Component::enabled);
}

// Input panels.

ProError ProUIInputpanelInputtypeSet(const char* dialog, const char* panel, int type) {
    return setProperty("ProUIInputpanelInputtypeSet", dialog, panel, kPanel, number(type), std::optional<int>(type),
                       &Component::inputType);
}
ProError ProUIInputpanelMaxlenSet(const char* dialog, const char* panel, int length) {
    return setProperty("ProUIInputpanelMaxlenSet", dialog, panel, kPanel, number(length), std::optional<int>(length),
                       &Component::maxLength);
}
ProError ProUIInputpanelValueSet(const char* dialog, const char* panel, const wchar_t* text) {
    return onComponent("ProUIInputpanelValueSet", dialog, panel, kPanel, quoted(text), [&](Component& found) {
        if (text == nullptr) return PRO_TK_BAD_INPUTS;
        found.value = text;
        return PRO_TK_NO_ERROR;
    });
}
ProError ProUIInputpanelWidestringGet(const char* dialog, const char* panel, wchar_t** text) {
    return get("ProUIInputpanelWidestringGet", dialog, panel, kPanel, text,
               [](const Component& found) { return handOutWideString(session(), found.value); });
}

// Releasing what the getters handed out.

ProError ProWstringFree(wchar_t* text) {
    // The text itself is not read: it may be freed already.
    char shown[32];
    std::snprintf(shown, sizeof shown, "%p", static_cast<void*>(text));
    return call("ProWstringFree", shown, [&](Session& s) -> ProError {
        if (text == nullptr) return PRO_TK_BAD_INPUTS;
        return s.releaseAllocation(Allocation::WideString, text, "ProWstringFree") ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
    });
}

ProError ProStringarrayFree(char** names, int count) {
    return call("ProStringarrayFree", number(count), [&](Session& s) -> ProError {
        if (names == nullptr) return count == 0 ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
        return releaseStringArray(s, names, count, "ProStringarrayFree") ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
    });
}
