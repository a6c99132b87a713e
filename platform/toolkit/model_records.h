#pragma once
// Models and what they hold, as plain records: a part or an assembly (which
// may have geometry of its own), its features in feature order, its
// geometry, layers, representations and views. The tags of the records that
// handles point at are the TOOLKIT's handle types (a ProMdl is a pro_model*).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/toolkit/curve_records.h"
#include "platform/toolkit/geometry_records.h"
#include "platform/toolkit/id_table.h"
#include "platform/toolkit/intf_records.h"
#include "platform/toolkit/layer_records.h"
#include "platform/toolkit/look_records.h"
#include "platform/toolkit/matrix.h"
#include "platform/toolkit/simprep_records.h"
#include "platform/toolkit/view_records.h"

struct pro_verstamp;

namespace standin {
namespace toolkit {

// Model types; any other number is a model the plug-in sends nothing of.
constexpr int kAssembly = 1;
constexpr int kPart = 2;

// Model-item types: one code space, in which a model item of a model takes
// its model type.
constexpr int kItemFeature = 3;
constexpr int kItemSurface = 5;
constexpr int kItemEdge = 6;
constexpr int kItemQuilt = 57;
constexpr int kItemBody = 80;
constexpr int kItemSimprep = 81;
constexpr int kItemLayer = 82;

// Feature types the plug-in tells apart; any other number is a feature too.
constexpr int kFeatureComponent = 1000;
constexpr int kFeatureSkipped = 1070;
constexpr int kFeatureOrdinary = 0;  // any feature that is neither

struct Feature {
    int id = 0;
    int type = kFeatureOrdinary;
    int status = 0;  // 0: active; anything else is not exported
    bool hidden = false;
    // Components only: the placed model (none: it cannot be read) and the
    // transform from its coordinates into the owner's.
    pro_model* componentModel = nullptr;
    Matrix placement = identityMatrix();
};

}  // namespace toolkit
}  // namespace standin

struct pro_model {
    int id = 0;         // unique in the session; the id of the model's own model item
    std::wstring name;  // without extension, at most PRO_NAME_SIZE - 1 characters
    int type = 0;       // standin::toolkit::kAssembly, kPart or any other number
    std::optional<std::wstring> lengthUnit;  // absent: the unit calls fail
    long stamp = 0;                          // changes whenever the model is touched
    pro_verstamp* stampRecord = nullptr;     // the stamp handed out for `stamp`, if any

    std::optional<std::array<standin::toolkit::Point3, 2>> outline;  // two corners as stored
    std::optional<standin::toolkit::Appearance> appearance;
    std::optional<standin::toolkit::TextureName> texture;

    standin::toolkit::IdTable<standin::toolkit::Feature> features;  // feature order
    standin::toolkit::IdTable<pro_surface> surfaces;
    std::vector<int> solidSurfaceOrder;  // what the solid's surface visit delivers
    bool bodiesReadable = true;          // false: collecting the bodies fails
    standin::toolkit::IdTable<standin::toolkit::Body> bodies;
    standin::toolkit::IdTable<standin::toolkit::Quilt> quilts;
    standin::toolkit::IdTable<pro_facet_set> facetSets;
    standin::toolkit::IdTable<pro_edge> edges;

    standin::toolkit::IdTable<standin::toolkit::Layer> layers;
    // Status of an item on the layers; absent: cannot be read. Items not
    // listed have status 1.
    std::unordered_map<standin::toolkit::LayerItem, std::optional<int>, standin::toolkit::LayerItemHash> layerItemStatus;

    standin::toolkit::IdTable<standin::toolkit::SimpRep> simpreps;  // visit order

    standin::toolkit::Matrix currentView = standin::toolkit::identityMatrix();
    std::vector<std::unique_ptr<pro_view>> savedViews;             // in order
    std::unordered_map<std::wstring, pro_view*> savedViewsByName;  // exact names

    std::optional<standin::toolkit::IntfRecipe> intfRecipe;  // absent: follows from the model
};

// A version stamp: the model and its stamp when read. Stamps read from an
// unchanged model are equal; touching the model makes the next one differ.
struct pro_verstamp {
    pro_model* model = nullptr;
    long counter = 0;
};

// A pick: a component path from the top model, readable or not.
struct pro_selection {
    pro_model* top = nullptr;
    std::vector<int> pathIds;
    bool pathReadable = true;
};

namespace standin {
namespace toolkit {
using Model = pro_model;
using Verstamp = pro_verstamp;
using Selection = pro_selection;
}  // namespace toolkit
}  // namespace standin
