#pragma once
// Creo Mechanism frame files (".fra"): for each frame, the placement of
// every moving component, read into the plug-in state's animation frames.

#include <cstdio>

class PluginState;

// Reads an open frame file from its start into state.frameCount and
// state.animationFrames, replacing what an earlier file left there. Only
// paths whose placement changes keep their frames. The file is outside
// input: a record with an id count outside 1 to 25, cut short, holding
// text where numbers belong or a number that is not finite as a float
// (nan, inf, 1e39) is left out. The count is the one after
// "frames:", or, when no number follows it, the frames the file holds (its
// longest run of records for one path); it never exceeds them. Without
// "frames:" a file holds no records.
void parseFraFile(PluginState& state, std::FILE* file);
