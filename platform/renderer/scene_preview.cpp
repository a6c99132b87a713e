/*
 * Draws a flat-shaded preview of a scene's triangle meshes and writes it as PNG. drawPreview sizes
 * the picture and has collect gather every placed triangle in metres with its colour. makeView
 * then picks orientation, projection and eye from the first camera or a default view. rasterise
 * fills each triangle through one shared z-buffer. writePng wraps the RGB bytes as a libpng
 * simplified image and writes them to a path or to an open stdio file.
 */
#include "platform/renderer/scene_preview.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace renderer {
namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
bool finite(Vec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// A zero, NaN or infinite length gives the zero vector, which callers test with length() == 0 to
// choose a fallback.
Vec normalized(Vec a) {
    const double l = length(a);
    return l > 0 && std::isfinite(l) ? a * (1 / l) : Vec{};
}

// Applies only the 3x3 part of the 16-element matrix: element 4*j+i weights input j in output i.
// The translation in elements 12 to 14 is added by point().
Vec direction(const Matrix& m, Vec v) {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

Vec point(const Matrix& m, Vec p) { return direction(m, p) + Vec{m[12], m[13], m[14]}; }

Vec fromArray(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }

struct Triangle {
    Vec a, b, c;
    std::array<float, 3> colour;
};

const Material* findMaterial(const Scene& scene, const std::string& name) {
    for (const Material& material : scene.materials) {
        if (material.name == name) return &material;
    }
    return nullptr;
}

// Search order is the object's own materials, then names the object refers to, then names the
// group refers to, each looked up by first name match in the scene. The first one with a base
// colour wins; otherwise a default Material's colour is used.
std::array<float, 3> baseColour(const Scene& scene, const Group& group, const Object& object) {
    for (const Material& material : object.materials) {
        if (material.hasBaseColour) return material.baseColour;
    }
    for (const auto* refs : {&object.materialRefs, &group.materialRefs}) {
        for (const std::string& name : *refs) {
            const Material* material = findMaterial(scene, name);
            if (material != nullptr && material->hasBaseColour) return material->baseColour;
        }
    }
    return Material().baseColour;
}

// Every triangle of every placed mesh, in metres. Definitions are not placed.
void collect(const Scene& scene, const Group& group, const Matrix& parent, double toMetres,
             std::vector<Triangle>& out) {
    // world carries every enclosing group's transform. It is passed down so that children compose
    // on it, and each object transform is composed on it in turn.
    const Matrix world = multiply(group.transform, parent);
    for (const Object& object : group.objects) {
        // Only objects of geometry kind "triangles" are drawn. Definitions are skipped here and
        // again in the child loop below.
        if (object.definition || object.geometryKind != "triangles") continue;
        const Matrix placed = multiply(object.transform, world);
        const std::array<float, 3> colour = baseColour(scene, group, object);
        const std::vector<float>& v = object.mesh.vertices;
        auto vertex = [&](int32_t index) {
            // Indices are checked by valid before this runs, so at + 2 stays inside v.
            const size_t at = static_cast<size_t>(index) * 3;
            return point(placed, Vec{v[at], v[at + 1], v[at + 2]}) * toMetres;
        };
        const std::vector<int32_t>& t = object.mesh.triangles;
        const size_t count = v.size() / 3;
        auto valid = [&](int32_t index) { return index >= 0 && static_cast<size_t>(index) < count; };
        // One or two trailing indices that make no full triple are ignored. Triangles whose placed
        // corners are not finite are dropped as well.
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            // A triangle naming a vertex the mesh lacks is left out.
            if (!valid(t[i]) || !valid(t[i + 1]) || !valid(t[i + 2])) continue;
            Triangle triangle{vertex(t[i]), vertex(t[i + 1]), vertex(t[i + 2]), colour};
            if (finite(triangle.a) && finite(triangle.b) && finite(triangle.c)) out.push_back(triangle);
        }
    }
    for (const Group& child : group.groups) {
        if (!child.definition) collect(scene, child, world, toMetres, out);
    }
}

// 0 to 2 select +X, +Y and +Z, and 3 to 5 the same axes negated; for example, 4 gives (0, -1, 0).
Vec axisVector(int axis) {
    const double sign = axis >= 3 ? -1 : 1;
    switch (axis % 3) {
    case 0: return {sign, 0, 0};
    case 1: return {0, sign, 0};
    default: return {0, 0, sign};
    }
}

struct View {
    Vec eye;
    Vec right, up, back;  // back points from the model towards the viewer
    bool perspective = false;
    double focal = 1;     // perspective: pixels per unit at distance 1
    double scale = 1;     // orthographic: pixels per metre
    double centreX = 0, centreY = 0;
};

// Builds a right-handed orthonormal basis. back opposes the look direction, or is +Z when that is
// zero. right is perpendicular to the up hint and back; +Z and then +Y are tried when the hint is
// zero or parallel to back. up completes the basis as back × right, already unit length.
void orient(View& view, Vec lookDirection, Vec upHint) {
    view.back = normalized(lookDirection * -1);
    if (length(view.back) == 0) view.back = {0, 0, 1};
    view.right = normalized(cross(upHint, view.back));
    if (length(view.right) == 0) view.right = normalized(cross(Vec{0, 0, 1}, view.back));
    if (length(view.right) == 0) view.right = normalized(cross(Vec{0, 1, 0}, view.back));
    view.up = cross(view.back, view.right);
}

// Starts inverted so that the first add sets both corners; with no points, low stays above high.
struct Bounds {
    Vec low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max()};
    Vec high{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
             -std::numeric_limits<double>::max()};
    void add(Vec p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
};

constexpr double kMargin = 1.25;  // the model fills 80% of the tighter side

View makeView(const Scene& scene, const std::vector<Triangle>& triangles, int width, int height) {
    View view;
    const double toMetres = 1 / scene.meterScale();
    const Camera* camera = scene.cameras.empty() ? nullptr : &scene.cameras.front();
    if (camera != nullptr) {
        orient(view, direction(camera->transform, fromArray(camera->direction)),
               direction(camera->transform, fromArray(camera->up)));
        view.perspective = camera->projection != "orthographic";
    } else {
        const Vec up = axisVector(scene.upAxis());
        // With up +Z or -Z, the front is -up.z along Y and right works out to +X. For any other up
        // axis the front is +Z.
        const Vec front = std::fabs(up.z) > 0 ? Vec{0, -up.z, 0} : Vec{0, 0, 1};
        const Vec right = cross(up, front);
        // Front right and above, unequally, so that the three faces differ.
        orient(view, (front + right * 0.75 + up * 0.6) * -1, up);
    }
    // Field of view in degrees; values outside (1, 179) become 60. With height 600 and 60 degrees,
    // focal = 300 / tan 30° ≈ 519.6 pixels.
    const double fov = camera != nullptr && camera->fov > 1 && camera->fov < 179 ? camera->fov : 60;
    view.focal = (height / 2.0) / std::tan(fov * 3.14159265358979323846 / 360);
    // Only a perspective camera with adjustment off keeps its own position. The eye is then scaled
    // into metres like the triangles.
    if (camera != nullptr && view.perspective && !scene.adjustCamera()) {
        view.eye = point(camera->transform, fromArray(camera->position)) * toMetres;
        return view;
    }
    Bounds box;
    for (const Triangle& t : triangles) {
        box.add(t.a);
        box.add(t.b);
        box.add(t.c);
    }
    if (triangles.empty()) return view;
    const Vec centre = (box.low + box.high) * 0.5;
    if (view.perspective) {
        // The eye backs away from the box centre until a sphere of half the box diagonal fits the
        // narrower side's half-angle, with margin. At 600 px and focal 519.6 the half-angle is
        // 30°, so the distance is radius × 1.25 / 0.5 = 2.5 radii. The 1e-9 floor keeps a
        // point-like model from putting the eye on it.
        const double radius = std::max(length(box.high - box.low) / 2, 1e-9);
        const double half = std::atan(std::min(width, height) / 2.0 / view.focal);
        view.eye = centre + view.back * (radius * kMargin / std::sin(half));
        return view;
    }
    // Orthographic: the model's extent across the view decides the scale.
    Bounds across;
    for (const Triangle& t : triangles) {
        for (Vec p : {t.a, t.b, t.c}) across.add(Vec{dot(p, view.right), dot(p, view.up), 0});
    }
    const double w = across.high.x - across.low.x, h = across.high.y - across.low.y;
    // Pixels per metre that fit both sides with the margin: 800 x 600 for an extent of 4 by 2 m
    // gives min(160, 240) = 160. A zero extent on one side leaves the other side to decide, and a
    // model with no extent falls back to 1.
    const double fit = std::min(w > 0 ? width / (w * kMargin) : HUGE_VAL, h > 0 ? height / (h * kMargin) : HUGE_VAL);
    view.scale = std::isfinite(fit) ? fit : 1;
    view.centreX = (across.low.x + across.high.x) / 2;
    view.centreY = (across.low.y + across.high.y) / 2;
    // In orthographic mode the eye only anchors depth, so it stays at the centre. Points behind it
    // get negative depths, which still compare correctly in the z-buffer.
    view.eye = centre;
    return view;
}

// Screen x, y in pixels and a depth that grows away from the viewer; false
// for a point at or behind a perspective eye.
bool project(const View& view, Vec p, int width, int height, double& sx, double& sy, double& depth) {
    if (view.perspective) {
        const Vec d = p - view.eye;
        // back points towards the viewer, so a point in front of the eye has a negative component
        // along it and therefore a positive depth. The negated comparison also rejects NaN.
        depth = -dot(d, view.back);
        if (!(depth > 1e-9)) return false;
        sx = width / 2.0 + view.focal * dot(d, view.right) / depth;
        // Screen y grows downward, hence the minus.
        sy = height / 2.0 - view.focal * dot(d, view.up) / depth;
    } else {
        sx = width / 2.0 + (dot(p, view.right) - view.centreX) * view.scale;
        sy = height / 2.0 - (dot(p, view.up) - view.centreY) * view.scale;
        depth = -dot(p - view.eye, view.back);
    }
    return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(depth);
}

void rasterise(Picture& picture, std::vector<float>& depths, const View& view, const Triangle& t) {
    const int width = picture.width, height = picture.height;
    double x[3], y[3], z[3];
    const Vec corners[3] = {t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i) {
        // A triangle with any corner behind a perspective eye, or at a non-finite position, is
        // dropped whole and not clipped.
        if (!project(view, corners[i], width, height, x[i], y[i], z[i])) return;
    }
    // Edge functions: positive on the same side as the third corner.
    auto edge = [&](int a, int b, double px, double py) {
        return (x[b] - x[a]) * (py - y[a]) - (y[b] - y[a]) * (px - x[a]);
    };
    // Twice the signed screen area. Dividing each edge function by it makes all three weights
    // positive inside for either winding, so both faces are drawn.
    const double area = edge(0, 1, x[2], y[2]);
    if (area == 0 || !std::isfinite(area)) return;
    const Vec normal = normalized(cross(t.b - t.a, t.c - t.a));
    // Flat shading by the angle between the face normal and the view: a face towards the viewer
    // gets 1 and an edge-on face 0.25. The absolute value lights back faces the same way.
    const double light = 0.25 + 0.75 * std::fabs(dot(normal, view.back));
    uint8_t colour[3];
    for (int c = 0; c < 3; ++c) {
        // The base colour is clamped to [0, 1] and then scaled; 0.8 at full light gives 204.
        const double value = std::min(1.0, std::max(0.0, static_cast<double>(t.colour[c]))) * light;
        colour[c] = static_cast<uint8_t>(std::lround(value * 255));
    }
    // Clamped to the picture before any conversion: corners may lie far off.
    auto clamp = [](double v, int high) { return static_cast<int>(std::min<double>(high, std::max(0.0, v))); };
    const int x0 = clamp(std::floor(std::min({x[0], x[1], x[2]})), width - 1);
    const int x1 = clamp(std::ceil(std::max({x[0], x[1], x[2]})), width - 1);
    const int y0 = clamp(std::floor(std::min({y[0], y[1], y[2]})), height - 1);
    const int y1 = clamp(std::ceil(std::max({y[0], y[1], y[2]})), height - 1);
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            const double w0 = edge(1, 2, cx, cy) / area;
            const double w1 = edge(2, 0, cx, cy) / area;
            const double w2 = edge(0, 1, cx, cy) / area;
            // A pixel centre exactly on an edge has a zero weight and is drawn, so shared edges
            // leave no gaps.
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Depth is interpolated linearly in screen space from the three corner depths.
            const float depth = static_cast<float>(w0 * z[0] + w1 * z[1] + w2 * z[2]);
            float& stored = depths[static_cast<size_t>(py) * width + px];
            // The test is strict, so on a tie the triangle drawn first keeps the pixel.
            if (depth >= stored) continue;
            stored = depth;
            uint8_t* out = picture.rgb.data() + (static_cast<size_t>(py) * width + px) * 3;
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
        }
    }
}

}  // namespace

