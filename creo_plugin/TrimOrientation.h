#pragma once
// Turning a trim loop the way its contour's traversal asks: external loops
// counter-clockwise, internal ones clockwise, judged at the lowest vertex of
// the polygon of control points.

#include "creo_plugin/TrimLoop.h"

// Traversal 1 external, -1 internal; 0 (or anything else) leaves the loop
// as it is. A curve whose reverse cannot be made leaves the loop.
void orientTrimLoop(TrimLoop& loop, int traversal);

// Makes `target` the reverse of `source`: control points and weights in
// reverse order, knot gaps in reverse order over the same parameter range.
// PRO_TK_NO_ERROR when `target` holds the reverse.
ProError reverseBsplineCurve(ProCurvedata* source, ProCurvedata* target);
