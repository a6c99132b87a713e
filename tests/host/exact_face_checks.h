#pragma once
// Checks that a model's exact faces are geometrically sound: each B-spline
// surface carries its mesh (the mesh's uv pairs are the surface parameters
// of its points, and S_u x S_v points the way the mesh faces), and every
// trim loop closes, edge end to next edge start, both as the model's edges
// give it and as the interface data of a conversion recipe gives it.
// Each check returns a line per fault, empty when the model is sound.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/windows/win_utf8.h"

namespace exact_face_checks {

using standin::toolkit::BsplineSurface;
using standin::toolkit::CurveData;
using standin::toolkit::Point3;

// Ends of joined trim curves may differ by rounding only.
constexpr double kJoinTolerance = 1e-10;

// The values of the degree + 1 basis functions that are not zero at t, and
// the index of the first of them.
inline std::vector<double> basisAt(int degree, const std::vector<double>& knots, double t, int& first) {
    const int last = static_cast<int>(knots.size()) - degree - 2;  // last span that is not empty at the top
    int span = degree;
    while (span < last && t >= knots[static_cast<std::size_t>(span) + 1]) ++span;
    first = span - degree;
    std::vector<double> n(static_cast<std::size_t>(degree) + 1, 0.0), left(n.size()), right(n.size());
    n[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = t - knots[static_cast<std::size_t>(span + 1 - j)];
        right[j] = knots[static_cast<std::size_t>(span + j)] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double term = n[r] / (right[r + 1] + left[j - r]);
            n[r] = saved + right[r + 1] * term;
            saved = left[j - r] * term;
        }
        n[j] = saved;
    }
    return n;
}

inline Point3 pointAt(const BsplineSurface& s, double u, double v) {
    int iu = 0, iv = 0;
    const std::vector<double> nu = basisAt(s.uDegree, s.uKnots, u, iu);
    const std::vector<double> nv = basisAt(s.vDegree, s.vKnots, v, iv);
    const int vCount = static_cast<int>(s.vKnots.size()) - s.vDegree - 1;
    double x = 0, y = 0, z = 0, w = 0;
    for (std::size_t a = 0; a < nu.size(); ++a) {
        for (std::size_t b = 0; b < nv.size(); ++b) {
            const std::size_t k = static_cast<std::size_t>((iu + int(a)) * vCount + iv + int(b));
            const double weight = nu[a] * nv[b] * (s.weights ? (*s.weights)[k] : 1.0);
            x += weight * s.points[k][0];
            y += weight * s.points[k][1];
            z += weight * s.points[k][2];
            w += weight;
        }
    }
    return {x / w, y / w, z / w};
}

inline Point3 minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Point3 cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double length(const Point3& a) { return std::sqrt(dot(a, a)); }

// S_u x S_v by differences that stay inside the parameter domain.
inline Point3 normalAt(const BsplineSurface& s, double u, double v) {
    const double u0 = s.uKnots[static_cast<std::size_t>(s.uDegree)];
    const double u1 = s.uKnots[s.uKnots.size() - static_cast<std::size_t>(s.uDegree) - 1];
    const double v0 = s.vKnots[static_cast<std::size_t>(s.vDegree)];
    const double v1 = s.vKnots[s.vKnots.size() - static_cast<std::size_t>(s.vDegree) - 1];
    const double hu = (u1 - u0) * 1e-6, hv = (v1 - v0) * 1e-6;
    const double ua = std::max(u0, u - hu), ub = std::min(u1, u + hu);
    const double va = std::max(v0, v - hv), vb = std::min(v1, v + hv);
    const Point3 du = minus(pointAt(s, ub, v), pointAt(s, ua, v));
    const Point3 dv = minus(pointAt(s, u, vb), pointAt(s, u, va));
    const Point3 n = cross(du, dv);
    return {n[0] / ((ub - ua) * (vb - va)), n[1] / ((ub - ua) * (vb - va)), n[2] / ((ub - ua) * (vb - va))};
}

inline std::string faceName(const pro_model& model, int surfaceId) {
    return standin::toUtf8(model.name) + " surface " + std::to_string(surfaceId);
}

