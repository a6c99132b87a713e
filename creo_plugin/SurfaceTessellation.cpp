/*
 * Gets a surface's tessellation, retrying at other qualities, and appends it to the plug-in's mesh
 * buffers. Each of the four arrays is read into a holder that frees it. Vertices, normals and uvs
 * are converted to floats, and facet indices are shifted by the running vertex offset so several
 * surfaces share one mesh. Normals and uvs that fall out of step with the vertices are flagged on
 * the buffers, not padded.
 */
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
        // A failed read or a null array resets data, so the destructor frees nothing and present()
        // is false.
        if (read(tessellation, &data) != PRO_TK_NO_ERROR || data == nullptr) {
            data = nullptr;
            return;
        }
        // A failed or negative size becomes 0, so callers can loop on count without a check.
        if (ProArraySizeGet(data, &count) != PRO_TK_NO_ERROR || count < 0) count = 0;
    }
    ~TessellationArray() {
        // ProArrayFree takes the address of the array pointer.
        if (data != nullptr) ProArrayFree(reinterpret_cast<ProArray*>(&data));
    }
    TessellationArray(const TessellationArray&) = delete;
    TessellationArray& operator=(const TessellationArray&) = delete;

    bool present() const { return data != nullptr; }
};

// Doubles to the floats the scene takes, in one run: a range insert
// converts while it constructs, so nothing is written twice.
void appendConverted(std::vector<float>& to, const double* from, std::size_t count) {
    // count is the number of doubles, not of points.
    to.insert(to.end(), from, from + count);
}

// True when all three corner indices fall in [0, vertexCount).
bool facetInside(const ProTriangle& facet, int vertexCount) {
    for (int corner = 0; corner < 3; ++corner) {
        if (facet[corner] < 0 || facet[corner] >= vertexCount) return false;
    }
    return true;
}

// The facets' indices shifted by the offset; a facet with an index outside
// its tessellation's vertices is left out.
void appendFacets(std::vector<std::int32_t>& to, const ProTriangle* facets, int count, int vertexCount, int offset) {
    const std::size_t start = to.size();
    // Reads the triangles as a flat run of ints, three per facet.
    const int* first = reinterpret_cast<const int*>(facets);
    // Grows the vector by every index at once. The loop below overwrites the front of that run
    // with the kept, shifted facets, and the resize drops the tail left by skipped facets.
    // Example: with offset 10 and 4 vertices, facets (0,1,2) and (1,2,9) append only 10,11,12.
    to.insert(to.end(), first, first + 3 * std::size_t(count));
    std::size_t kept = start;
    for (int f = 0; f < count; ++f) {
        if (!facetInside(facets[f], vertexCount)) continue;
        for (int corner = 0; corner < 3; ++corner) to[kept++] = facets[f][corner] + offset;
    }
    to.resize(kept);
}

}  // namespace

ProTessellation tessellateWithRetries(PluginState& state, ProSurface surface, ProSolid solid,
                                      ProSurfaceTessellationInput input) {
    ProTessellation tessellation = nullptr;
    // The caller's input is tried first; only a failure code leads to retries, each building and
    // freeing an input of its own.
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
    // Example: quality 0.5 tries about 0.6, 0.7, 0.8 and 0.9, stopping at the first success.
    for (double v = quality + 0.1; v < 1.0 && code != PRO_TK_NO_ERROR; v += 0.1) tryAt(v);
    if (code == PRO_TK_NO_ERROR) return tessellation;
    // The downward pass starts at the same quality plus 0.1 and goes on while v is at least 0.
    for (double v = quality + 0.1; v >= 0 && code != PRO_TK_NO_ERROR; v -= 0.1) tryAt(v);
    return code == PRO_TK_NO_ERROR ? tessellation : nullptr;
}

void appendTessellation(PluginState& state, ProTessellation tessellation, int& vertexOffset) {
    {
        // Vertices and facets are required; normals and uvs are optional. The holders' scope ends
        // before the tessellation is freed, so the arrays are released first.
        const TessellationArray<Pro3dPnt> vertices(ProTessellationVerticesGet, tessellation);
        const TessellationArray<ProVector> normals(ProTessellationNormalsGet, tessellation);
        const TessellationArray<ProUvParam> params(ProTessellationParamsGet, tessellation);
        const TessellationArray<ProTriangle> facets(ProTessellationFacetsGet, tessellation);
        if (vertices.present() && facets.present()) {
            MeshBuffers& mesh = state.meshBuffers;
            const int nv = vertices.count;
            // The group's vertex count before this surface, used to check that the normal and uv
            // arrays are in step.
            const std::size_t verticesBefore = mesh.meshVertices.size() / 3;
            appendConverted(mesh.meshVertices, reinterpret_cast<const double*>(vertices.data), 3 * std::size_t(nv));
            // Clamped to the vertex count, so a longer normal or uv array cannot add entries past
            // its vertices.
            const std::size_t normalCount = normals.present() ? std::size_t(std::min(nv, normals.count)) : 0;
            const std::size_t uvCount = params.present() ? std::size_t(std::min(nv, params.count)) : 0;
            // Example: a first surface with 4 vertices and no normals, followed by one with
            // normals, finds meshNormals empty against 12 expected and sets the flag.
            if (normalCount > 0 && mesh.meshNormals.size() != 3 * verticesBefore) mesh.meshNormalsMisplaced = true;
            if (uvCount > 0 && mesh.meshUvs.size() != 2 * verticesBefore) mesh.meshUvsMisplaced = true;
            appendConverted(mesh.meshNormals, reinterpret_cast<const double*>(normals.data), 3 * normalCount);
            appendConverted(mesh.meshUvs, reinterpret_cast<const double*>(params.data), 2 * uvCount);
            appendFacets(mesh.meshTriangles, facets.data, facets.count, nv, vertexOffset);
            // Advanced by all the vertices even when facets were dropped, since every vertex was
            // appended.
            vertexOffset += vertices.count;
        }
    }
    // Freed on every path, including when vertices or facets were absent.
    ProTessellationFree(tessellation);
}
