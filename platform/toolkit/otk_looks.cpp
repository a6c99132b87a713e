// The faults of visible looks by one half of their key.

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {
namespace {

void join(VisibleLook& faults, const VisibleLook& look) {
    faults.noPathObject = faults.noPathObject || look.noPathObject;
    faults.noSurfaceObject = faults.noSurfaceObject || look.noSurfaceObject;
    faults.wrongClass = faults.wrongClass || look.wrongClass;
    faults.noSelection = faults.noSelection || look.noSelection;
}

}  // namespace

// Keys order by path first, so the looks under one path are neighbours.
VisibleLook Session::faultsUnder(const std::vector<int>& pathIds) const {
    VisibleLook faults;
    for (auto it = visibleLooks_.lower_bound(LookKey{pathIds, nullptr, 0});
         it != visibleLooks_.end() && std::get<0>(it->first) == pathIds; ++it) {
        join(faults, it->second);
    }
    return faults;
}

// Looks of one surface are spread over the paths: tests set few.
VisibleLook Session::faultsOf(const pro_surface& surface) const {
    VisibleLook faults;
    for (const auto& [key, look] : visibleLooks_) {
        if (std::get<1>(key) == surface.owner && std::get<2>(key) == surface.id) join(faults, look);
    }
    return faults;
}

}  // namespace toolkit
}  // namespace standin
