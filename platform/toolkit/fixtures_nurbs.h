#pragma once
// Parts with consistent exact geometry for the NURBS tests and benchmarks:
// hand-written B-spline data is easy to get wrong, so these build it from a
// few numbers. No meshes: tessellation fixtures live elsewhere.

#include <string>
#include <vector>

#include "platform/toolkit/pro_curve.h"
#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {
namespace fixtures {

struct UvPoint {
    double u;
    double v;
};

// A B-spline curve in a surface's parameter plane: control points (u, v,
// 0), weights only when given.
CurveData uvCurve(int degree, std::vector<double> knots, const std::vector<UvPoint>& points,
                  std::optional<std::vector<double>> weights = std::nullopt);
// The straight degree 1 curve from `from` to `to` (knots 0, 0, 1, 1).
CurveData uvLine(UvPoint from, UvPoint to);
// A bilinear patch: degree 1 both ways, corners (u index, v index).
BsplineSurface bilinearPatch(const Point3& c00, const Point3& c10, const Point3& c01, const Point3& c11,
                             double uLow = 0, double uHigh = 1, double vLow = 0, double vHigh = 1);

// One external contour of `surface` (of `part`) round the square [low,
// high]^2 of its parameter plane, counter-clockwise from (low, low): edges
// `firstEdge` to `firstEdge` + 3, each on this surface alone and stored
// along the loop.
void addSquareContour(Session& session, ProMdl part, pro_surface& surface, int firstEdge, double low = 0,
                      double high = 1);

// The unit cube [0, 1]^3: surfaces 1 to 6 (z = 0, z = 1, y = 0, y = 1,
// x = 0, x = 1), each a bilinear patch over [0, 1]^2 with one external
// contour of four edges in counter-clockwise order; edges 101 to 112 with
// their UV lines on both surfaces and the direction that makes each loop
// run counter-clockwise.
ProMdl addUnitCubePart(Session& session, const std::wstring& name = L"CUBE");

// A sheet plate [0, 4] x [0, 4] (surface 1, uv = x, y) with a round hole of
// radius 1 at (2, 2): an external contour of edges 11 to 14, of which edge
// 12 is stored against the loop (direction 1), and an internal contour of
// four rational quarter circles, edges 21 to 24, stored counter-clockwise.
ProMdl addPlateWithHole(Session& session, const std::wstring& name = L"PLATE");

// Surface 1 over [0, 1]^2 with edges 1 to 4 along its boundary, of which the
// right one (edge 2) lies `gap` further out in u, so that it meets neither
// neighbour and the loop needs two bridges.
ProMdl addLoopWithGap(Session& session, double gap, const std::wstring& name = L"GAP");

// Surface 1 over [0, 2] x [0, 1] (edges 101 to 106 round it, 101 shared with
// surface 2 beside it) that the conversion splits at u = 1 into interface
// surfaces 1001 and 1002 with ids of their own; surface 2 keeps its id.
// Surface 2 is the unit square x, z in [0, 1] x [-1, 0] below edge 101,
// facing -y as the corner of a solid, with the loop 101 (reversed), 107,
// 108, 109.
ProMdl addSplitSurfacePart(Session& session, const std::wstring& name = L"SPLIT");

// `count` straight UV lines that run counter-clockwise round the unit
// square, end to start, in loop order.
std::vector<CurveData> linesAroundUnitSquare(int count);

// A curve record (ProCurvedataAlloc) holding `curve`, the caller's to free;
// null when the TOOLKIT refuses the data.
ProCurvedata* newCurveRecord(const CurveData& curve);

}  // namespace fixtures
}  // namespace toolkit
}  // namespace standin
