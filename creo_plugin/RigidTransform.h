#pragma once
// Products of placements, and the inverse of one whose 3x3 part is a
// rotation times a uniform scale.

#include "importers/sceneapi/Matrix4.h"

// True when `out` holds the inverse of `in`; false, with `out` untouched,
// when the scale of row 0 is too small to invert.
bool invertRigidTransform(const Matrix4& in, Matrix4& out);

// a times b: the placement that applies a, then b.
Matrix4 multiplyTransforms(const Matrix4& a, const Matrix4& b);
