#pragma once
// The values of a B-spline curve record, read with ProBsplinedataGet. The
// arrays the call hands out are freed when the object goes, on every way out.

#include "platform/toolkit/toolkit.h"

class BsplineCurveValues {
public:
    enum class Parts { Everything, PointsOnly };

    explicit BsplineCurveValues(ProCurvedata* curve, Parts parts = Parts::Everything);
    ~BsplineCurveValues();
    BsplineCurveValues(const BsplineCurveValues&) = delete;
    BsplineCurveValues& operator=(const BsplineCurveValues&) = delete;

    // False when the record holds no readable B-spline; the values are then empty.
    bool readable() const { return readable_; }

    int degree = 0;
    double* knots = nullptr;
    double* weights = nullptr;  // null: not rational
    ProPoint3d* points = nullptr;
    int knotCount = 0;   // 0 whenever knots is null
    int pointCount = 0;  // 0 whenever points is null

private:
    bool readable_ = false;
};

// ProArrayFree on an array the TOOLKIT handed out; nothing for null.
void freeToolkitArray(void* array);

// A new TOOLKIT array of `count` elements (ProArrayAlloc), or null. Only such
// arrays go to ProBsplinedataInit, and never back to ProArrayFree after it:
// whether the initialiser copies or keeps them is the TOOLKIT's business.
template <typename T>
T* newToolkitArray(int count) {
    ProArray array = nullptr;
    if (ProArrayAlloc(count, static_cast<int>(sizeof(T)), 1, &array) != PRO_TK_NO_ERROR) return nullptr;
    return static_cast<T*>(array);
}

// First and last control point of a curve, in u and v.
struct TrimPoint {
    double u;
    double v;
};
struct CurveEnds {
    TrimPoint start;
    TrimPoint end;
};
// False when the curve's points cannot be read or it has none.
bool readCurveEnds(ProCurvedata* curve, CurveEnds& ends);
