#pragma once
// Simplified representations of an assembly, in visit order.

#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/pro_simprep.h"

namespace standin {
namespace toolkit {

struct SimprepItem {
    std::vector<int> pathIds;  // below the representation's model, at most 25
    int pathSize = 0;          // -1: the item is skipped
    ProSimprepAction action{};
};

struct SimpRep {
    int id = 0;  // may be -1
    std::wstring name;
    bool dataReadable = true;
    int defaultAction = 2;
    std::vector<SimprepItem> items;  // in order
};

}  // namespace toolkit
}  // namespace standin
