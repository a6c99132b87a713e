#pragma once
// Tessellation of a surface: an input carrying the chord height and the uv
// projection, the tessellation it gives, and the four arrays read from it.

#include "platform/toolkit/pro_solid.h"

PRO_BEGIN_C_DECLS

typedef struct pro_tess_input* ProSurfaceTessellationInput;
typedef struct pro_tessellation* ProTessellation;
typedef int ProSurfaceTessellationProjectionType;
typedef double ProUvParam[2];
typedef int ProTriangle[3];

#define PRO_SRFTESS_DEFAULT_PROJECTION 0

ProError ProSurfacetessellationinputAlloc(ProSurfaceTessellationInput* input);
ProError ProSurfacetessellationinputFree(ProSurfaceTessellationInput input);
// Kept as given, negative or not; the surface's script decides what it gives.
ProError ProSurfacetessellationinputChordheightSet(ProSurfaceTessellationInput input, double chordHeight);
ProError ProSurfacetessellationinputUvprojectionSet(ProSurfaceTessellationInput input,
                                                    ProSurfaceTessellationProjectionType type, void* data);
// 0 with a tessellation, 0 without one, or a failure code, as the surface's
// script gives for the input's chord height and the number of the call.
ProError ProSurfaceTessellationGet(ProSurface surface, ProSurfaceTessellationInput input,
                                   ProTessellation* tessellation);
ProError ProTessellationFree(ProTessellation tessellation);
// Each a new TOOLKIT array the caller frees; PRO_TK_E_NOT_FOUND when the
// tessellation lacks it.
ProError ProTessellationVerticesGet(ProTessellation tessellation, Pro3dPnt** vertices);
ProError ProTessellationNormalsGet(ProTessellation tessellation, ProVector** normals);
ProError ProTessellationParamsGet(ProTessellation tessellation, ProUvParam** params);
ProError ProTessellationFacetsGet(ProTessellation tessellation, ProTriangle** facets);

PRO_END_C_DECLS
