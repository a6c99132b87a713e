/*
 * Reads a B-spline record through ProBsplinedataGet into an object that frees the handed-out
 * arrays when it goes, and uses the points alone to give a curve's first and last point in u and
 * v.
 */
#include "creo_plugin/BsplineCurveValues.h"

BsplineCurveValues::BsplineCurveValues(ProCurvedata* curve, Parts parts) {
    const bool everything = parts == Parts::Everything;
    // With PointsOnly every other output is passed as null, so only points and their count are
    // requested.
    readable_ = ProBsplinedataGet(curve, everything ? &degree : nullptr, everything ? &knots : nullptr,
                                  everything ? &weights : nullptr, &points, everything ? &knotCount : nullptr,
                                  &pointCount) == PRO_TK_NO_ERROR;
    // Counts are forced to 0 whenever their array is missing, so a loop over them reads nothing.
    if (knots == nullptr || knotCount < 0) knotCount = 0;
    if (points == nullptr || pointCount < 0) pointCount = 0;
}

BsplineCurveValues::~BsplineCurveValues() {
    freeToolkitArray(knots);
    freeToolkitArray(weights);
    freeToolkitArray(points);
}

void freeToolkitArray(void* array) {
    if (array == nullptr) return;
    ProArray handle = array;
    ProArrayFree(&handle);
}

bool readCurveEnds(ProCurvedata* curve, CurveEnds& ends) {
    const BsplineCurveValues values(curve, BsplineCurveValues::Parts::PointsOnly);
    // A curve with no points gives no ends, so index pointCount - 1 is never -1.
    if (!values.readable() || values.pointCount == 0) return false;
    const ProPoint3d& first = values.points[0];
    const ProPoint3d& last = values.points[values.pointCount - 1];
    ends = CurveEnds{{first[0], first[1]}, {last[0], last[1]}};
    return true;
}
