// PLACEHOLDER until the export routes land: they send nothing.
#include "creo_plugin/ExportRoutes.h"

void exportToSceneFile(PluginState&) {}
void renderLive(PluginState&) {}
void updateLive(PluginState&) {}
