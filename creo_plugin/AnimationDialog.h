#pragma once
// The dialog that asks, before an export, for the Creo Mechanism frame file
// whose motion the export carries.

#include "platform/toolkit/toolkit.h"

class PluginState;

// True when the user chose Export (the frame file is then read and the
// settings saved); false with no current model (no dialog is shown) or when
// the dialog ended any other way: Cancel, or its window closed.
bool showAnimationDialog(PluginState& state);

// Activate actions of "Vellora_Animation_Browse", "Vellora_Animation_Export"
// and "Vellora_Animation_Cancel"; the app data is the PluginState.
void onBrowseFraFile(char* dialog, char* component, ProAppData appData);
void onAnimationExport(char* dialog, char* component, ProAppData appData);
void onAnimationCancel(char* dialog, char* component, ProAppData appData);
