/*
 * Builds and runs the modal settings dialog. A spinbox and a slider show the tessellation quality
 * on two scales and update each other. Checkboxes cover materials, NURBS and the mechanism prompt,
 * and radio groups cover the up axis and Update's selection mode. Each callback gets the
 * PluginState as its app data. Quality changes reach the state as the controls move. OK copies the
 * other controls into the state and writes the settings file, and Update and Render do the same
 * before starting a live route. Any other end restores the quality the dialog opened with.
 */
#include "creo_plugin/SettingsDialog.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <vector>

#include "creo_plugin/DialogSupport.h"
#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SettingsFile.h"

namespace {

// Every UI call addresses the dialog and its components by these fixed names.
const char* const kDialog = "Vellora_Settings";
const char* const kSpinbox = "stepbox";
const char* const kSlider = "Vellora_Tess_Level_Slider";
const char* const kAxisGroup = "Vellora_Axis_Radiogroup";
const char* const kUpdateGroup = "Vellora_Update_Radiogroup";
const char* const kNurbsCheck = "Vellora_NURBS_Check";
const char* const kSeparateCheck = "Vellora_Separate_Materials_Check";
const char* const kAssemblyCheck = "Vellora_Use_Assembly_Materials_Check";
const char* const kMechanismCheck = "Vellora_Mechanism_Prompt_Check";
const char* const kButtonLayout = "Vellora_OK_Layout";

// The slider spans 0 to 10000, so one step is 0.0001 of quality.
constexpr double kSliderScale = 10000.0;
constexpr int kAxisCount = 6;
constexpr std::size_t kJoinedHelpSize = 128;

// The index of each name is its upAxis value; OK maps the selected name back through this order.
// The arrays are non-const because the radio group calls take char**.
char kAxisNames[kAxisCount][8] = {"xaxis", "yaxis", "zaxis", "nxaxis", "nyaxis", "nzaxis"};
wchar_t kAxisLabels[kAxisCount][4] = {L"x", L"y", L"z", L"-x", L"-y", L"-z"};
// Non-const for the same char** parameters.
char kAutomatic[] = "automatic";
char kManual[] = "manual";

// The quality as the dialog opened, and whether OK, Update or Render has
// stored the controls since: every other end of the dialog (Cancel, its
// window closed) brings that quality back, however many changes the
// spinbox and the slider made in between.
double openingQuality = 0.0;
bool settingsStored = false;

// The slider position of a quality: times 10000, truncated toward zero. A
// quality far outside 0 to 1 (the settings file checks no range) stops at
// the ends of int rather than overflow it.
int sliderPosition(double quality) {
    // Example: 0.23456 scales to 2345.6 and truncates to 2345; a NaN quality gives 0.
    const double scaled = std::trunc(quality * kSliderScale);
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

// The app data is the &state each control was registered with.
PluginState& stateOf(ProAppData appData) { return *static_cast<PluginState*>(appData); }

void addLabel(const char* name, int row, const char* key) {
    ProUIGridopts grid = gridAt(row, 0);
    ProUIDialogLabelAdd(kDialog, name, &grid);
    setMessageText(kDialog, name, ProUILabelTextSet, key);
    ProUILabelUnattachLeft(kDialog, name);
}

// A null helpKey sets no help text.
void addCheck(const char* name, int row, const char* textKey, const char* helpKey, bool set) {
    ProUIGridopts grid = gridAt(row, 1);
    ProUIDialogCheckbuttonAdd(kDialog, name, &grid);
    setMessageText(kDialog, name, ProUICheckbuttonTextSet, textKey);
    if (helpKey != nullptr) setMessageText(kDialog, name, ProUICheckbuttonHelptextSet, helpKey);
    if (set) ProUICheckbuttonSet(kDialog, name);
}

// The labels are literal texts, or, with `labelKeys`, the texts of those keys
// fetched right before they are set.
void addRadioGroup(const char* name, int row, int count, char** names, wchar_t** labels,
                   const char* const* labelKeys, const char* helpKey, char* selected) {
    ProUIGridopts grid = gridAt(row, 1);
    ProUIDialogRadiogroupAdd(kDialog, name, &grid);
    ProUIRadiogroupNamesSet(kDialog, name, count, names);
    // lines is sized only when keys are given. fetched points into it, so lines must live until
    // the labels are set.
    std::vector<ProLine> lines(labelKeys != nullptr ? count : 0);
    std::vector<wchar_t*> fetched;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        messageText(labelKeys[i], lines[i]);
        fetched.push_back(lines[i]);
    }
    // With keys, the fetched texts are used; otherwise the literal labels.
    ProUIRadiogroupLabelsSet(kDialog, name, count, labelKeys != nullptr ? fetched.data() : labels);
    ProUIRadiogroupOrientationSet(kDialog, name, 0);
    setMessageText(kDialog, name, ProUIRadiogroupHelptextSet, helpKey);
    // An up axis outside 0 to 5 has no button; then none is selected.
    if (selected != nullptr) ProUIRadiogroupSelectednamesSet(kDialog, name, 1, &selected);
}

void addQualityControls(PluginState& state) {
    const double quality = state.settings.tessellationQuality;
    addLabel("Vellora_Tess_Level_Label", 0, "velloraPluginSettingsLabelTess");

    ProUIGridopts grid = gridAt(0, 1);
    ProUIDialogSpinboxAdd(kDialog, kSpinbox, &grid);
    ProUISpinboxInputtypeSet(kDialog, kSpinbox, 3);
    ProUISpinboxDigitsSet(kDialog, kSpinbox, 2);
    // The spinbox runs from 0 to 1 in steps of 0.05 (0.1 fast) with two digits.
    ProUISpinboxDoubleSet(kDialog, kSpinbox, quality);
    ProUISpinboxDoubleincrementSet(kDialog, kSpinbox, 0.05);
    ProUISpinboxFastdoubleincrementSet(kDialog, kSpinbox, 0.1);
    ProUISpinboxMindoubleSet(kDialog, kSpinbox, 0.0);
    ProUISpinboxMaxdoubleSet(kDialog, kSpinbox, 1.0);
    ProUISpinboxUpdateActionSet(kDialog, kSpinbox, onTessellationSpinboxChange, &state);
    setMessageText(kDialog, kSpinbox, ProUISpinboxHelptextSet, "velloraPluginSettingsTessHelp");

    addLabel("Vellora_Tess_Level_Slider_Label", 1, "velloraPluginSettingsLabelTess");

    grid = gridAt(1, 1);
    ProUIDialogSliderAdd(kDialog, kSlider, &grid);
    ProUISliderLengthSet(kDialog, kSlider, 25);
    ProUISliderMinintegerSet(kDialog, kSlider, 0);
    ProUISliderMaxintegerSet(kDialog, kSlider, static_cast<int>(kSliderScale));
    // Positions the slider from the same quality, for example 0.2 at 2000.
    ProUISliderIntegerSet(kDialog, kSlider, sliderPosition(quality));
    ProUISliderOrientationSet(kDialog, kSlider, 0);
    ProUISliderUpdateActionSet(kDialog, kSlider, onTessellationSliderChange, &state);
    ProUISliderEnableTracking(kDialog, kSlider);
    setMessageText(kDialog, kSlider, ProUISliderHelptextSet, "velloraPluginSettingsTessHelp");
}

void addChoiceControls(PluginState& state) {
    const PluginSettings& settings = state.settings;
    addLabel("Vellora_Materials_Label", 2, "velloraPluginSettingsLabelMaterials");
    addCheck(kSeparateCheck, 2, "velloraPluginSettingsSeparateMaterialsLabel",
             "velloraPluginSettingsSeparateMaterialsHelp", settings.separateMaterials);
    addCheck(kAssemblyCheck, 3, "velloraPluginSettingsUseAssemblyAssignmentsLabel", nullptr,
             settings.useAssemblyMaterials);

    ProUIGridopts grid = gridAt(4, 0);
    ProUIDialogLabelAdd(kDialog, "Vellora_NURBS_Label", &grid);
    // This label's text is literal rather than a message key.
    ProUILabelTextSet(kDialog, "Vellora_NURBS_Label", L"NURBS:");
    ProUILabelUnattachLeft(kDialog, "Vellora_NURBS_Label");
    addCheck(kNurbsCheck, 4, "velloraPluginSettingsNURBSLabel", "velloraPluginSettingsNURBSHelp",
             settings.includeNURBS);

    addLabel("Vellora_Axis_Label", 5, "velloraPluginSettingsAxisLabel");
    char* axisNames[kAxisCount];
    wchar_t* axisLabels[kAxisCount];
    for (int i = 0; i < kAxisCount; ++i) {
        axisNames[i] = kAxisNames[i];
        axisLabels[i] = kAxisLabels[i];
    }
    // Example: an upAxis of 7 selects no button, and OK then leaves the axis unchanged because
    // withFirstSelected calls nothing.
    const bool axisKnown = settings.upAxis >= 0 && settings.upAxis < kAxisCount;
    addRadioGroup(kAxisGroup, 5, kAxisCount, axisNames, axisLabels, nullptr, "velloraPluginSettingsAxisHelp",
                  axisKnown ? kAxisNames[settings.upAxis] : nullptr);

    addLabel("Vellora_Update_Label", 6, "velloraPluginSettingsSelectionLabel");
    char* selectionNames[] = {kAutomatic, kManual};
    const char* const selectionLabelKeys[] = {"velloraPluginSettingsAutomatic", "velloraPluginSettingsManual"};
    // The two selection labels come from message keys rather than literal texts.
    addRadioGroup(kUpdateGroup, 6, 2, selectionNames, nullptr, selectionLabelKeys, "velloraPluginSettingsSelectionHelp",
                  state.isManualSelectionMode() ? kManual : kAutomatic);

    addLabel("Vellora_Mechanism_Prompt_Label", 7, "velloraPluginPromptForMechanismLabel");
    grid = gridAt(7, 1);
    ProUIDialogCheckbuttonAdd(kDialog, kMechanismCheck, &grid);
    setMessageText(kDialog, kMechanismCheck, ProUICheckbuttonTextSet, "velloraPluginPromptForMechanismCheck");
    ProLine first;
    ProLine second;
    messageText("velloraPluginPromptForMechanismHelp", first);
    messageText("velloraPluginPromptForMechanismHelp2", second);
    // Joins the two help lines into 128 wide characters. The copy keeps at most 127, and the
    // append adds only the room left, so the text stays terminated. Example: a 100-character first
    // line leaves 27 for the second.
    wchar_t help[kJoinedHelpSize];
    std::wcsncpy(help, first, kJoinedHelpSize - 1);
    help[kJoinedHelpSize - 1] = L'\0';
    std::wcsncat(help, second, kJoinedHelpSize - 1 - std::wcslen(help));
    ProUICheckbuttonHelptextSet(kDialog, kMechanismCheck, help);
    if (settings.promptForMechanism) ProUICheckbuttonSet(kDialog, kMechanismCheck);
}

// One row of the button table: component name, text key, help key and activate action.
struct Button {
    const char* name;
    const char* textKey;
    const char* helpKey;
    ProUIAction action;
};

void addButtons(PluginState& state) {
    ProUIGridopts grid = gridAt(8, 0);
    ProUIDialogSeparatorAdd(kDialog, "Vellora_OK_Separator", &grid);
    // Row 9 holds a layout spanning both columns; each button takes the next column of that layout
    // in table order.
    grid = gridAt(9, 0, 2);
    ProUIDialogLayoutAdd(kDialog, kButtonLayout, &grid);
    ProUILayoutUnattachLeft(kDialog, kButtonLayout);
    ProUILayoutUnattachRight(kDialog, kButtonLayout);

    const Button buttons[] = {
        {"Vellora_Update", "velloraPluginUpdate", "velloraPluginSettingsUpdateHelp", onSettingsUpdate},
        {"Vellora_Export", "velloraPluginRender", "velloraPluginSettingsExportHelp", onSettingsRender},
        {"Vellora_OK", "velloraPluginOK", "velloraPluginSettingsOkHelp", onSettingsOk},
        {"Vellora_Cancel", "velloraPluginCancel", "velloraPluginSettingsCancelHelp", onSettingsCancel},
    };
    int column = 0;
    for (const Button& button : buttons) {
        grid = gridAt(0, column++);
        ProUILayoutPushbuttonAdd(kDialog, kButtonLayout, button.name, &grid);
        setMessageText(kDialog, button.name, ProUIPushbuttonTextSet, button.textKey);
    }
    for (const Button& button : buttons) {
        setMessageText(kDialog, button.name, ProUIPushbuttonHelptextSet, button.helpKey);
    }
    for (const Button& button : buttons) {
        ProUIPushbuttonActivateActionSet(kDialog, button.name, button.action, &state);
    }
}

// The first selected name of a radio group, through `use`; nothing when
// none is selected. The array is released either way.
template <typename Use>
void withFirstSelected(const char* group, Use use) {
    int count = 0;
    char** names = nullptr;
    // When the call fails there is no array to free.
    if (ProUIRadiogroupSelectednamesGet(kDialog, group, &count, &names) != PRO_TK_NO_ERROR) return;
    if (count > 0 && names != nullptr && names[0] != nullptr) use(names[0]);
    // Freed even when it holds no names.
    if (names != nullptr) ProStringarrayFree(names, count);
}

// Only state 1 counts as checked.
bool isChecked(const char* button) {
    int state = 0;
    ProUICheckbuttonGetState(kDialog, button, &state);
    return state == 1;
}

// Setting both values means a later revert cannot bring back a value typed while the dialog was
// open.
void restoreOpeningQuality(PluginState& state) {
    state.settings.tessellationQuality = openingQuality;
    state.previousTessellationQuality = openingQuality;
}

}  // namespace

