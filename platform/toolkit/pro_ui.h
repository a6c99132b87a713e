#pragma once
// Dialogs built in code from components (ProUI), and the strings those calls
// hand out. Dialog and component names and radio-button names are narrow;
// every text the user reads is wide. Actions run from inside
// ProUIDialogActivate; no set call ever fires one.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef void* ProAppData;

// An action gets the dialog name, the component name and the app data given
// with it.
typedef void (*ProUIAction)(char* dialog, char* component, ProAppData appData);

// Where a component sits in its parent's grid: row and column from 0, the
// cells it spans, how it resizes, its four attachments and offsets.
typedef struct {
    int row;
    int column;
    int horz_cells;
    int vert_cells;
    int horz_resize;
    int vert_resize;
    int attach_top;
    int attach_bottom;
    int attach_left;
    int attach_right;
    int top_offset;
    int bottom_offset;
    int left_offset;
    int right_offset;
} ProUIGridopts;

// Dialogs. A null resource file means built in code. Activate is modal: it
// returns once an action (or the user closing the window) ended the dialog,
// with the exit status in `status` when that is not null.
ProError ProUIDialogCreate(const char* dialog, const char* resourceFile);
ProError ProUIDialogDisableResizing(const char* dialog);
ProError ProUIDialogActivate(const char* dialog, int* status);
ProError ProUIDialogExit(const char* dialog, int status);
ProError ProUIDialogDestroy(const char* dialog);

// Components added to the dialog or to one of its layouts.
ProError ProUIDialogLabelAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUIDialogSpinboxAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUIDialogSliderAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUIDialogCheckbuttonAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUIDialogRadiogroupAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUIDialogSeparatorAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUIDialogLayoutAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUIDialogPushbuttonAdd(const char* dialog, const char* component, ProUIGridopts* grid);
ProError ProUILayoutPushbuttonAdd(const char* dialog, const char* layout, const char* component, ProUIGridopts* grid);
ProError ProUILayoutInputpanelAdd(const char* dialog, const char* layout, const char* component, ProUIGridopts* grid);

// Labels and layouts.
ProError ProUILabelTextSet(const char* dialog, const char* label, const wchar_t* text);
ProError ProUILabelUnattachLeft(const char* dialog, const char* label);
ProError ProUILabelUnattachRight(const char* dialog, const char* label);
ProError ProUILayoutUnattachLeft(const char* dialog, const char* layout);
ProError ProUILayoutUnattachRight(const char* dialog, const char* layout);

// Spin boxes. The value read is the exact value last set or typed.
ProError ProUISpinboxInputtypeSet(const char* dialog, const char* spinbox, int type);
ProError ProUISpinboxDigitsSet(const char* dialog, const char* spinbox, int digits);
ProError ProUISpinboxDoubleSet(const char* dialog, const char* spinbox, double value);
ProError ProUISpinboxDoubleincrementSet(const char* dialog, const char* spinbox, double increment);
ProError ProUISpinboxFastdoubleincrementSet(const char* dialog, const char* spinbox, double increment);
ProError ProUISpinboxMindoubleSet(const char* dialog, const char* spinbox, double minimum);
ProError ProUISpinboxMaxdoubleSet(const char* dialog, const char* spinbox, double maximum);
ProError ProUISpinboxUpdateActionSet(const char* dialog, const char* spinbox, ProUIAction action, ProAppData appData);
ProError ProUISpinboxHelptextSet(const char* dialog, const char* spinbox, const wchar_t* text);
ProError ProUISpinboxDoubleGet(const char* dialog, const char* spinbox, double* value);

// Sliders.
ProError ProUISliderLengthSet(const char* dialog, const char* slider, int length);
ProError ProUISliderMinintegerSet(const char* dialog, const char* slider, int minimum);
ProError ProUISliderMaxintegerSet(const char* dialog, const char* slider, int maximum);
ProError ProUISliderIntegerSet(const char* dialog, const char* slider, int value);
ProError ProUISliderOrientationSet(const char* dialog, const char* slider, int orientation);
ProError ProUISliderUpdateActionSet(const char* dialog, const char* slider, ProUIAction action, ProAppData appData);
ProError ProUISliderEnableTracking(const char* dialog, const char* slider);
ProError ProUISliderHelptextSet(const char* dialog, const char* slider, const wchar_t* text);
ProError ProUISliderIntegerGet(const char* dialog, const char* slider, int* value);

// Check buttons; the state read is 1 when the button is set.
ProError ProUICheckbuttonTextSet(const char* dialog, const char* button, const wchar_t* text);
ProError ProUICheckbuttonHelptextSet(const char* dialog, const char* button, const wchar_t* text);
ProError ProUICheckbuttonSet(const char* dialog, const char* button);
ProError ProUICheckbuttonGetState(const char* dialog, const char* button, int* state);

// Radio groups. The selected names come back as a new array of `count`
// narrow strings, released with ProStringarrayFree; with nothing selected
// the count is 0 and the array null.
ProError ProUIRadiogroupNamesSet(const char* dialog, const char* group, int count, char** names);
ProError ProUIRadiogroupLabelsSet(const char* dialog, const char* group, int count, wchar_t** labels);
ProError ProUIRadiogroupOrientationSet(const char* dialog, const char* group, int orientation);
ProError ProUIRadiogroupHelptextSet(const char* dialog, const char* group, const wchar_t* text);
ProError ProUIRadiogroupSelectednamesSet(const char* dialog, const char* group, int count, char** names);
ProError ProUIRadiogroupSelectednamesGet(const char* dialog, const char* group, int* count, char*** names);

// Push buttons.
ProError ProUIPushbuttonTextSet(const char* dialog, const char* button, const wchar_t* text);
ProError ProUIPushbuttonHelptextSet(const char* dialog, const char* button, const wchar_t* text);
ProError ProUIPushbuttonActivateActionSet(const char* dialog, const char* button, ProUIAction action, ProAppData appData);
ProError ProUIPushbuttonEnable(const char* dialog, const char* button);

// Input panels. The text comes back as a new wide string (empty for an empty
// panel), released with ProWstringFree.
ProError ProUIInputpanelInputtypeSet(const char* dialog, const char* panel, int type);
ProError ProUIInputpanelMaxlenSet(const char* dialog, const char* panel, int length);
ProError ProUIInputpanelValueSet(const char* dialog, const char* panel, const wchar_t* text);
ProError ProUIInputpanelWidestringGet(const char* dialog, const char* panel, wchar_t** text);

// Release what the calls above handed out.
ProError ProWstringFree(wchar_t* text);
ProError ProStringarrayFree(char** names, int count);

PRO_END_C_DECLS
