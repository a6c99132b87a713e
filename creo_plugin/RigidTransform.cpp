/*
 * Multiplies 4x4 placements and inverts one whose translation sits in row 3, using the transpose
 * over the squared scale.
 */
#include "creo_plugin/RigidTransform.h"

bool invertRigidTransform(const Matrix4& in, Matrix4& out) {
    // s is the squared length of row 0, that is, the squared uniform scale. Example: scale 2 gives
    // s = 4, and the transpose divided by 4 undoes the 3x3 part.
    const double s = in[0][0] * in[0][0] + in[0][1] * in[0][1] + in[0][2] * in[0][2];
    // Written as a negated >= so that a NaN scale also returns false.
    if (!(s >= 1e-18)) return false;
    const double d = 1.0 / s;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[i][j] = d * in[j][i];
        out[i][3] = 0.0;
    }
    for (int k = 0; k < 3; ++k) {
        // The new translation is minus the old one times the inverted 3x3 part.
        out[3][k] = ((0.0 - in[k][0] * in[3][0] * d) - in[k][1] * in[3][1] * d) - in[k][2] * in[3][2] * d;
    }
    out[3][3] = 1.0;
    return true;
}

Matrix4 multiplyTransforms(const Matrix4& a, const Matrix4& b) {
    Matrix4 product{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            product[i][j] = sum;
        }
    }
    return product;
}