void showSettingsDialog(PluginState& state) {
    // Rereads the settings file first, so the controls show the file's values.
    readSettings(state);
    ProMdl model = nullptr;
    // Without a current model no dialog opens.
    if (ProMdlCurrentGet(&model) != PRO_TK_NO_ERROR) return;

    ProUIDialogCreate(kDialog, nullptr);
    addQualityControls(state);
    addChoiceControls(state);
    addButtons(state);
    ProUIDialogDisableResizing(kDialog);

    // Recorded after the file is read, so a cancel returns to the file's quality.
    openingQuality = state.settings.tessellationQuality;
    settingsStored = false;
    int status = 0;
    // Returns once a button callback calls ProUIDialogExit or the window is closed.
    ProUIDialogActivate(kDialog, &status);
    ProUIDialogDestroy(kDialog);
    // Cancel has already restored the quality; a closed window is restored only here.
    if (!settingsStored) restoreOpeningQuality(state);
}

void onTessellationSpinboxChange(char*, char*, ProAppData appData) {
    PluginState& state = stateOf(appData);
    // Keeps the current value if the spinbox cannot be read.
    double value = state.settings.tessellationQuality;
    ProUISpinboxDoubleGet(kDialog, kSpinbox, &value);
    // Each change overwrites previousTessellationQuality, which is why the opening value is kept
    // separately.
    state.setTessellationQuality(static_cast<float>(value));
    // Example: 0.35 moves the slider to 3500.
    ProUISliderIntegerSet(kDialog, kSlider, sliderPosition(value));
}

