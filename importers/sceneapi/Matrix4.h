#pragma once
// A 4x4 transform of doubles, row-major: rotation and scale in rows 0 to 2,
// translation in row 3, column 3 = (0, 0, 0, 1). Points are row vectors, so
// the transform applied first stands on the left of a product. Its 16 doubles
// lie back to back, as the scene interface takes them, so a vector of them is
// one run of doubles.

#include <array>

using Matrix4 = std::array<std::array<double, 4>, 4>;
static_assert(sizeof(Matrix4) == 16 * sizeof(double), "Matrix4 must be 16 packed doubles");

inline Matrix4 identityMatrix4() {
    return Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}
