#pragma once
// Growable TOOLKIT arrays. An array handed to the caller is the caller's to
// free; arrays held inside other TOOLKIT data belong to that data.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef void* ProArray;

// A new array of `count` zeroed elements of `elementSize` bytes; `growth` is
// the number of elements added whenever the array has to grow.
ProError ProArrayAlloc(int count, int elementSize, int growth, ProArray* array);
ProError ProArraySizeGet(ProArray array, int* count);
// Frees the array and sets *array to null.
ProError ProArrayFree(ProArray* array);

PRO_END_C_DECLS
