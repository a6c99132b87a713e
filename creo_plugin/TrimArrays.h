#pragma once
// Sending the trim loops of a NURBS object: eight flat arrays into the
// geometry block that is open.

class PluginState;

// Nothing when no loop was built.
void emitTrimArrays(PluginState& state);
