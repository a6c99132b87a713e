/*
 * Builds tessellated fixtures in the session: flat grid meshes, a cylinder strip meshed afresh at
 * each chord height asked, and parts whose numbered surfaces share one grid script.
 * addExactGridSolid relies on addGridSolid having made surfaces 1 to `surfaces`, and finds them
 * again by id.
 */
#include "platform/toolkit/solid_fixtures.h"

#include <cmath>
#include <string>

#include "platform/toolkit/fixtures_nurbs.h"

namespace standin {
namespace toolkit {

namespace {

// Upper clamp on curvedPatchSegments, so a tiny chord height cannot make the generator build an
// unbounded mesh.
constexpr int kMaxSegments = 4096;

// A mesh whose four arrays are present and empty.
Mesh presentArrays() {
    // Emplacing makes each array present but empty; an absent array would make its getter report
    // not found instead.
    Mesh mesh;
    mesh.vertices.emplace();
    mesh.normals.emplace();
    mesh.params.emplace();
    mesh.facets.emplace();
    return mesh;
}

}  // namespace

Mesh gridMesh(int columns, int rows, double z) {
    Mesh mesh = presentArrays();
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            mesh.vertices->push_back({double(c), double(r), z});
            mesh.normals->push_back({0, 0, 1});
            mesh.params->push_back({double(c) / columns, double(r) / rows});
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Rows are stored one after another: with columns 2, cell (0,0) has corners 0, 1, 3, 4
            // and triangles (0,1,4), (0,4,3), counter-clockwise seen from +z.
            const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            mesh.facets->push_back({a, b, e});
            mesh.facets->push_back({a, e, d});
        }
    }
    return mesh;
}

int curvedPatchSegments(double radius, double angle, double chordHeight) {
    // The negated test also refuses NaN, which compares false with 0.
    if (!(chordHeight > 0)) return 0;
    // A segment of angle t strays radius * (1 - cos(t / 2)) from the arc.
    if (chordHeight >= radius) return 1;
    // Widest angle one segment may span: radius 1 and chord height 0.5 give 2*acos(0.5), about
    // 2.09, so an angle of pi needs ceil(1.5) = 2 segments.
    const double widest = 2 * std::acos(1 - chordHeight / radius);
    const double segments = std::ceil(angle / widest);
    return segments < 1 ? 1 : segments > kMaxSegments ? kMaxSegments : static_cast<int>(segments);
}

TessScript curvedPatch(double radius, double angle, double length) {
    return TessScript::generated([radius, angle, length](double chordHeight) {
        const int n = curvedPatchSegments(radius, angle, chordHeight);
        if (n == 0) return TessOutcome{PRO_TK_BAD_INPUTS, std::nullopt};
        Mesh mesh = presentArrays();
        // Vertex 2i sits at z 0 and 2i + 1 at z length, giving 2(n + 1) vertices and 2n facets.
        for (int i = 0; i <= n; ++i) {
            const double t = angle * i / n;
            for (int end = 0; end < 2; ++end) {
                mesh.vertices->push_back({radius * std::cos(t), radius * std::sin(t), end * length});
                mesh.normals->push_back({std::cos(t), std::sin(t), 0});
                mesh.params->push_back({double(i) / n, double(end)});
            }
        }
        for (int i = 0; i < n; ++i) {
            const int a = 2 * i;
            mesh.facets->push_back({a, a + 2, a + 3});
            mesh.facets->push_back({a, a + 3, a + 1});
        }
        return TessOutcome{PRO_TK_NO_ERROR, std::move(mesh)};
    });
}

ProMdl addGridSolid(const std::wstring& name, int surfaces, int columns, int rows, int materials) {
    Session& s = session();
    ProMdl part = s.addPart(name, L"mm");
    s.addFeature(part, 1);
    // One script for every surface; copies of it share the mesh through SharedMesh.
    const TessScript grid = TessScript::mesh(gridMesh(columns, rows));
    for (int i = 1; i <= surfaces; ++i) {
        pro_surface& surface = s.addSurface(part, i, 1);
        s.setTessellation(surface, grid);
        if (materials > 0) {
            // With materials 3, surfaces 1, 2, 3 take k 1, 2, 0 and shades 0.5, 0.75, 0.25.
            const int k = i % materials;
            const double shade = double(k + 1) / (materials + 1);
            s.setAppearance(surface, Appearance{L"look" + std::to_wstring(k), L"Look" + std::to_wstring(k), 0.1, 1.0,
                                                {shade, 1 - shade, 0.5}});
        }
    }
    s.setOutline(part, {0, 0, 0}, {double(columns), double(rows), 0});
    return part;
}

ProMdl addExactGridSolid(const std::wstring& name, int surfaces, int columns, int rows, int materials) {
    Session& s = session();
    ProMdl part = addGridSolid(name, surfaces, columns, rows, materials);
    const BsplineSurface plane = fixtures::bilinearPatch({0, 0, 0}, {double(columns), 0, 0}, {0, double(rows), 0},
                                                         {double(columns), double(rows), 0});
    for (int i = 1; i <= surfaces; ++i) {
        pro_surface& surface = *s.findModel(part)->surfaces.find(i);
        surface.bspline = plane;
        // Starting edge ids at 4i - 3 keeps each surface's four contour edges apart from the
        // others'.
        fixtures::addSquareContour(s, part, surface, 4 * i - 3);
    }
    return part;
}

}  // namespace toolkit
}  // namespace standin
