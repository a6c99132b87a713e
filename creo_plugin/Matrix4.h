#pragma once
// A 4x4 transform of doubles, row-major: rotation and scale in rows 0 to 2,
// translation in row 3, column 3 = (0, 0, 0, 1). Points are row vectors, so
// the transform applied first stands on the left of a product.

struct Matrix4 {
    double m[4][4];

    // The 16 values in stored order, as the scene interface takes them.
    const double* data() const { return &m[0][0]; }
};

inline Matrix4 identityMatrix4() {
    return Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}
