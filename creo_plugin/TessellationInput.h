#pragma once
// The tessellation input of a mesh job: the quality setting turned into a
// chord height that scales with the size of the solid.

#include "platform/toolkit/toolkit.h"

class PluginState;

// Chord height for a solid whose box diagonal is `diagonal`: finer as the
// quality rises, 5e-4 of the diagonal below a quality of 1e-6, and computed
// as is (above 5e-4 of the diagonal just above 1e-6, negative above about
// 1.001) elsewhere.
double chordHeightFor(double diagonal, double quality);

// A new input, the caller's to free with ProSurfacetessellationinputFree;
// null when Creo cannot make one. A solid without an outline counts as one
// unit across.
ProSurfaceTessellationInput makeTessellationInput(PluginState& state, ProSolid solid, double quality);