// The mesh of `surface` (as any chord height gives it) against its exact
// shape: the point of every uv pair, the normal of every vertex and the
// winding of every triangle, whose uv centroid lies inside the face.
inline std::vector<std::string> meshAgainstSurface(const pro_model& model, const pro_surface& surface) {
    std::vector<std::string> faults;
    if (!surface.bspline) return faults;
    const standin::toolkit::TessOutcome outcome = surface.tessellation.outcome(0.01, 0);
    if (!outcome.mesh) return faults;
    const standin::toolkit::Mesh& mesh = *outcome.mesh;
    if (!mesh.vertices || !mesh.params || !mesh.facets) return faults;
    const BsplineSurface& shape = *surface.bspline;
    const std::string name = faceName(model, surface.id);
    const std::vector<Point3>& points = *mesh.vertices;
    const std::vector<std::array<double, 2>>& uv = *mesh.params;
    for (std::size_t k = 0; k < points.size() && k < uv.size(); ++k) {
        const Point3 exact = pointAt(shape, uv[k][0], uv[k][1]);
        if (length(minus(exact, points[k])) > 1e-9 * (1 + length(points[k]))) {
            faults.push_back(name + ": vertex " + std::to_string(k) + " is not the surface point of its uv pair");
            break;
        }
    }
    if (mesh.normals) {
        for (std::size_t k = 0; k < mesh.normals->size() && k < uv.size(); ++k) {
            if (dot((*mesh.normals)[k], normalAt(shape, uv[k][0], uv[k][1])) <= 0) {
                faults.push_back(name + ": the normal of vertex " + std::to_string(k) + " opposes S_u x S_v");
                break;
            }
        }
    }
    for (std::size_t f = 0; f < mesh.facets->size(); ++f) {
        const std::array<int, 3>& t = (*mesh.facets)[f];
        const Point3 winding = cross(minus(points[t[1]], points[t[0]]), minus(points[t[2]], points[t[0]]));
        const double cu = (uv[t[0]][0] + uv[t[1]][0] + uv[t[2]][0]) / 3;
        const double cv = (uv[t[0]][1] + uv[t[1]][1] + uv[t[2]][1]) / 3;
        if (dot(winding, normalAt(shape, cu, cv)) <= 0) {
            faults.push_back(name + ": triangle " + std::to_string(f) + " faces against S_u x S_v");
            break;
        }
    }
    return faults;
}

// A trim curve as a loop runs it: its ends in (u, v), swapped for direction 1.
struct TrimStep {
    int edgeId = 0;
    const CurveData* curve = nullptr;
    int direction = 0;
};

// Every joint of the loop, the last back to the first.
inline std::vector<std::string> loopJoints(const std::string& where, const std::vector<TrimStep>& loop) {
    std::vector<std::string> faults;
    auto end = [](const TrimStep& s, bool last) {
        const bool front = (s.direction == 1) == last;
        const Point3& p = front ? s.curve->points.front() : s.curve->points.back();
        return std::array<double, 2>{p[0], p[1]};
    };
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const TrimStep& a = loop[k];
        const TrimStep& b = loop[(k + 1) % loop.size()];
        if (a.curve == nullptr || a.curve->points.empty()) {
            faults.push_back(where + ": edge " + std::to_string(a.edgeId) + " has no curve on the surface");
            continue;
        }
        if (b.curve == nullptr || b.curve->points.empty()) continue;
        const std::array<double, 2> from = end(a, true), to = end(b, false);
        if (!(std::fabs(from[0] - to[0]) < kJoinTolerance && std::fabs(from[1] - to[1]) < kJoinTolerance)) {
            faults.push_back(where + ": edge " + std::to_string(a.edgeId) + " ends away from the start of edge " +
                             std::to_string(b.edgeId) + " (an open loop)");
        }
    }
    return faults;
}

// The side of an interface edge that a loop of `surfaceId` takes: its own,
// else the first side on a surface the model lacks; -1 for none.
inline int recipeSide(const pro_model& model, const standin::toolkit::IntfRecipe::Edge& edge, int surfaceId) {
    for (int k : {0, 1}) {
        if (edge.surfaceIds[k] == surfaceId) return k;
    }
    for (int k : {0, 1}) {
        if (model.surfaces.find(edge.surfaceIds[k]) == nullptr) return k;
    }
    return -1;
}

// The contours of every surface of `model`, closed both as the model's
// edges give them and, with a recipe, as its interface edges give them (the
// side of the surface itself, else the side of an interface-only surface).
inline std::vector<std::string> trimLoopsClose(const pro_model& model) {
    std::vector<std::string> faults;
    auto append = [&faults](std::vector<std::string> more) { faults.insert(faults.end(), more.begin(), more.end()); };
    model.surfaces.forEach([&](const pro_surface& surface) {
        for (std::size_t c = 0; c < surface.contours.size(); ++c) {
            const std::string where = faceName(model, surface.id) + " contour " + std::to_string(c + 1);
            std::vector<TrimStep> loop, interfaceLoop;
            for (int id : surface.contours[c]->edgeIds) {
                TrimStep step{id, nullptr, 0};
                if (const pro_edge* edge = model.edges.find(id)) {
                    for (const pro_edge::Side& side : edge->sides) {
                        if (side.surfaceId == surface.id && side.uvCurve) step = {id, &*side.uvCurve, side.direction};
                    }
                }
                loop.push_back(step);
                if (!model.intfRecipe) continue;
                TrimStep fromRecipe{id, nullptr, 0};
                for (const standin::toolkit::IntfRecipe::Edge& e : model.intfRecipe->edges) {
                    if (e.id != id) continue;
                    const int k = recipeSide(model, e, surface.id);
                    if (k >= 0 && e.uvCurves[k]) fromRecipe = {id, &*e.uvCurves[k], e.directions[k]};
                }
                interfaceLoop.push_back(fromRecipe);
            }
            append(loopJoints(where, loop));
            if (model.intfRecipe) append(loopJoints(where + " in the interface data", interfaceLoop));
        }
    });
    return faults;
}

// Both checks over every surface of `model`.
inline std::vector<std::string> exactFaceFaults(const pro_model& model) {
    std::vector<std::string> faults = trimLoopsClose(model);
    model.surfaces.forEach([&](const pro_surface& surface) {
        const std::vector<std::string> more = meshAgainstSurface(model, surface);
        faults.insert(faults.end(), more.begin(), more.end());
    });
    return faults;
}

}  // namespace exact_face_checks
