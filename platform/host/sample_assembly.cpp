#include "platform/host/sample_assembly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_paths.h"
#include "platform/host/picture_files.h"
#include "platform/toolkit/fixtures_nurbs.h"
#include "platform/toolkit/solid_fixtures.h"

namespace host {

using standin::toolkit::Appearance;
using standin::toolkit::Matrix;
using standin::toolkit::Mesh;
using standin::toolkit::Point3;
using standin::toolkit::Session;
using standin::toolkit::TessScript;
namespace fixtures = standin::toolkit::fixtures;

namespace {

Point3 at(const Point3& origin, const Point3& u, const Point3& v, double s, double t) {
    return {origin[0] + u[0] * s + v[0] * t, origin[1] + u[1] * s + v[1] * t, origin[2] + u[2] * s + v[2] * t};
}

Point3 unitNormal(const Point3& u, const Point3& v) {
    Point3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0) n = {n[0] / length, n[1] / length, n[2] / length};
    return n;
}

// The parallelogram origin + s u + t v, s and t from 0 to 1, as a grid of
// cells x cells squares of two triangles each.
Mesh faceMesh(const Point3& origin, const Point3& u, const Point3& v, int cells) {
    Mesh mesh = standin::toolkit::gridMesh(cells, cells);
    const Point3 normal = unitNormal(u, v);
    for (std::size_t k = 0; k < mesh.vertices->size(); ++k) {
        const std::array<double, 2>& st = (*mesh.params)[k];
        (*mesh.vertices)[k] = at(origin, u, v, st[0], st[1]);
        (*mesh.normals)[k] = normal;
    }
    return mesh;
}

struct Face {
    Point3 origin, u, v;
};

// A face of a part: its surface with the mesh, the exact patch (whose u and
// v run along the face's u and v, so that S_u x S_v faces out as the mesh
// does and the mesh's uv pairs are the patch's parameters), and a trim loop
// of four edges round the parameter square, counter-clockwise.
void addFace(Session& session, ProMdl part, int surfaceId, const Face& face, int cells, int& nextEdge) {
    pro_surface& surface = session.addSurface(part, surfaceId, 1);
    session.setTessellation(surface, TessScript::mesh(faceMesh(face.origin, face.u, face.v, cells)));
    surface.bspline = fixtures::bilinearPatch(face.origin, at(face.origin, face.u, face.v, 1, 0),
                                              at(face.origin, face.u, face.v, 0, 1),
                                              at(face.origin, face.u, face.v, 1, 1));
    fixtures::addSquareContour(session, part, surface, nextEdge);
    nextEdge += 4;
}

// The mesh of the plate with a hole: [0, 4]^2 in cells of 0.25, without
// the cells whose centre lies in the hole of radius 1 at (2, 2).
Mesh washerMesh() {
    const int cells = 16;
    const double step = 4.0 / cells;
    Mesh mesh = faceMesh({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, cells);
    // The plate's parameters are its x and y.
    for (std::size_t k = 0; k < mesh.vertices->size(); ++k) {
        (*mesh.params)[k] = {(*mesh.vertices)[k][0], (*mesh.vertices)[k][1]};
    }
    // Both triangles of a cell start at its lower left corner.
    std::vector<std::array<int, 3>>& facets = *mesh.facets;
    facets.erase(std::remove_if(facets.begin(), facets.end(),
                                [&](const std::array<int, 3>& facet) {
                                    const Point3& corner = (*mesh.vertices)[facet[0]];
                                    const double cu = corner[0] + step / 2 - 2, cv = corner[1] + step / 2 - 2;
                                    return cu * cu + cv * cv < 1;
                                }),
                 facets.end());
    return mesh;
}

Appearance look(const wchar_t* name, double r, double g, double b) { return Appearance{name, name, 0.1, 0.8, {r, g, b}}; }

Matrix translation(double x, double y, double z) {
    Matrix m = standin::toolkit::identityMatrix();
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

// A box of the given size whose six faces are surfaces 1 to 6.
ProMdl addBox(Session& session, const std::wstring& name, double sx, double sy, double sz, int cells) {
    ProMdl part = session.addPart(name, L"mm");
    session.addFeature(part, 1);
    const Face faces[6] = {
        {{0, 0, 0}, {0, sy, 0}, {sx, 0, 0}},  {{0, 0, sz}, {sx, 0, 0}, {0, sy, 0}},
        {{0, 0, 0}, {sx, 0, 0}, {0, 0, sz}},  {{0, sy, 0}, {0, 0, sz}, {sx, 0, 0}},
        {{0, 0, 0}, {0, 0, sz}, {0, sy, 0}},  {{sx, 0, 0}, {0, sy, 0}, {0, 0, sz}},
    };
    int nextEdge = 101;
    for (int i = 0; i < 6; ++i) addFace(session, part, i + 1, faces[i], cells, nextEdge);
    return part;
}

// A small checkered texture for the textured face.
void writeTexture(const std::filesystem::path& path) {
    renderer::Picture picture;
    picture.width = 8;
    picture.height = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool light = (x + y) % 2 == 0;
            picture.rgb.insert(picture.rgb.end(), {uint8_t(light ? 200 : 120), uint8_t(light ? 150 : 80), 40});
        }
    }
    std::string error;
    writePngFile(picture, path, error);
}

// Twenty-five frames lifting and turning the cube (component 10).
void writeFrameFile(const std::filesystem::path& path) {
    std::FILE* file = openFile(path, "w");
    if (file == nullptr) return;
    std::fprintf(file, "parts: 1\nframes: 25\n");
    for (int frame = 1; frame <= 25; ++frame) {
        const double angle = (frame - 1) * 0.1;
        std::fprintf(file, "MaFrame %d\nPart: 1 (10) %g %g 0 %g %g 0 0 0 1 0 0 %g\n", frame, std::cos(angle),
                     std::sin(angle), -std::sin(angle), std::cos(angle), (frame - 1) * 1.0);
    }
    std::fclose(file);
}

}  // namespace

