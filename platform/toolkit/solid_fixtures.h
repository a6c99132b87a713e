#pragma once
// Ready-made tessellated geometry for tests, the host and benchmarks: flat
// grids, a curved patch whose mesh gets finer as the chord height drops,
// and a large solid of many tessellated surfaces in a few appearances, with
// or without their exact faces.

#include <string>

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {

// A grid of columns x rows cells in the plane z, two triangles per cell,
// with upward normals and uv pairs from 0 to 1; every array present.
Mesh gridMesh(int columns, int rows, double z = 0);

// A cylinder strip of the given radius, angle (radians) and length, cut into
// the fewest segments whose chord error stays within the chord height (at
// most 4096). A chord height that is not positive, or NaN, is refused with
// PRO_TK_BAD_INPUTS.
TessScript curvedPatch(double radius, double angle, double length);
// Segments curvedPatch cuts the angle into at this chord height, 0 when refused.
int curvedPatchSegments(double radius, double angle, double chordHeight);

// A part of `surfaces` surfaces of one feature, each tessellating into the
// same grid of columns x rows cells at any chord height; surface i (ids from
// 1) takes appearance i % materials, named "look<k>" with distinct colours.
ProMdl addGridSolid(const std::wstring& name, int surfaces, int columns, int rows, int materials);

// The same part with exact faces: surface i is also the plane of its grid as
// a bilinear patch over the grid's uv square [0, 1]^2 (the mesh's uv pairs
// are the patch's parameters, and S_u x S_v faces +z as the mesh does),
// trimmed by one external contour of edges 4i - 3 to 4i round that square.
ProMdl addExactGridSolid(const std::wstring& name, int surfaces, int columns, int rows, int materials);

}  // namespace toolkit
}  // namespace standin
