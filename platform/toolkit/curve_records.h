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

// Whether the data could stand in a TOOLKIT record: weights, when present,
// one per control point.
inline bool holdsOneWeightPerPoint(const CurveData& curve) {
    return !curve.weights || curve.weights->size() == curve.points.size();
}
inline bool holdsOneWeightPerPoint(const BsplineSurface& surface) {
    return !surface.weights || surface.weights->size() == surface.points.size();
}

}  // namespace toolkit
}  // namespace standin

// The record behind a ProCurvedata.
struct pro_curvedata {
    standin::toolkit::CurveData curve;
    // TOOLKIT arrays ProBsplinedataInit took over; released with the record.
    std::vector<const void*> arrays;
};
