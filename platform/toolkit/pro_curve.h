#pragma once
// Curve records: the B-spline curves of interface edges (UV curves in a
// surface's parameter plane) and those the caller builds itself.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef struct pro_curvedata ProCurvedata;
typedef double ProPoint3d[3];
typedef int ProEnttype;

#define PRO_ENT_B_SPLINE 19

// A new empty record (type 0), the caller's to free.
ProError ProCurvedataAlloc(ProCurvedata** curve);
ProError ProCurvedataMemoryFree(ProCurvedata* curve);
ProError tkCurveDataTypeGet(ProCurvedata* curve, ProEnttype* type);
// Fails for a record that holds no B-spline. Every output may be null (not
// asked for). Knots, weights and points come as new TOOLKIT arrays that the
// caller frees; weights is null for a curve that is not rational.
ProError ProBsplinedataGet(ProCurvedata* curve, int* degree, double** knots, double** weights, ProPoint3d** points,
                           int* num_knots, int* num_points);
// Makes `curve` the B-spline given; the arrays are copied and stay the
// caller's. Fails, writing nothing, for a degree below 1, fewer than two
// points, knots that are not num_points + degree + 1 or decrease, or null
// arrays; weights may be null.
ProError ProBsplinedataInit(int degree, const double* knots, const double* weights, const ProPoint3d* points,
                            int num_knots, int num_points, ProCurvedata* curve);

PRO_END_C_DECLS
