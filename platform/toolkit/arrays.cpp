#include <string>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/pointer_text.h"
#include "platform/toolkit/pro_array.h"
#include "platform/toolkit/session.h"

using standin::toolkit::pointerText;
using standin::toolkit::session;

ProError ProArrayAlloc(int count, int elementSize, int growth, ProArray* array) {
    auto& s = session();
    const std::string args = std::to_string(count) + ", " + std::to_string(elementSize) + ", " +
                             std::to_string(growth);
    if (ProError failure = s.takeFailure("ProArrayAlloc")) return s.record("ProArrayAlloc", args, failure);
    if (array == nullptr || count < 0 || elementSize <= 0 || growth < 0) {
        return s.record("ProArrayAlloc", args, PRO_TK_BAD_INPUTS);
    }
    void* data = s.arrays().allocate(count, elementSize, growth);
    if (data == nullptr) return s.record("ProArrayAlloc", args, PRO_TK_OUT_OF_MEMORY);
    *array = data;
    return s.record("ProArrayAlloc", args, PRO_TK_NO_ERROR);
}

ProError ProArraySizeGet(ProArray array, int* count) {
    auto& s = session();
    const std::string args = pointerText(array);
    if (ProError failure = s.takeFailure("ProArraySizeGet")) return s.record("ProArraySizeGet", args, failure);
    if (array == nullptr || count == nullptr) return s.record("ProArraySizeGet", args, PRO_TK_BAD_INPUTS);
    const int known = s.arrays().count(array);
    if (known < 0) {
        s.reportMisuse("ProArraySizeGet of " + args + ", which is no array");
        return s.record("ProArraySizeGet", args, PRO_TK_BAD_INPUTS);
    }
    *count = known;
    return s.record("ProArraySizeGet", args, PRO_TK_NO_ERROR);
}

ProError ProArrayFree(ProArray* array) {
    auto& s = session();
    const std::string args = array == nullptr ? "(null)" : pointerText(*array);
    if (ProError failure = s.takeFailure("ProArrayFree")) return s.record("ProArrayFree", args, failure);
    if (array == nullptr || *array == nullptr) return s.record("ProArrayFree", args, PRO_TK_BAD_INPUTS);
    if (!s.arrays().release(*array)) {
        s.reportMisuse("ProArrayFree of " + args + ", which is no array or was freed already");
        return s.record("ProArrayFree", args, PRO_TK_BAD_INPUTS);
    }
    *array = nullptr;
    return s.record("ProArrayFree", args, PRO_TK_NO_ERROR);
}
