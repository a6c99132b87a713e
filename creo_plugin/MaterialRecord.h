#pragma once
// The material of one surface as a plain value, the order that lets
// surfaces of equal material share one mesh, and the map that groups the
// surfaces of a mesh job by material.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MaterialRecord {
    std::string name = "color";  // the appearance's label
    std::wstring texturePath;    // full path of the texture image; empty: none
    double r = 0.5;
    double g = 0.5;
    double b = 0.5;
    float intensity = 1.0f;  // the appearance's diffuse coefficient
};

// Colour, then intensity, then name, then texture path; records equal in
// all six fields are one material.
bool materialLess(const MaterialRecord& a, const MaterialRecord& b);

struct MaterialRecordOrder {
    bool operator()(const MaterialRecord& a, const MaterialRecord& b) const { return materialLess(a, b); }
};

// Each material of a mesh job with the 0-based positions of its surfaces in
// the job, in the order they were added.
typedef std::map<MaterialRecord, std::vector<std::int32_t>, MaterialRecordOrder> MaterialGroupMap;
