/*
 * Backs ProCurvedata handles with session records that hold a B-spline curve and the TOOLKIT
 * arrays handed over to it. ProCurvedataAlloc makes an empty record in the ledger.
 * ProBsplinedataInit checks the caller's arrays, copies them into the record and takes them over.
 * ProBsplinedataGet copies the data back out into fresh TOOLKIT arrays. ProCurvedataMemoryFree
 * releases the arrays the record took and then the record itself. The handed arrays pass to the
 * session the moment Init is called, so every early return in Init releases them.
 */
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/call.h"
#include "platform/toolkit/pointer_text.h"
#include "platform/toolkit/pro_curve.h"

using standin::toolkit::Allocation;
using standin::toolkit::Call;
using standin::toolkit::CurveData;
using standin::toolkit::pointerText;
using standin::toolkit::session;

namespace {

// Callers treat a null result, a handle not held as a curve record, as bad input.
pro_curvedata* findCurve(const ProCurvedata* curve) {
    return session().ledger().findValue<pro_curvedata>(Allocation::CurveRecord, curve);
}

// A new TOOLKIT array holding `count` elements of `size` bytes copied from `source`.
void* copyToArray(const void* source, std::size_t count, int size) {
    void* array = session().arrays().allocate(static_cast<int>(count), size, 1);
    // The copy is skipped for zero elements, so an empty source is never read.
    if (array != nullptr && count != 0) std::memcpy(array, source, count * static_cast<std::size_t>(size));
    return array;
}

bool knotsNeverDecrease(const double* knots, int count) {
    for (int i = 1; i < count; ++i) {
        // Written as !(a <= b) so that a NaN on either side also fails, because any comparison
        // with NaN is false.
        if (!(knots[i - 1] <= knots[i])) return false;
    }
    // With one knot the loop has no pair to compare, so the first knot is checked here. This also
    // refuses a leading -infinity, as in {-inf, 0, 1}, which passes the pairwise test.
    return count == 0 || std::isfinite(knots[0]);
}

// An array handed to ProBsplinedataInit and the elements the call reads from it.
struct HandedArray {
    const void* data;
    int count;
    std::size_t elementSize;
};
using HandedArrays = std::array<HandedArray, 3>;  // knots, weights, points

// Memory that ProArrayAlloc did not hand out, or too short for what the call
// reads, is refused and reported: Creo would take it over all the same.
bool handedAreToolkitArrays(const HandedArrays& handed) {
    auto& arrays = session().arrays();
    bool usable = true;
    // The loop goes on after a failure, so every foreign array gets its own report, not just the
    // first.
    for (const HandedArray& array : handed) {
        // A null array is left to the caller's later checks: knots and points must not be null,
        // but weights may be.
        if (array.data == nullptr) continue;
        if (!arrays.contains(array.data)) {
            session().reportMisuse("ProBsplinedataInit of " + pointerText(array.data) + ", which is no TOOLKIT array");
            usable = false;
        } else if (array.count < 0 ||
                   arrays.byteSize(array.data) < static_cast<std::size_t>(array.count) * array.elementSize) {
            // A short array is refused without a report, as is a negative count. For example, a
            // TOOLKIT array of 5 doubles (40 bytes) handed as 6 knots, which need 48 bytes, is
            // refused.
            usable = false;
        }
    }
    return usable;
}

// Releases the TOOLKIT arrays among the handed ones, each once.
void releaseHanded(const HandedArrays& handed) {
    for (std::size_t i = 0; i < handed.size(); ++i) {
        const void* data = handed[i].data;
        bool seen = false;
        // The same array may be handed in two roles, so it is released at its first appearance
        // only.
        for (std::size_t j = 0; j < i; ++j) seen = seen || handed[j].data == data;
        // Pointers that the TOOLKIT did not hand out are skipped, since only its own arrays can be
        // released here.
        if (data != nullptr && !seen && session().arrays().contains(data)) session().arrays().release(data);
    }
}

// An array the record took over that is gone already was freed by the caller.
void releaseTakenArrays(pro_curvedata& record) {
    for (const void* data : record.arrays) {
        // A false result means the array was no longer held; the record forgets it all the same.
        if (!session().arrays().release(data)) {
            session().reportMisuse("TOOLKIT array " + pointerText(data) +
                                   " freed by the caller after ProBsplinedataInit took it over");
        }
    }
    // Cleared so that a later free or a second Init does not release these arrays again.
    record.arrays.clear();
}

}  // namespace

