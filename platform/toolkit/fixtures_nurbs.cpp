/*
 * Builds test parts in a Session whose B-spline surfaces, edge UV curves and contours agree with
 * one another. Each builder adds a part with one feature, then surfaces as bilinear patches, then
 * edges with a UV curve on each side. It ends with contours that list edge ids in loop order. The
 * cube works out its twelve edges and their directions from corner bit patterns instead of a
 * table. The split part also records an IntfRecipe of the surfaces a conversion should produce.
 * newCurveRecord turns a CurveData into a TOOLKIT curve record through the session's array
 * allocator.
 */
#include "platform/toolkit/fixtures_nurbs.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "platform/toolkit/array_ledger.h"

namespace standin {
namespace toolkit {
namespace fixtures {
namespace {

// The single feature id that every surface built here belongs to.
constexpr int kFeature = 1;
constexpr double kPi = 3.14159265358979323846;

// A flat face: point = origin + u * uAxis + v * vAxis over [0, 1]^2.
struct CubeFace {
    int id;
    Point3 origin;
    Point3 uAxis;
    Point3 vAxis;
};

// For face 6 (origin (1, 0, 0), u axis (0, 1, 0), v axis (0, 0, 1)), along(f, 1, 0) is (1, 1, 0).
Point3 along(const CubeFace& f, double u, double v) {
    return {f.origin[0] + u * f.uAxis[0] + v * f.vAxis[0], f.origin[1] + u * f.uAxis[1] + v * f.vAxis[1],
            f.origin[2] + u * f.uAxis[2] + v * f.vAxis[2]};
}

double dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Projects with dot products. This inverts along only because each face's axes are unit length and
// at right angles, as in cubeFaces. For face 3 (u = x, v = z), the point (1, 0, 1) gives uv (1,
// 1).
UvPoint uvOn(const CubeFace& f, const Point3& p) {
    const Point3 d{p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
    return {dot(d, f.uAxis), dot(d, f.vAxis)};
}

bool onFace(const CubeFace& f, const Point3& p) {
    // u x v, the face's normal. The exact zero test below is sound here because every coordinate
    // involved is 0 or 1.
    const Point3 normal{f.uAxis[1] * f.vAxis[2] - f.uAxis[2] * f.vAxis[1],
                        f.uAxis[2] * f.vAxis[0] - f.uAxis[0] * f.vAxis[2],
                        f.uAxis[0] * f.vAxis[1] - f.uAxis[1] * f.vAxis[0]};
    const Point3 d{p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
    return dot(d, normal) == 0;
}

// Position of a corner of [0, 1]^2 along the counter-clockwise loop
// (0, 0), (1, 0), (1, 1), (0, 1).
int cornerIndex(UvPoint p) {
    // Meant for corners only: (0, 0) is 0, (1, 0) is 1, (1, 1) is 2 and (0, 1) is 3.
    if (p.v == 0) return p.u == 0 ? 0 : 1;
    return p.u == 1 ? 2 : 3;
}

// Outward faces of the unit cube: u x v points out of the solid.
std::array<CubeFace, 6> cubeFaces() {
    // Face 1 at z = 0 has u = (0, 1, 0) and v = (1, 0, 0), so u x v = (0, 0, -1), which points out
    // of the cube below.
    return {{{1, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
             {2, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
             {3, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
             {4, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
             {5, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
             {6, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
}

// Quarter circle of the hole, counter-clockwise from angle a0 to a0 + 90°.
CurveData quarterCircle(UvPoint centre, double radius, int quarter) {
    // quarter 1 gives c about 0 and s = 1, so start is (cu, cv + r), the control corner is (cu -
    // r, cv + r) and end is (cu - r, cv).
    const double c = std::cos(quarter * kPi / 2);
    const double s = std::sin(quarter * kPi / 2);
    const UvPoint start{centre.u + radius * c, centre.v + radius * s};
    const UvPoint corner{centre.u + radius * (c - s), centre.v + radius * (s + c)};
    const UvPoint end{centre.u - radius * s, centre.v + radius * c};
    // A single degree 2 span whose middle weight is sqrt(0.5), the cosine of 45 degrees, so the
    // rational curve is an exact quarter circle.
    return uvCurve(2, {0, 0, 0, 1, 1, 1}, {start, corner, end}, std::vector<double>{1, std::sqrt(0.5), 1});
}

// Surface id 0 stands for no surface on that side of the edge.
EdgeSide noSide() { return EdgeSide{0, 0, std::nullopt}; }

// A part that is one flat square sheet: surface 1 over [0, size]^2, uv = x, y.
pro_surface& addSquareSheet(Session& session, const std::wstring& name, double size, ProMdl& part) {
    // The part handle goes out through `part` because the return value is the sheet surface.
    part = session.addPart(name, L"mm");
    session.addFeature(part, kFeature);
    pro_surface& sheet = session.addSurface(part, 1, kFeature);
    // The knots span [0, size] like the coordinates, so uv equals x, y on the sheet.
    sheet.bspline = bilinearPatch({0, 0, 0}, {size, 0, 0}, {0, size, 0}, {size, size, 0}, 0, size, 0, size);
    return sheet;
}

// An edge of the sheet, which has no surface on its other side.
void addSheetEdge(Session& session, ProMdl part, int id, int direction, CurveData curve) {
    // The first side is always surface 1, the only surface addSquareSheet makes.
    session.addEdge(part, id, EdgeSide{1, direction, std::move(curve)}, noSide());
}

}  // namespace

CurveData uvCurve(int degree, std::vector<double> knots, const std::vector<UvPoint>& points,
                  std::optional<std::vector<double>> weights) {
    CurveData curve;
    curve.type = kCurveBspline;
    curve.degree = degree;
    curve.knots = std::move(knots);
    // Each UV point becomes a control point with z = 0.
    for (const UvPoint& p : points) curve.points.push_back({p.u, p.v, 0});
    curve.weights = std::move(weights);
    return curve;
}

CurveData uvLine(UvPoint from, UvPoint to) { return uvCurve(1, {0, 0, 1, 1}, {from, to}); }

BsplineSurface bilinearPatch(const Point3& c00, const Point3& c10, const Point3& c01, const Point3& c11, double uLow,
                             double uHigh, double vLow, double vHigh) {
    BsplineSurface surface;
    surface.uDegree = 1;
    surface.vDegree = 1;
    surface.uKnots = {uLow, uLow, uHigh, uHigh};
    surface.vKnots = {vLow, vLow, vHigh, vHigh};
    // The arguments arrive as c00, c10, c01, c11 but are stored by u index first. For example, c10
    // (u index 1, v index 0) lands at 1 * 2 + 0 = 2.
    surface.points = {c00, c01, c10, c11};  // (i, j) at i * 2 + j
    return surface;
}

void addSquareContour(Session& session, ProMdl part, pro_surface& surface, int firstEdge, double low, double high) {
    // The fifth entry repeats the first, so corners[k + 1] closes the loop when k is 3.
    const UvPoint corners[5] = {{low, low}, {high, low}, {high, high}, {low, high}, {low, low}};
    std::vector<int> edges;
    for (int k = 0; k < 4; ++k) {
        // Direction 0: every edge is stored along the loop, and the other side has no surface.
        session.addEdge(part, firstEdge + k, EdgeSide{surface.id, 0, uvLine(corners[k], corners[k + 1])}, noSide());
        edges.push_back(firstEdge + k);
    }
    // Contour type 1 is the external loop; addPlateWithHole uses -1 for its hole.
    session.addContour(surface, 1, edges);
}

ProMdl addUnitCubePart(Session& session, const std::wstring& name) {
    ProMdl part = session.addPart(name, L"mm");
    session.addFeature(part, kFeature);
    const std::array<CubeFace, 6> faces = cubeFaces();
    std::map<int, std::array<int, 4>> loops;  // face id -> edge ids by loop position
    for (const CubeFace& f : faces) {
        pro_surface& surface = session.addSurface(part, f.id, kFeature);
        // Each patch's corners come from along, so the patch's uv matches the face's own uv
        // mapping.
        surface.bspline = bilinearPatch(along(f, 0, 0), along(f, 1, 0), along(f, 0, 1), along(f, 1, 1));
    }
    // The twelve edges: cube corners one unit apart, each on two faces.
    int nextId = 101;
    // Bit 1 is x, bit 2 is y and bit 4 is z. Each corner is paired only with neighbours it lacks a
    // bit for, so each of the twelve edges is made once. For example, a = 0 with bit 2 gives (0,
    // 0, 0) to (0, 1, 0).
    for (int a = 0; a < 8; ++a) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            if ((a & bit) != 0) continue;
            const int b = a | bit;
            const Point3 from{double(a & 1), double((a >> 1) & 1), double((a >> 2) & 1)};
            const Point3 to{double(b & 1), double((b >> 1) & 1), double((b >> 2) & 1)};
            std::array<EdgeSide, 2> sides;
            int side = 0;
            // Exactly two faces hold both ends of a cube edge, so `side` ends at 2.
            for (const CubeFace& f : faces) {
                if (!onFace(f, from) || !onFace(f, to)) continue;
                const UvPoint p = uvOn(f, from);
                const UvPoint q = uvOn(f, to);
                // An edge running from loop corner k to k + 1 is forward. Otherwise it sits in the
                // slot starting at q's corner, with direction 1. The edge (0, 0, 0) to (0, 1, 0)
                // is forward on face 1, uv (0, 0) to (1, 0), slot 0. On face 5 it is uv (0, 0) to
                // (0, 1), corners 0 to 3, so it is backward and takes slot 3.
                const bool forward = (cornerIndex(p) + 1) % 4 == cornerIndex(q);
                loops[f.id][forward ? cornerIndex(p) : cornerIndex(q)] = nextId;
                // The UV line always runs from `from` to `to`; the direction says whether the loop
                // uses it reversed.
                sides[side++] = EdgeSide{f.id, forward ? 0 : 1, uvLine(p, q)};
            }
            // sides[0] is whichever face comes first in cubeFaces order.
            session.addEdge(part, nextId++, sides[0], sides[1]);
        }
    }
    for (const CubeFace& f : faces) {
        const std::array<int, 4>& loop = loops[f.id];
        // Every face gets four edges above, so all four loop slots are filled by now.
        session.addContour(*session.findModel(part)->surfaces.find(f.id), 1, {loop.begin(), loop.end()});
    }
    return part;
}

ProMdl addPlateWithHole(Session& session, const std::wstring& name) {
    ProMdl part = nullptr;
    pro_surface& plate = addSquareSheet(session, name, 4, part);
    // Edges 11, 13 and 14 run along the counter-clockwise loop with direction 0.
    addSheetEdge(session, part, 11, 0, uvLine({0, 0}, {4, 0}));
    // Stored against the loop: the contour takes its reverse.
    addSheetEdge(session, part, 12, 1, uvLine({4, 4}, {4, 0}));
    addSheetEdge(session, part, 13, 0, uvLine({4, 4}, {0, 4}));
    addSheetEdge(session, part, 14, 0, uvLine({0, 4}, {0, 0}));
    // Edges 21 to 24 go counter-clockwise from angle 0, each ending where the next begins. The
    // hole is centred at (2, 2) with radius 1.
    for (int quarter = 0; quarter < 4; ++quarter) {
        addSheetEdge(session, part, 21 + quarter, 0, quarterCircle({2, 2}, 1, quarter));
    }
    session.addContour(plate, 1, {11, 12, 13, 14});
    // Type -1 marks the internal contour round the hole.
    session.addContour(plate, -1, {21, 22, 23, 24});
    return part;
}

// With gap 0.1, edge 1 ends at (1, 0) while edge 2 starts at (1.1, 0), and edge 2 ends at (1.1, 1)
// while edge 3 starts at (1, 1): two gaps. A gap of 0 closes the loop.
ProMdl addLoopWithGap(Session& session, double gap, const std::wstring& name) {
    ProMdl part = nullptr;
    pro_surface& face = addSquareSheet(session, name, 1, part);
    addSheetEdge(session, part, 1, 0, uvLine({0, 0}, {1, 0}));
    addSheetEdge(session, part, 2, 0, uvLine({1 + gap, 0}, {1 + gap, 1}));
    addSheetEdge(session, part, 3, 0, uvLine({1, 1}, {0, 1}));
    addSheetEdge(session, part, 4, 0, uvLine({0, 1}, {0, 0}));
    session.addContour(face, 1, {1, 2, 3, 4});
    return part;
}

ProMdl addSplitSurfacePart(Session& session, const std::wstring& name) {
    ProMdl part = session.addPart(name, L"mm");
    session.addFeature(part, kFeature);
    pro_surface& split = session.addSurface(part, 1, kFeature);
    // The patch spans [0, 2] x [0, 1] in both xy and uv, so uv equals x, y.
    split.bspline = bilinearPatch({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0, 2, 0, 1);
    // The face below edge 101 facing -y, so that its loop runs the shared
    // edge against the split surface's loop: edge 101 is its top, v = 1.
    pro_surface& beside = session.addSurface(part, 2, kFeature);
    // u runs along x and v runs from z = -1 to z = 0. uv (0, 1) is (0, 0, 0) and uv (1, 1) is (1,
    // 0, 0), which is edge 101.
    beside.bspline = bilinearPatch({0, 0, -1}, {1, 0, -1}, {0, 0, 0}, {1, 0, 0});
    // Same direction in space as edge 101 on the split surface (x from 0 to 1); direction 1 below
    // makes surface 2's loop take it reversed.
    const CurveData sharedOnBeside = uvLine({0, 1}, {1, 1});
    // Corners of the split surface along its loop, in its own uv.
    const std::vector<std::pair<int, std::pair<UvPoint, UvPoint>>> boundary = {
        {101, {{0, 0}, {1, 0}}}, {102, {{1, 0}, {2, 0}}}, {103, {{2, 0}, {2, 1}}},
        {104, {{2, 1}, {1, 1}}}, {105, {{1, 1}, {0, 1}}}, {106, {{0, 1}, {0, 0}}}};
    IntfRecipe recipe;
    for (const auto& [id, ends] : boundary) {
        // An end-u sum of at most 2 means the edge's midpoint has u of 1 or less. Edge 105, with
        // sum 1, goes to half 1001; edge 104, with sum 3, goes to 1002.
        const int half = ends.first.u + ends.second.u <= 2 ? 1001 : 1002;
        IntfRecipe::Edge edge;
        edge.id = id;
        // Only edge 101 has a second surface; every other boundary edge has 0 there.
        edge.surfaceIds = {half, id == 101 ? 2 : 0};
        edge.uvCurves[0] = uvLine(ends.first, ends.second);
        if (id == 101) {
            // Mirrors the session edge's second side, direction 1 on surface 2.
            edge.directions[1] = 1;
            edge.uvCurves[1] = sharedOnBeside;
        }
        recipe.edges.push_back(edge);
        // The session edge sits on the original surface 1; only the recipe uses the half ids.
        session.addEdge(part, id, EdgeSide{1, 0, uvLine(ends.first, ends.second)},
                        id == 101 ? EdgeSide{2, 1, sharedOnBeside} : noSide());
    }
    // The rest of the loop of surface 2, from the end of edge 101 at (0, 1).
    const std::vector<std::pair<int, std::pair<UvPoint, UvPoint>>> besideBoundary = {
        {107, {{0, 1}, {0, 0}}}, {108, {{0, 0}, {1, 0}}}, {109, {{1, 0}, {1, 1}}}};
    // Edges 107 to 109 lie on surface 2 alone.
    for (const auto& [id, ends] : besideBoundary) {
        IntfRecipe::Edge edge;
        edge.id = id;
        edge.surfaceIds = {2, 0};
        edge.uvCurves[0] = uvLine(ends.first, ends.second);
        recipe.edges.push_back(edge);
        session.addEdge(part, id, EdgeSide{2, 0, uvLine(ends.first, ends.second)}, noSide());
    }
    session.addContour(split, 1, {101, 102, 103, 104, 105, 106});
    // Taking 101 reversed, surface 2's loop runs (1, 1), (0, 1), (0, 0), (1, 0) and back to (1,
    // 1).
    session.addContour(beside, 1, {101, 107, 108, 109});
    // Each half lists as contour 1 the boundary edges whose midpoints fall in it. The right half's
    // patch keeps the split surface's u range [1, 2].
    IntfRecipe::Surface left{1001, true, bilinearPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}), {{1, {101, 105, 106}}}};
    IntfRecipe::Surface right{1002, true, bilinearPatch({1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0}, 1, 2, 0, 1),
                              {{1, {102, 103, 104}}}};
    // Surface 2 keeps its own id and patch in the recipe.
    IntfRecipe::Surface kept{2, true, beside.bspline, {{1, {101, 107, 108, 109}}}};
    recipe.surfaces = {kept, left, right};
    session.setIntfRecipe(part, recipe);
    return part;
}

std::vector<CurveData> linesAroundUnitSquare(int count) {
    // Point at a fraction of the way round, counter-clockwise from (0, 0).
    auto around = [](double t) -> UvPoint {
        // Each side of the square takes a quarter of t. With count 3, the points are (0, 0), (1,
        // 1/3) and (1/3, 1), so the lines cut across corners between points on the boundary.
        const double s = 4 * t;
        if (s < 1) return {s, 0};
        if (s < 2) return {1, s - 1};
        if (s < 3) return {3 - s, 1};
        return {0, 4 - s};
    };
    std::vector<CurveData> lines;
    for (int i = 0; i < count; ++i) {
        // The last line ends at around(0), the first line's start, which closes the loop.
        lines.push_back(uvLine(around(double(i) / count), i + 1 == count ? around(0) : around(double(i + 1) / count)));
    }
    return lines;
}

ProCurvedata* newCurveRecord(const CurveData& curve) {
    ProCurvedata* record = nullptr;
    // Nothing else has been allocated yet when this fails, so returning null leaks nothing.
    if (ProCurvedataAlloc(&record) != PRO_TK_NO_ERROR) return nullptr;
    std::vector<double> points;
    // Flattens the control points into consecutive x, y, z triples.
    for (const Point3& p : curve.points) points.insert(points.end(), p.begin(), p.end());
    // The initialiser takes over TOOLKIT arrays only.
    auto& arrays = session().arrays();
    const int knotCount = static_cast<int>(curve.knots.size());
    const int pointCount = static_cast<int>(curve.points.size());
    // Knots, weights and points are copied into session arrays; the weights are null for a
    // non-rational curve.
    const void* knots = arrays.allocateCopy(knotCount, sizeof(double), 1, curve.knots.data());
    const void* weights = curve.weights ? arrays.allocateCopy(static_cast<int>(curve.weights->size()), sizeof(double), 1,
                                                              curve.weights->data())
                                        : nullptr;
    const void* copied = arrays.allocateCopy(pointCount, sizeof(ProPoint3d), 1, points.data());
    if (ProBsplinedataInit(curve.degree, static_cast<const double*>(knots), static_cast<const double*>(weights),
                           static_cast<const ProPoint3d*>(copied), knotCount, pointCount, record) != PRO_TK_NO_ERROR) {
        // On failure the record is freed here, so the caller gets null and has nothing to free.
        ProCurvedataMemoryFree(record);
        return nullptr;
    }
    return record;
}

}  // namespace fixtures
}  // namespace toolkit
}  // namespace standin
