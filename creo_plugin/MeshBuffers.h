#pragma once
// The arrays into which one mesh or one NURBS surface is built at a time.
// Emptying keeps their capacity, so an export reuses the same storage.

#include <cstdint>
#include <vector>

struct MeshBuffers {
    std::vector<float> meshVertices;  // x, y, z per vertex
    std::vector<float> meshNormals;   // x, y, z per vertex
    std::vector<float> meshUvs;       // u, v per vertex
    std::vector<std::int32_t> meshTriangles;  // three vertex indices per triangle
    std::vector<double> spareArray0;
    std::vector<double> spareArray1;
    std::vector<double> spareArray2;
    std::vector<std::int32_t> trimNedges;
    std::vector<std::int32_t> trimInside;
    std::vector<std::int32_t> edgeOrder;
    std::vector<std::int32_t> edgeNknots;
    std::vector<double> edgeMin;
    std::vector<double> edgeMax;
    std::vector<double> edgeKnot;
    std::vector<double> edgeUvw;
    // Set when a surface added normals (uv pairs) after one that left some
    // of its vertices without: from there on they sit on the wrong vertices.
    bool meshNormalsMisplaced = false;
    bool meshUvsMisplaced = false;

    void emptyMeshArrays() {
        meshVertices.clear();
        meshNormals.clear();
        meshUvs.clear();
        meshTriangles.clear();
        meshNormalsMisplaced = false;
        meshUvsMisplaced = false;
    }

    // The spare arrays go with the trim arrays.
    void emptyTrimArrays() {
        spareArray0.clear();
        spareArray1.clear();
        spareArray2.clear();
        trimNedges.clear();
        trimInside.clear();
        edgeOrder.clear();
        edgeNknots.clear();
        edgeMin.clear();
        edgeMax.clear();
        edgeKnot.clear();
        edgeUvw.clear();
    }
};