Picture drawPreview(const Scene& scene, const PreviewOptions& options) {
    Picture picture;
    // Both sides must be in range, or both come from the defaults; 0 x 600 becomes 800 x 600.
    const bool sized = options.width >= 1 && options.width <= Picture::kMaxSide && options.height >= 1 &&
                       options.height <= Picture::kMaxSide;
    picture.width = sized ? options.width : PreviewOptions().width;
    picture.height = sized ? options.height : PreviewOptions().height;
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    // The background is filled first, so a scene with no drawable triangles yields a plain picture
    // of the chosen size.
    picture.rgb.assign(pixels * 3, kBackgroundLevel);
    std::vector<Triangle> triangles;
    collect(scene, scene.root, identityMatrix(), 1 / scene.meterScale(), triangles);
    if (triangles.empty()) return picture;
    const View view = makeView(scene, triangles, picture.width, picture.height);
    // The depth buffer starts at infinity, so the first triangle to cover a pixel always takes it.
    std::vector<float> depths(pixels, std::numeric_limits<float>::infinity());
    for (const Triangle& triangle : triangles) rasterise(picture, depths, view, triangle);
    return picture;
}

namespace {

// The picture as libpng's simplified image; false for no picture.
bool imageOf(const Picture& picture, png_image& image, std::string& error) {
    // A size mismatch, such as a default-constructed Picture, is refused before any file is
    // touched.
    if (picture.width < 1 || picture.height < 1 ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3) {
        error = "no picture to write";
        return false;
    }
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return true;
}

// `name` says in a message what is written.
bool writeImage(const Picture& picture, std::FILE* file, const std::string& name, std::string& error) {
    png_image image;
    if (!imageOf(picture, image, error)) return false;
    if (file == nullptr) {
        error = "cannot write " + name + ": no file";
        return false;
    }
    // A row stride of 0 lets libpng derive it from width and format, which matches rgb's packed
    // rows.
    if (png_image_write_to_stdio(&image, file, 0, picture.rgb.data(), 0, nullptr) == 0) {
        error = "cannot write " + name + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

bool writePng(const Picture& picture, const std::string& path, std::string& error) {
    png_image image;
    if (!imageOf(picture, image, error)) return false;
    // imageOf runs before fopen, so an unusable picture never creates or truncates the file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = writeImage(picture, file, path, error);
    // A failing fclose can still lose buffered bytes, so it fails the write, unless an earlier
    // failure has already set the message.
    if (std::fclose(file) != 0 && written) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        written = false;
    }
    // No half-written picture is left behind.
    if (!written) std::remove(path.c_str());
    return written;
}

// The caller keeps ownership of file, and nothing is removed on failure because there is no path.
bool writePng(const Picture& picture, std::FILE* file, std::string& error) {
    return writeImage(picture, file, "the picture", error);
}

bool writePreviewPng(const Scene& scene, const std::string& path, std::string& error, const PreviewOptions& options) {
    return writePng(drawPreview(scene, options), path, error);
}

}  // namespace renderer
