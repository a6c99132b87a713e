#pragma once
// Exact geometry as the session holds it: B-spline curves (also the record
// behind ProCurvedata) and B-spline surfaces.

#include <array>
#include <optional>
#include <vector>

namespace standin {
namespace toolkit {

using Point3 = std::array<double, 3>;

constexpr int kCurveEmpty = 0;
constexpr int kCurveBspline = 19;

struct CurveData {
    int type = kCurveEmpty;  // kCurveBspline, another number, or kCurveEmpty for an empty record
    int degree = 0;
    std::vector<double> knots;
    std::optional<std::vector<double>> weights;  // absent: not rational
    std::vector<Point3> points;                  // a UV curve keeps u, v in the first two
};

struct BsplineSurface {
    int uDegree = 0;
    int vDegree = 0;
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    std::optional<std::vector<double>> weights;
    std::vector<Point3> points;  // point (i, j) at i * (number of v points) + j
};

}  // namespace toolkit
}  // namespace standin
