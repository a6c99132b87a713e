/*
 * Implements the array allocate, size and free calls on the session's ArrayLedger. Each call opens
 * a Call, returns its failure at once when it failed, and ends through done. Bad arguments give
 * PRO_TK_BAD_INPUTS. A size query or free on a pointer the ledger does not hold as an array is
 * also reported to the session as misuse.
 */
#include <string>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/call.h"
#include "platform/toolkit/pointer_text.h"
#include "platform/toolkit/pro_array.h"

using standin::toolkit::Call;
using standin::toolkit::pointerText;

ProError ProArrayAlloc(int count, int elementSize, int growth, ProArray* array) {
    Call call("ProArrayAlloc", [&] {
        return std::to_string(count) + ", " + std::to_string(elementSize) + ", " + std::to_string(growth);
    });
    if (call.failed()) return call.failure();
    // These are the same checks allocate makes, so a null from allocate below can only come from
    // the size limit, and that is reported as out of memory.
    if (array == nullptr || count < 0 || elementSize <= 0 || growth < 0) return call.done(PRO_TK_BAD_INPUTS);
    void* data = call.session().arrays().allocate(count, elementSize, growth);
    if (data == nullptr) return call.done(PRO_TK_OUT_OF_MEMORY);
    *array = data;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProArraySizeGet(ProArray array, int* count) {
    Call call("ProArraySizeGet", [&] { return pointerText(array); });
    if (call.failed()) return call.failure();
    if (array == nullptr || count == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // -1 means no live array starts at this address, including an interior pointer into a live
    // array.
    const int known = call.session().arrays().count(array);
    if (known < 0) {
        call.session().reportMisuse("ProArraySizeGet of " + pointerText(array) + ", which is no array");
        return call.done(PRO_TK_BAD_INPUTS);
    }
    *count = known;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProArrayFree(ProArray* array) {
    Call call("ProArrayFree", [&] { return array == nullptr ? std::string("(null)") : pointerText(*array); });
    if (call.failed()) return call.failure();
    if (array == nullptr || *array == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Release fails both for a pointer that was never an array and for one freed already. After a
    // success the caller's pointer is set to null, so freeing the same variable again gives
    // PRO_TK_BAD_INPUTS without a misuse report.
    if (!call.session().arrays().release(*array)) {
        call.session().reportMisuse("ProArrayFree of " + pointerText(*array) +
                                    ", which is no array or was freed already");
        return call.done(PRO_TK_BAD_INPUTS);
    }
    *array = nullptr;
    return call.done(PRO_TK_NO_ERROR);
}
