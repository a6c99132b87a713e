#pragma once
// The six commands the plug-in offers in Creo's user interface.

#include "platform/toolkit/toolkit.h"

class PluginState;

// Registers Manual selection, Automatic selection, Settings, Render, Export
// and Update, with their icons, labels and help; their ids go into `state`.
void registerCommands(PluginState& state);

// Every command is available, whatever Creo asks.
uiCmdAccessState onCommandAccessQuery(uiCmdAccessMode mode);

// The command actions; each returns 0.
int onSettingsCommand(uiCmdCmdId command, uiCmdValue* value, void* data);
int onRenderCommand(uiCmdCmdId command, uiCmdValue* value, void* data);
int onExportCommand(uiCmdCmdId command, uiCmdValue* value, void* data);
int onUpdateCommand(uiCmdCmdId command, uiCmdValue* value, void* data);
int onManualSelectionCommand(uiCmdCmdId command, uiCmdValue* value, void* data);
int onAutomaticSelectionCommand(uiCmdCmdId command, uiCmdValue* value, void* data);
