#pragma once
// The dialog that tells the user how an export to a file has ended.

#include "importers/sceneapi/FileEnding.h"
#include "platform/toolkit/toolkit.h"

// One line of text and an OK button; returns when the button ends it. The
// line says the export finished only when the scene file was written, and
// says so when it is incomplete. When the scene and the earlier file were
// kept under names of their own, a line for each names them.
void showExportFinishedDialog(const nox::FileEnding& ending);

// Activate action of "ExportOk".
void onExportFinishedOk(char* dialog, char* component, ProAppData appData);
