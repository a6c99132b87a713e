#pragma once
// The dialog that tells the user how an export to a file has ended.

#include "platform/toolkit/toolkit.h"

// One line of text and an OK button; returns when the button ends it. The
// line says the export finished only when the scene file was written.
void showExportFinishedDialog(bool written);

// Activate action of "ExportOk".
void onExportFinishedOk(char* dialog, char* component, ProAppData appData);
