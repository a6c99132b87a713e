#pragma once
// The contour and edge visits that turn the contours of a model surface
// into trim loops in the trim arrays of the plug-in state.

#include "creo_plugin/TrimLoop.h"

// Action of ProSurfaceContourVisit, `data` a TrimVisitData: appends the
// contour's loop to the trim arrays. Always 0, so every contour is visited.
ProError visitTrimContour(ProContour contour, ProError status, ProAppData data);
// Action of ProContourEdgeVisit, `data` a TrimVisitData: appends at most one
// UV curve of the edge, turned along the contour, to its curves. Always 0.
ProError visitTrimEdge(ProEdge edge, ProError status, ProAppData data);
