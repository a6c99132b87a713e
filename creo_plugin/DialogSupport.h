#pragma once
// What every dialog of the plug-in shares: the message file its texts come
// from, the grid place of a component and the fetching and setting of a text.

#include "platform/toolkit/toolkit.h"

extern const wchar_t* const kMessageFile;  // "vellora_plugin_msg.txt"

// Row and column from 0; every other field as all the plug-in's dialogs
// place their components.
ProUIGridopts gridAt(int row, int column, int horizontalCells = 1);

// The text of `key` from the message file; an empty line when the key is
// missing, so a component never shows unset memory.
void messageText(const char* key, ProLine line);

// Fetches the text of `key` and sets it on `component` through `set` (a
// label's or button's text, a help text...).
void setMessageText(const char* dialog, const char* component,
                    ProError (*set)(const char*, const char*, const wchar_t*), const char* key);
