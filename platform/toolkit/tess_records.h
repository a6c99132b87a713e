#pragma once
// What asking a surface for its tessellation gives: a script from (chord
// height, how often this surface was asked) to an outcome.

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/toolkit/curve_records.h"
#include "platform/toolkit/pro_types.h"

namespace standin {
namespace toolkit {

// Each array present or absent (its getter then fails) and of any length.
struct Mesh {
    std::optional<std::vector<Point3>> vertices;
    std::optional<std::vector<Point3>> normals;
    std::optional<std::vector<std::array<double, 2>>> params;
    std::optional<std::vector<std::array<int, 3>>> facets;
};

// A mesh shared by every tessellation made from it, so that handing out a
// large scripted mesh copies it only into the caller's arrays; empty when
// there is none.
class SharedMesh {
public:
    SharedMesh() = default;
    SharedMesh(std::nullopt_t) {}
    SharedMesh(Mesh mesh) : mesh_(std::make_shared<const Mesh>(std::move(mesh))) {}
    SharedMesh(std::optional<Mesh> mesh) {
        if (mesh) mesh_ = std::make_shared<const Mesh>(std::move(*mesh));
    }
    explicit operator bool() const { return mesh_ != nullptr; }
    const Mesh& operator*() const { return *mesh_; }
    const Mesh* operator->() const { return mesh_.get(); }

private:
    std::shared_ptr<const Mesh> mesh_;
};

struct TessOutcome {
    ProError code = PRO_TK_NO_ERROR;
    SharedMesh mesh;  // empty with code 0: success without a tessellation
};

struct TessScript {
    enum class Kind { Always, InsideWindow, Sequence, Generated };
    Kind kind = Kind::Always;
    TessOutcome always{PRO_TK_GENERAL_ERROR, std::nullopt};  // a surface nobody scripted fails
    // InsideWindow: `always` when lo <= chord height <= hi, else `outside`.
    double lo = 0;
    double hi = 0;
    TessOutcome outside{PRO_TK_GENERAL_ERROR, std::nullopt};
    // Sequence: outcome by call number, the last one repeating.
    std::vector<TessOutcome> sequence;
    // Generated: the outcome made for the chord height of each call.
    std::function<TessOutcome(double chordHeight)> generator;

    static TessScript mesh(Mesh m) { return TessScript{Kind::Always, {PRO_TK_NO_ERROR, std::move(m)}, 0, 0, {}, {}, {}}; }
    static TessScript failure(ProError code) { return TessScript{Kind::Always, {code, std::nullopt}, 0, 0, {}, {}, {}}; }
    static TessScript withoutTessellation() { return TessScript{Kind::Always, {PRO_TK_NO_ERROR, std::nullopt}, 0, 0, {}, {}, {}}; }
    static TessScript insideWindow(double low, double high, Mesh m, ProError outsideCode = PRO_TK_GENERAL_ERROR) {
        return TessScript{Kind::InsideWindow, {PRO_TK_NO_ERROR, std::move(m)}, low, high, {outsideCode, std::nullopt}, {}, {}};
    }
    static TessScript bySequence(std::vector<TessOutcome> outcomes) {
        return TessScript{Kind::Sequence, {}, 0, 0, {}, std::move(outcomes), {}};
    }
    static TessScript generated(std::function<TessOutcome(double chordHeight)> make) {
        TessScript script;
        script.kind = Kind::Generated;
        script.generator = std::move(make);
        return script;
    }

    // The outcome of call number `call` (0-based) at this chord height.
    TessOutcome outcome(double chordHeight, int call) const {
        switch (kind) {
            case Kind::Always: return always;
            case Kind::InsideWindow: return chordHeight >= lo && chordHeight <= hi ? always : outside;
            case Kind::Sequence:
                if (sequence.empty()) return always;
                return sequence[std::min<std::size_t>(call < 0 ? 0 : call, sequence.size() - 1)];
            case Kind::Generated: return generator ? generator(chordHeight) : always;
        }
        return always;
    }
};

}  // namespace toolkit
}  // namespace standin
