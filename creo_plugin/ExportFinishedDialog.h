#pragma once
// The dialog that tells the user an export to a file has finished.

#include "platform/toolkit/toolkit.h"

// One line of text and an OK button; returns when the button ends it.
void showExportFinishedDialog();

// Activate action of "ExportOk".
void onExportFinishedOk(char* dialog, char* component, ProAppData appData);
