#pragma once
// Creo Mechanism frame files (".fra"): for each frame, the placement of
// every moving component, read into the plug-in state's animation frames.

#include <cstdio>

class PluginState;

// Reads an open frame file from its start into state.frameCount and
// state.animationFrames, replacing what an earlier file left there. Only
// paths whose placement changes keep their frames. The file is outside
// input: a record with an id count outside 1 to 25, cut short or holding
// text where numbers belong is left out; a file without "frames:" counts 0
// frames, and the count never exceeds the frames the file holds.
void parseFraFile(PluginState& state, std::FILE* file);
