#pragma once
// Saved views of a model.

#include <string>

#include "platform/toolkit/matrix.h"

// The record behind a view handle.
struct pro_view {
    std::wstring name;  // at most PRO_LINE_SIZE - 1 characters
    standin::toolkit::Matrix matrix = standin::toolkit::identityMatrix();
};

namespace standin {
namespace toolkit {
using View = pro_view;
}  // namespace toolkit
}  // namespace standin