void onTessellationSliderChange(char*, char*, ProAppData appData) {
    PluginState& state = stateOf(appData);
    int position = sliderPosition(state.settings.tessellationQuality);
    ProUISliderIntegerGet(kDialog, kSlider, &position);
    // Example: position 7250 gives 0.725.
    const float quality = static_cast<float>(position) / static_cast<float>(kSliderScale);
    state.setTessellationQuality(quality);
    ProUISpinboxDoubleSet(kDialog, kSpinbox, static_cast<double>(quality));
}

void onSettingsOk(char*, char*, ProAppData appData) {
    PluginState& state = stateOf(appData);
    // The spinbox is read again here; the slider callback also writes it, so it holds the latest
    // value from either control.
    double quality = state.settings.tessellationQuality;
    ProUISpinboxDoubleGet(kDialog, kSpinbox, &quality);
    state.setTessellationQuality(static_cast<float>(quality));

    // An unknown name leaves the axis as it was.
    withFirstSelected(kAxisGroup, [&state](const char* name) {
        for (int axis = 0; axis < kAxisCount; ++axis) {
            if (std::strcmp(name, kAxisNames[axis]) == 0) {
                state.setUpAxis(axis);
                break;
            }
        }
    });
    // Any name other than "manual" selects automatic; setSelectionMode also switches the command
    // icons.
    withFirstSelected(kUpdateGroup,
                      [&state](const char* name) { state.setSelectionMode(std::strcmp(name, kManual) == 0 ? 1 : 0); });

    state.setIncludeNURBS(isChecked(kNurbsCheck));
    state.setSeparateMaterials(isChecked(kSeparateCheck));
    state.setUseAssemblyMaterials(isChecked(kAssemblyCheck));
    state.setPromptForMechanism(isChecked(kMechanismCheck));
    writeSettings(state);
    // Marks the controls as stored, so showSettingsDialog keeps the quality.
    settingsStored = true;
    ProUIDialogExit(kDialog, PRO_TK_NO_ERROR);
}

void onSettingsUpdate(char* dialog, char* component, ProAppData appData) {
    // Stores everything and asks the dialog to exit; the live update then runs inside this
    // callback, before ProUIDialogActivate returns.
    onSettingsOk(dialog, component, appData);
    updateLive(stateOf(appData));
}

void onSettingsRender(char* dialog, char* component, ProAppData appData) {
    // Same order as Update, with the live render route.
    onSettingsOk(dialog, component, appData);
    renderLive(stateOf(appData));
}

void onSettingsCancel(char*, char*, ProAppData appData) {
    // Restores the quality here as well as after the dialog, so the state is right as soon as
    // Cancel is pressed.
    restoreOpeningQuality(stateOf(appData));
    ProUIDialogExit(kDialog, PRO_TK_USER_ABORT);
}
