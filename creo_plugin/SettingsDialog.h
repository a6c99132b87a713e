#pragma once
// The dialog in which the user edits the settings, and from which the model
// can be rendered or updated with them.

#include "platform/toolkit/toolkit.h"

class PluginState;

// Re-reads the settings file, then builds, runs and destroys the dialog;
// with no current model it shows nothing. The quality the dialog opened
// with stands again unless OK, Update or Render ended it.
void showSettingsDialog(PluginState& state);

// Update actions of the spinbox "stepbox" and of the slider
// "Vellora_Tess_Level_Slider": each stores the quality and moves the other.
void onTessellationSpinboxChange(char* dialog, char* component, ProAppData appData);
void onTessellationSliderChange(char* dialog, char* component, ProAppData appData);
// Activate actions of "Vellora_OK", "Vellora_Update", "Vellora_Export" (the
// Render button) and "Vellora_Cancel"; the app data is the PluginState.
void onSettingsOk(char* dialog, char* component, ProAppData appData);
void onSettingsUpdate(char* dialog, char* component, ProAppData appData);
void onSettingsRender(char* dialog, char* component, ProAppData appData);
void onSettingsCancel(char* dialog, char* component, ProAppData appData);
