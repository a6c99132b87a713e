// The reading of assembly looks linked into the plug-in.

#include "creo_plugin/AssemblyLookEntry.h"

VelloraAssemblyLookRead assemblyLookEntry() { return &vellora_read_assembly_look; }

void releaseAssemblyLookEntry() {}
