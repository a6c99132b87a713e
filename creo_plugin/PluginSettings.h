#pragma once
// The user's settings, kept in the settings file from one run of Creo to
// the next. Field names are the names of the file's elements.

#include <string>

struct PluginSettings {
    double tessellationQuality = 0.2;  // 0 coarse to 1 fine
    int upAxis = 1;                    // 0 to 5: x, y, z, -x, -y, -z
    int selectionMode = 0;             // 0 automatic, 1 manual choice of what Update sends
    bool promptForMechanism = false;   // ask for a frame file before every export
    std::wstring exportPath;           // last scene file
    std::wstring fraPath;              // last frame file
    bool includeNURBS = true;          // exact surfaces beside the meshes
    bool separateMaterials = true;     // material names carry the model name
    bool useAssemblyMaterials = true;  // appearances assigned at assembly level count
};
