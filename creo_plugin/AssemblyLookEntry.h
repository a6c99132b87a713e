#pragma once
// Where the plug-in finds the reading of assembly looks: linked in, or, in
// the plug-in as it ships, in its module beside the plug-in's DLL, loaded
// the first time it is needed and kept until the plug-in stops.

#include "creo_plugin/AssemblyLookCall.h"

// The reading; null when its module or the module's entry is missing.
VelloraAssemblyLookRead assemblyLookEntry();

// Frees the module, if it was loaded; the next assemblyLookEntry looks for
// it afresh.
void releaseAssemblyLookEntry();
