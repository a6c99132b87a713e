#pragma once
// Putting the UV curves of one contour into one loop: curves whose ends
// meet within the tolerance form chains, and straight bridges join each
// chain's end to the next chain's start.

#include <vector>

#include "creo_plugin/TrimLoop.h"

// Ends closer than this in u and in v meet.
constexpr double kTrimJoinTolerance = 1e-10;

// One loop made of all the curves, which it takes over.
TrimLoop assembleTrimLoops(TrimLoop curves);
// Takes one chain out of the remaining curves; those that fit nowhere stay,
// in their order.
TrimLoop chainTrimCurves(TrimLoop& remaining);
// Appends to every chain a bridge from its end to the start of the next
// chain, the last bridged back to the first.
void bridgeTrimChains(std::vector<TrimLoop>& chains);