ProError ProCurvedataAlloc(ProCurvedata** curve) {
    Call call("ProCurvedataAlloc");
    if (call.failed()) return call.failure();
    if (curve == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *curve = call.session().ledger().make(Allocation::CurveRecord, pro_curvedata{});
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProCurvedataMemoryFree(ProCurvedata* curve) {
    Call call("ProCurvedataMemoryFree", [&] { return pointerText(curve); });
    if (call.failed()) return call.failure();
    if (curve == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The taken arrays go first, while the record can still be found. An unknown handle skips this
    // step and is then refused by releaseAllocation.
    if (pro_curvedata* known = findCurve(curve)) releaseTakenArrays(*known);
    if (!call.session().releaseAllocation(Allocation::CurveRecord, curve, "ProCurvedataMemoryFree")) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    return call.done(PRO_TK_NO_ERROR);
}

ProError tkCurveDataTypeGet(ProCurvedata* curve, ProEnttype* type) {
    Call call("tkCurveDataTypeGet", [&] { return pointerText(curve); });
    if (call.failed()) return call.failure();
    const pro_curvedata* known = findCurve(curve);
    if (known == nullptr || type == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *type = known->curve.type;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProBsplinedataGet(ProCurvedata* curve, int* degree, double** knots, double** weights, ProPoint3d** points,
                           int* num_knots, int* num_points) {
    Call call("ProBsplinedataGet", [&] { return pointerText(curve); });
    if (call.failed()) return call.failure();
    const pro_curvedata* known = findCurve(curve);
    if (known == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    const CurveData& data = known->curve;
    // An empty record from ProCurvedataAlloc has type kCurveEmpty and is refused here.
    if (data.type != standin::toolkit::kCurveBspline) return call.done(PRO_TK_BAD_INPUTS);
    if (!standin::toolkit::holdsOneWeightPerPoint(data)) {
        call.session().reportMisuse("a B-spline curve whose weights are not one per control point");
        return call.done(PRO_TK_BAD_INPUTS);
    }
    if (degree != nullptr) *degree = data.degree;
    // Each output is a new TOOLKIT array, so the caller gets copies it can free without touching
    // the record.
    if (knots != nullptr) *knots = static_cast<double*>(copyToArray(data.knots.data(), data.knots.size(), sizeof(double)));
    if (weights != nullptr) {
        *weights = data.weights ? static_cast<double*>(copyToArray(data.weights->data(), data.weights->size(), sizeof(double)))
                                : nullptr;
    }
    if (points != nullptr) {
        *points = static_cast<ProPoint3d*>(copyToArray(data.points.data(), data.points.size(), sizeof(ProPoint3d)));
    }
    if (num_knots != nullptr) *num_knots = static_cast<int>(data.knots.size());
    if (num_points != nullptr) *num_points = static_cast<int>(data.points.size());
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProBsplinedataInit(int degree, const double* knots, const double* weights, const ProPoint3d* points,
                            int num_knots, int num_points, ProCurvedata* curve) {
    Call call("ProBsplinedataInit", [&] { return std::to_string(degree) + ", " + std::to_string(num_knots) + " knots, " +
                                        std::to_string(num_points) + " points, " + pointerText(curve); });
    // The arrays are the TOOLKIT's from here on, whatever the result: a caller
    // that frees them afterwards frees them twice.
    const HandedArrays handed{{{knots, num_knots, sizeof(double)},
                               {weights, num_points, sizeof(double)},
                               {points, num_points, sizeof(ProPoint3d)}}};
    // An injected failure also takes the arrays over, because ownership passes on every path.
    if (call.failed()) {
        releaseHanded(handed);
        return call.failure();
    }
    if (!handedAreToolkitArrays(handed)) {
        releaseHanded(handed);
        return call.done(PRO_TK_BAD_INPUTS);
    }
    pro_curvedata* known = findCurve(curve);
    // The knot count must equal points + degree + 1; degree 3 with 4 points needs 8 knots, so 7 or
    // 9 are refused. The sum is taken in long long so that a huge degree cannot overflow.
    if (known == nullptr || knots == nullptr || points == nullptr || degree < 1 || num_points < 2 ||
        static_cast<long long>(num_knots) != static_cast<long long>(num_points) + degree + 1 ||
        !knotsNeverDecrease(knots, num_knots)) {
        releaseHanded(handed);
        return call.done(PRO_TK_BAD_INPUTS);
    }
    CurveData data;
    data.type = standin::toolkit::kCurveBspline;
    data.degree = degree;
    data.knots.assign(knots, knots + num_knots);
    // The weights are taken num_points long, so a rational curve keeps one weight per point, which
    // ProBsplinedataGet checks.
    if (weights != nullptr) data.weights.emplace(weights, weights + num_points);
    for (int i = 0; i < num_points; ++i) data.points.push_back({points[i][0], points[i][1], points[i][2]});
    // Arrays that an earlier Init of this record took over are released before its data is
    // replaced.
    releaseTakenArrays(*known);
    known->curve = std::move(data);
    // The record keeps only the pointers for release; the curve reads from its own copies.
    for (const HandedArray& array : handed) {
        if (array.data != nullptr) known->arrays.push_back(array.data);
    }
    return call.done(PRO_TK_NO_ERROR);
}
