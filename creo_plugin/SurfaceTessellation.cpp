#include "creo_plugin/SurfaceTessellation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/TessellationInput.h"

namespace {

// One of the four arrays of a tessellation, freed when it goes.
template <typename Element>
struct TessellationArray {
    Element* data = nullptr;
    int count = 0;

    // Present when the read gives 0 and an array; an absent array counts 0.
    template <typename Read>
    TessellationArray(Read read, ProTessellation tessellation) {
        if (read(tessellation, &data) != PRO_TK_NO_ERROR || data == nullptr) {
            data = nullptr;
            return;
        }
        if (ProArraySizeGet(data, &count) != PRO_TK_NO_ERROR || count < 0) count = 0;
    }
    ~TessellationArray() {
        if (data != nullptr) ProArrayFree(reinterpret_cast<ProArray*>(&data));
    }
    TessellationArray(const TessellationArray&) = delete;
    TessellationArray& operator=(const TessellationArray&) = delete;

    bool present() const { return data != nullptr; }
};

// Doubles to the floats the scene takes, in one run.
void appendConverted(std::vector<float>& to, const double* from, std::size_t count) {
    const std::size_t start = to.size();
    to.resize(start + count);
    float* out = to.data() + start;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(from[i]);
}

bool facetInside(const ProTriangle& facet, int vertexCount) {
    for (int corner = 0; corner < 3; ++corner) {
        if (facet[corner] < 0 || facet[corner] >= vertexCount) return false;
    }
    return true;
}

}  // namespace

ProTessellation tessellateWithRetries(PluginState& state, ProSurface surface, ProSolid solid,
                                      ProSurfaceTessellationInput input) {
    ProTessellation tessellation = nullptr;
    ProError code = ProSurfaceTessellationGet(surface, input, &tessellation);
    if (code == PRO_TK_NO_ERROR) return tessellation;

    const auto tryAt = [&](double quality) {
        ProSurfaceTessellationInput retry = makeTessellationInput(state, solid, quality);
        tessellation = nullptr;
        code = ProSurfaceTessellationGet(surface, retry, &tessellation);
        if (retry != nullptr) ProSurfacetessellationinputFree(retry);
    };
    // The quality is carried by repeated addition, so the values tried are
    // those sums, not multiples of 0.1 computed afresh.
    const double quality = state.settings.tessellationQuality;
    for (double v = quality + 0.1; v < 1.0 && code != PRO_TK_NO_ERROR; v += 0.1) tryAt(v);
    if (code == PRO_TK_NO_ERROR) return tessellation;
    for (double v = quality + 0.1; v >= 0 && code != PRO_TK_NO_ERROR; v -= 0.1) tryAt(v);
    return code == PRO_TK_NO_ERROR ? tessellation : nullptr;
}

void appendTessellation(PluginState& state, ProTessellation tessellation, int& vertexOffset) {
    {
        const TessellationArray<Pro3dPnt> vertices(ProTessellationVerticesGet, tessellation);
        const TessellationArray<ProVector> normals(ProTessellationNormalsGet, tessellation);
        const TessellationArray<ProUvParam> params(ProTessellationParamsGet, tessellation);
        const TessellationArray<ProTriangle> facets(ProTessellationFacetsGet, tessellation);
        if (vertices.present() && facets.present()) {
            MeshBuffers& mesh = state.meshBuffers;
            const int nv = vertices.count;
            appendConverted(mesh.meshVertices, reinterpret_cast<const double*>(vertices.data), 3 * std::size_t(nv));
            if (normals.present()) appendConverted(mesh.meshNormals, reinterpret_cast<const double*>(normals.data), 3 * std::size_t(std::min(nv, normals.count)));
            if (params.present()) appendConverted(mesh.meshUvs, reinterpret_cast<const double*>(params.data), 2 * std::size_t(std::min(nv, params.count)));
            std::vector<std::int32_t>& triangles = mesh.meshTriangles;
            std::size_t end = triangles.size();
            triangles.resize(end + 3 * std::size_t(facets.count));
            for (int f = 0; f < facets.count; ++f) {
                if (!facetInside(facets.data[f], nv)) continue;
                for (int corner = 0; corner < 3; ++corner) triangles[end++] = facets.data[f][corner] + vertexOffset;
            }
            triangles.resize(end);
            vertexOffset += vertices.count;
        }
    }
    ProTessellationFree(tessellation);
}
