#pragma once
// Layers of a model and the status each item has on them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin {
namespace toolkit {

// A model item as layers name it: (item type, id).
struct LayerItem {
    int type = 0;
    int id = 0;
    bool operator==(const LayerItem& other) const { return type == other.type && id == other.id; }
};

struct LayerItemHash {
    std::size_t operator()(const LayerItem& item) const {
        return std::hash<long long>()((static_cast<long long>(item.type) << 32) ^ static_cast<unsigned>(item.id));
    }
};

struct Layer {
    int id = 0;
    std::wstring name;
    std::optional<int> displayStatus = 1;  // -1 and 1 shown; absent: cannot be read
    std::vector<LayerItem> items;
};

}  // namespace toolkit
}  // namespace standin
