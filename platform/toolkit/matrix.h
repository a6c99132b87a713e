#pragma once
// Transforms in the session's records: 4x4 doubles, row-major, points as row
// vectors (translation in row 3), so the transform applied first stands on
// the left of a product.

#include <array>

namespace standin {
namespace toolkit {

using Matrix = std::array<std::array<double, 4>, 4>;

inline Matrix identityMatrix() { return Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

inline Matrix translationMatrix(double x, double y = 0, double z = 0) {
    Matrix m = identityMatrix();
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

inline Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
            product[r][c] = sum;
        }
    }
    return product;
}

}  // namespace toolkit
}  // namespace standin
