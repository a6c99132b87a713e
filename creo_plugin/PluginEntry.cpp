/*
 * Creo's start and stop hooks: start builds the state and registers commands; stop releases state,
 * then the assembly look entry.
 */
#include "creo_plugin/PluginEntry.h"

#include "creo_plugin/AssemblyLookEntry.h"
#include "creo_plugin/Commands.h"
#include "creo_plugin/PluginState.h"

int user_initialize(void*, void*, void*, void*, void*) {
    registerCommands(*getPluginState());
    return 0;
}

void user_terminate() {
    releasePluginState();
    releaseAssemblyLookEntry();
}
