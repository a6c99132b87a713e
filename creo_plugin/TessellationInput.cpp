/*
 * Builds the tessellation input for a solid, deriving its chord height from the diagonal of the
 * solid's outline and the quality setting.
 */
#include "creo_plugin/TessellationInput.h"

#include <cmath>

double chordHeightFor(double diagonal, double quality) {
    const double a = 0.01 * diagonal;
    const double c = 0.05 * a;
    // Example: diagonal 100 gives a = 1 and c = 0.05. Quality 1 makes b = 1 and the height 1e-5;
    // quality 0.5 makes b about 0.861 and the height about 0.007.
    const double b = quality < 1e-6 ? 0.0 : 1.0 + 0.2 * std::log(quality);
    return c - b * (c - 1e-5 * a);
}

ProSurfaceTessellationInput makeTessellationInput(PluginState&, ProSolid solid, double quality) {
    ProSurfaceTessellationInput input = nullptr;
    if (ProSurfacetessellationinputAlloc(&input) != PRO_TK_NO_ERROR) return nullptr;
    // One unit across when the outline cannot be read.
    double diagonal = 1.0;
    Pro3dPnt outline[2];
    if (ProSolidOutlineGet(solid, outline) == PRO_TK_NO_ERROR) {
        const double dx = outline[1][0] - outline[0][0];
        const double dy = outline[1][1] - outline[0][1];
        const double dz = outline[1][2] - outline[0][2];
        // Length of the diagonal of the solid's outline box, taken from its two corners.
        diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    ProSurfacetessellationinputChordheightSet(input, chordHeightFor(diagonal, quality));
    ProSurfacetessellationinputUvprojectionSet(input, PRO_SRFTESS_DEFAULT_PROJECTION, nullptr);
    return input;
}