BuiltModels buildSampleAssembly(Session& session, const SampleFiles& files) {
    ProMdl cube = addBox(session, L"CUBE", 20, 20, 20, 4);
    session.addBody(cube, 1, std::wstring(L"Main"), {1, 2, 3});
    session.addBody(cube, 2, std::wstring(L"Lid"), {4, 5, 6});
    session.setAppearance(cube, look(L"steel", 0.55, 0.57, 0.6));
    pro_surface& top = *session.findModel(cube)->surfaces.find(2);
    session.setAppearance(top, look(L"wood", 0.7, 0.5, 0.3));
    const std::filesystem::path texture = files.folder / "sample_wood.png";
    writeTexture(texture);
    session.setTexture(top, std::string("sample_wood.png"));
    session.addTextureFile(L"sample_wood.png", wideOf(texture));
    session.addLayer(cube, L"SOLID", 1, {{standin::toolkit::kItemFeature, 1}});

    ProMdl plate = addBox(session, L"PLATE", 60, 40, 2, 2);
    session.addBody(plate, 1, std::wstring(L"Plate"), {1, 2, 3, 4, 5, 6});
    session.setAppearance(plate, look(L"paint", 0.8, 0.15, 0.1));

    // The exact plate with a round hole, trimmed by rational quarter circles.
    ProMdl washer = fixtures::addPlateWithHole(session, L"WASHER");
    pro_surface& ring = *session.findModel(washer)->surfaces.find(1);
    session.setTessellation(ring, TessScript::mesh(washerMesh()));
    session.setAppearance(washer, look(L"brass", 0.8, 0.65, 0.2));

    ProMdl sample = session.addAssembly(L"SAMPLE", L"mm");
    session.addComponent(sample, 10, cube, translation(20, 10, 2));
    session.addComponent(sample, 11, plate, translation(0, 0, 0));
    session.addComponent(sample, 12, plate, translation(0, 50, 0));
    session.addFeature(sample, 13);
    session.addComponent(sample, 14, washer, translation(28, 18, 22.5));
    session.addView(sample, L"FRONT", translation(-30, -10, -200));
    session.addView(sample, L"TOP", Matrix{{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {-30, -20, -200, 1}}});
    session.setCurrentView(sample, Matrix{{{0.7071, -0.4082, 0.5774, 0},
                                           {0.7071, 0.4082, -0.5774, 0},
                                           {0, 0.8165, 0.5774, 0},
                                           {-30, -20, -250, 1}}});
    // The representation leaves the second plate out.
    ProSimprepAction hide{};
    hide.type = 3;
    session.addSimprep(sample, 1, L"WITHOUT_SECOND_PLATE", 2, {{{12}, 1, hide}});
    writeFrameFile(files.folder / "sample.fra");
    return {sample, {sample, cube, plate, washer}};
}

BuiltModels buildLargeAssembly(Session& session, int components, int surfaces, int cells) {
    BuiltModels built;
    ProMdl parts[4];
    for (int p = 0; p < 4; ++p) {
        parts[p] = standin::toolkit::addExactGridSolid(L"LARGE_PART_" + std::to_wstring(p + 1), surfaces, cells, cells, 3);
        built.models.push_back(parts[p]);
    }
    ProMdl large = session.addAssembly(L"LARGE", L"mm");
    const int side = std::max(1, int(std::ceil(std::sqrt(double(components)))));
    for (int c = 0; c < components; ++c) {
        session.addComponent(large, 100 + c, parts[c % 4], translation((c % side) * 20.0, (c / side) * 40.0, 0));
    }
    built.top = large;
    built.models.push_back(large);
    return built;
}

void editModel(Session& session, ProMdl model) {
    pro_model* record = session.findModel(model);
    if (record == nullptr) return;
    // The edit lifts every face by one unit.
    for (std::size_t i = 0; i < record->surfaces.size(); ++i) {
        pro_surface& surface = record->surfaces.at(i);
        const auto& shared = surface.tessellation.always.mesh;
        if (shared && shared->vertices) {
            Mesh moved = *shared;
            for (Point3& p : *moved.vertices) p[2] += 1;
            session.setTessellation(surface, TessScript::mesh(std::move(moved)));
        }
        if (surface.bspline) {
            for (Point3& p : surface.bspline->points) p[2] += 1;
        }
    }
    session.touch(model);
}

}  // namespace host
