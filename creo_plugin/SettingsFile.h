#pragma once
// The settings file: vellora9_plugin_settings.xml in Creo's current
// directory, an XML declaration and one root element holding one element
// per setting.

#include <string>

class PluginState;

// "vellora9_plugin_settings.xml".
std::string settingsFileName();

// Loads the file into state.settings; whatever the file does not give (no
// file, not XML, a missing or empty element, a path too long for its buffer)
// keeps its value. A file far bigger, deeper or richer in attributes than a
// settings file can be is not parsed at all. Nothing is reported.
void readSettings(PluginState& state);

// Writes all nine settings, replacing the file; in a folder that takes no
// new file, in place. A file that cannot be written is left as it was;
// nothing is reported and the state is untouched. Only when neither the new
// nor the earlier file can be brought back under the file's name are both
// kept beside it and named on standard error.
void writeSettings(const PluginState& state);
