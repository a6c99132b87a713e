#pragma once
// The data of the trim loops of one model surface: UV B-spline curves in
// loop order, the interface edge index of every interface edge id, and what
// the contour and edge visits carry.

#include <map>
#include <set>
#include <vector>

#include "platform/toolkit/toolkit.h"

// Curves that the list owns: each is released once its values are in the
// trim arrays or when it is replaced by its reverse.
using TrimLoop = std::vector<ProCurvedata*>;

// Interface edge id -> index of the edge in the job's interface data.
using EdgeIndexMap = std::map<int, int>;

struct TrimVisitData {
    ProSolid model;
    ProSurface surface;
    ProIntfData intfData;
    const EdgeIndexMap* edgeIndexMap;
    std::set<int> jobSurfaceIds;
    TrimLoop curves;  // the contour being visited; empty between contours
};
