// The control API's model builders. Each refuses what Creo could not hold,
// so the calls can rely on the session's data, and touches the model it
// changes, as an edit in Creo gives the model a new version stamp.

#include <stdexcept>
#include <utility>

#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {
namespace {

// Each builder reports a value it will not store by throwing std::invalid_argument with this text,
// so a refusal reaches the caller as an exception rather than as a toolkit error code.
[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument(what); }

// The wide text reaches the narrow message only through describe. Length is counted in characters
// against a limit that already excludes the terminator slot, so text of exactly the limit passes
// and text one longer is refused.
void checkLength(const std::wstring& text, std::size_t limit, const char* what) {
    if (text.size() > limit) refuse(std::string(what) + " longer than Creo holds: " + describe(text.c_str()));
}

// Same check for narrow text, which goes into the message unchanged.
void checkLength(const std::string& text, std::size_t limit, const char* what) {
    if (text.size() > limit) refuse(std::string(what) + " longer than Creo holds: " + text);
}

// Each limit is one below its toolkit buffer size because that buffer also holds the terminating
// null. ProSimprepdataGet copies a name into a PRO_NAME_SIZE buffer and writes the terminator at
// index length.
constexpr std::size_t kNameLimit = PRO_NAME_SIZE - 1;
constexpr std::size_t kLineLimit = PRO_LINE_SIZE - 1;
constexpr std::size_t kPathLimit = PRO_PATH_SIZE - 1;
// Bounds the number of component ids in a path, both for representation items and for visible
// looks.
constexpr int kMaxPathLevels = PRO_MAX_ASSEM_LEVEL;

// A table's add yields null when it did not store the record, which is reported as the id being
// taken. Within one model, ids are therefore unique per table.
template <typename Record>
Record& added(Record* record, const char* what, int id) {
    if (record == nullptr) refuse(std::string(what) + " id " + std::to_string(id) + " is taken in this model");
    return *record;
}

// An absent appearance always passes, since storing it clears the setting. A present one must fit
// both its name and its label within the name limit.
void checkAppearance(const std::optional<Appearance>& appearance) {
    if (!appearance) return;
    checkLength(appearance->name, kNameLimit, "appearance name");
    checkLength(appearance->label, kNameLimit, "appearance label");
}

void checkTexture(const std::optional<TextureName>& name) {
    if (name) checkLength(*name, kPathLimit, "texture file name");
}

// Builders that receive a surface by reference first look it up among the session's surfaces. A
// surface not made by addSurface is refused before it is written to or its owner is touched.
void checkSurface(const Session& s, const pro_surface& surface, const char* builder) {
    if (s.findSurface(&surface) == nullptr) refuse(std::string(builder) + " on a surface the session did not make");
}

// Surfaces and quilts name a feature that must already be in the model. addFeature or addComponent
// must therefore run before addSurface or addQuilt for that feature id.
void checkFeature(const pro_model& model, int featureId, const char* what) {
    if (model.features.find(featureId) == nullptr) {
        refuse(std::string(what) + " of feature " + std::to_string(featureId) + ", which the model lacks");
    }
}

}  // namespace

// The handle is the pro_model's own address. findModel confirms the session made it, and the
// builder's name goes into the refusal text.
pro_model& Session::model(ProMdl handle, const char* builder) const {
    if (findModel(handle) == nullptr) refuse(std::string(builder) + " of a model the session did not make");
    return *handle;
}

// Model ids are 1-based in creation order, so the third model made gets id 3. models_ owns the
// record through a unique_ptr, so the raw pointer returned as the handle and kept in knownModels_
// stays valid as models_ grows.
ProMdl Session::addModel(const std::wstring& name, int type, std::optional<std::wstring> unit) {
    checkLength(name, kNameLimit, "model name");
    if (unit) checkLength(*unit, kNameLimit, "unit name");
    auto record = std::make_unique<pro_model>();
    record->id = static_cast<int>(models_.size()) + 1;
    record->name = name;
    record->type = type;
    record->lengthUnit = std::move(unit);
    // Stamps come from one session-wide counter, so a later edit to any model leaves a larger
    // stamp than every earlier one.
    record->stamp = ++stampCounter_;
    models_.push_back(std::move(record));
    knownModels_.insert(models_.back().get());
    return models_.back().get();
}

ProMdl Session::addPart(const std::wstring& name, std::optional<std::wstring> unit) {
    return addModel(name, kPart, std::move(unit));
}

ProMdl Session::addAssembly(const std::wstring& name, std::optional<std::wstring> unit) {
    return addModel(name, kAssembly, std::move(unit));
}

// A null handle clears the current model and defaults the mode to 0. Otherwise the mode defaults
// to 5 for an assembly and 1 for any other type. Making a model current does not change its stamp.
void Session::setCurrent(ProMdl handle, std::optional<int> mode) {
    if (handle == nullptr) {
        current_ = nullptr;
        mode_ = mode.value_or(0);
        return;
    }
    pro_model& m = model(handle, "setCurrent");
    current_ = &m;
    mode_ = mode.value_or(m.type == kAssembly ? 5 : 1);
}

// Passing no unit clears the model's length unit.
void Session::setUnit(ProMdl handle, std::optional<std::wstring> unit) {
    pro_model& m = model(handle, "setUnit");
    if (unit) checkLength(*unit, kNameLimit, "unit name");
    m.lengthUnit = std::move(unit);
    touch(&m);
}

// The corners are stored as given, with no ordering check between them. ProSolidOutlineGet hands
// them back in this same order.
void Session::setOutline(ProMdl handle, const Point3& lower, const Point3& upper) {
    pro_model& m = model(handle, "setOutline");
    m.outline = std::array<Point3, 2>{lower, upper};
    touch(&m);
}

// Touch also goes through model(), so touching a handle the session did not make throws instead of
// bumping the counter.
void Session::touch(ProMdl handle) { model(handle, "touch").stamp = ++stampCounter_; }

// Features are keyed by the caller's id, so adding a second feature with the same id in one model
// is refused.
Feature& Session::addFeature(ProMdl handle, int id, int type, int status) {
    pro_model& m = model(handle, "addFeature");
    Feature feature;
    feature.id = id;
    feature.type = type;
    feature.status = status;
    Feature& record = added(m.features.add(id, feature), "feature", id);
    touch(&m);
    return record;
}

// A null placed model gives a component feature with no model behind it. A non-null one must be a
// session model other than the assembly itself. Only the assembly's stamp advances; the placed
// model's stamp stays as it was.
Feature& Session::addComponent(ProMdl assembly, int featureId, ProMdl placed, const Matrix& placement) {
    if (placed != nullptr) model(placed, "addComponent");
    if (placed == assembly) refuse("an assembly cannot place itself");
    Feature& feature = addFeature(assembly, featureId, kFeatureComponent, 0);
    feature.componentModel = placed;
    feature.placement = placement;
    return feature;
}

// Each new surface is appended to solidSurfaceOrder, so ProSolidSurfaceVisit sees surfaces in
// creation order until setSolidSurfaceOrder replaces the list. registerHandle ties the record's
// address to its model.
pro_surface& Session::addSurface(ProMdl handle, int id, int featureId) {
    pro_model& m = model(handle, "addSurface");
    checkFeature(m, featureId, "surface");
    pro_surface surface;
    surface.owner = &m;
    surface.id = id;
    surface.featureId = featureId;
    pro_surface& record = added(m.surfaces.add(id, std::move(surface)), "surface", id);
    registerHandle(HandleKind::Surface, &record, &m);
    m.solidSurfaceOrder.push_back(id);
    touch(&m);
    return record;
}

// Only the presence of each id is checked. Ids may therefore repeat or be left out, and an empty
// list makes the solid's surface visit see no surfaces.
void Session::setSolidSurfaceOrder(ProMdl handle, std::vector<int> surfaceIds) {
    pro_model& m = model(handle, "setSolidSurfaceOrder");
    for (int id : surfaceIds) {
        if (m.surfaces.find(id) == nullptr) refuse("surface visit of surface " + std::to_string(id) + ", which the model lacks");
    }
    m.solidSurfaceOrder = std::move(surfaceIds);
    touch(&m);
}

// An absent traversal is accepted; a present one must be 1, -1 or 0. Edge ids are stored as given.
// Contours are held through unique_ptr, so the registered address stays fixed as more are added.
pro_contour& Session::addContour(pro_surface& surface, std::optional<int> traversal, std::vector<int> edgeIds) {
    checkSurface(*this, surface, "addContour");
    if (traversal && *traversal != 1 && *traversal != -1 && *traversal != 0) {
        refuse("contour traversal " + std::to_string(*traversal) + " is none of 1, -1, 0");
    }
    surface.contours.push_back(std::make_unique<pro_contour>(pro_contour{traversal, std::move(edgeIds)}));
    pro_contour& record = *surface.contours.back();
    registerHandle(HandleKind::Contour, &record, surface.owner);
    touch(surface.owner);
    return record;
}

// Each of the two sides must have a direction of 0 or 1. For example, a direction of 2 on either
// side refuses the edge before anything is stored.
pro_edge& Session::addEdge(ProMdl handle, int id, EdgeSide sideA, EdgeSide sideB) {
    pro_model& m = model(handle, "addEdge");
    for (const EdgeSide& side : {sideA, sideB}) {
        if (side.direction != 0 && side.direction != 1) refuse("edge direction " + std::to_string(side.direction));
    }
    pro_edge edge;
    edge.owner = &m;
    edge.id = id;
    edge.sides = {std::move(sideA), std::move(sideB)};
    pro_edge& record = added(m.edges.add(id, std::move(edge)), "edge", id);
    registerHandle(HandleKind::Edge, &record, &m);
    touch(&m);
    return record;
}

// A body is not registered as a handle. ProSolidBodiesCollect builds body handles from the id
// instead, and ProSolidBodySurfaceVisit resolves surfaceIds against the model's surfaces at visit
// time.
Body& Session::addBody(ProMdl handle, int id, std::optional<std::wstring> name, std::vector<int> surfaceIds) {
    pro_model& m = model(handle, "addBody");
    if (name) checkLength(*name, kNameLimit, "body name");
    Body& record = added(m.bodies.add(id, Body{id, std::move(name), std::move(surfaceIds)}), "body", id);
    touch(&m);
    return record;
}

// The quilt's surfaceIds are stored as given and resolved only when ProQuiltSurfaceVisit walks
// them.
Quilt& Session::addQuilt(ProMdl handle, int id, int featureId, std::vector<int> surfaceIds) {
    pro_model& m = model(handle, "addQuilt");
    checkFeature(m, featureId, "quilt");
    Quilt quilt;
    quilt.id = id;
    quilt.featureId = featureId;
    quilt.surfaceIds = std::move(surfaceIds);
    Quilt& record = added(m.quilts.add(id, std::move(quilt)), "quilt", id);
    registerHandle(HandleKind::Quilt, &record, &m);
    touch(&m);
    return record;
}

// The set is added and registered first so each facet can then be registered under it. Each facet
// is copied into its own heap record, giving it an address that stays fixed as a handle. An empty
// facet list yields an empty set.
pro_facet_set& Session::addFacetSet(ProMdl handle, int id, std::vector<Facet> facets) {
    pro_model& m = model(handle, "addFacetSet");
    pro_facet_set set;
    set.owner = &m;
    set.id = id;
    pro_facet_set& record = added(m.facetSets.add(id, std::move(set)), "facet set", id);
    registerHandle(HandleKind::FacetSet, &record, &m);
    for (Facet& facet : facets) {
        record.facets.push_back(std::make_unique<pro_facet>(facet));
        registerHandle(HandleKind::Facet, record.facets.back().get(), &m);
    }
    touch(&m);
    return record;
}

// Replacing the script resets tessellationCalls to 0, so counting starts over for the new script.
void Session::setTessellation(pro_surface& surface, TessScript script) {
    checkSurface(*this, surface, "setTessellation");
    surface.tessellation = std::move(script);
    surface.tessellationCalls = 0;
    touch(surface.owner);
}

// Each surface reference is -1 or an index into recipe.surfaces. With three surfaces, refs -1
// through 2 pass, while -2 or 3 refuses the whole recipe before anything is stored.
void Session::setIntfRecipe(ProMdl handle, IntfRecipe recipe) {
    pro_model& m = model(handle, "setIntfRecipe");
    for (const IntfRecipe::Quilt& quilt : recipe.quilts) {
        for (int ref : quilt.surfaceRefs) {
            if (ref < -1 || ref >= static_cast<int>(recipe.surfaces.size())) {
                refuse("interface quilt refers to surface " + std::to_string(ref) + ", which the recipe lacks");
            }
        }
    }
    m.intfRecipe = std::move(recipe);
    touch(&m);
}

// The layer id is the layer count plus one, so the caller cannot choose it. Names are
// length-checked but not checked for duplicates.
Layer& Session::addLayer(ProMdl handle, const std::wstring& name, std::optional<int> displayStatus,
                         std::vector<LayerItem> items) {
    pro_model& m = model(handle, "addLayer");
    checkLength(name, kNameLimit, "layer name");
    const int id = static_cast<int>(m.layers.size()) + 1;
    Layer& record = *m.layers.add(id, Layer{id, name, displayStatus, std::move(items)});
    touch(&m);
    return record;
}

// Statuses are keyed by item type and id, and a repeated call overwrites the earlier one. Passing
// no status stores an explicit empty entry rather than erasing the key.
void Session::setLayerItemStatus(ProMdl handle, int itemType, int itemId, std::optional<int> status) {
    pro_model& m = model(handle, "setLayerItemStatus");
    m.layerItemStatus[LayerItem{itemType, itemId}] = status;
    touch(&m);
}

// Each item's pathIds may hold at most kMaxPathLevels ids, and pathSize must lie in
// -1..kMaxPathLevels. The two values are not compared with each other. ProSimprepdataGet later
// copies pathIds into each item's comp_ids.
SimpRep& Session::addSimprep(ProMdl handle, int id, const std::wstring& name, int defaultAction,
                             std::vector<SimprepItem> items) {
    pro_model& m = model(handle, "addSimprep");
    checkLength(name, kNameLimit, "representation name");
    for (const SimprepItem& item : items) {
        if (item.pathIds.size() > static_cast<std::size_t>(kMaxPathLevels) || item.pathSize < -1 ||
            item.pathSize > kMaxPathLevels) {
            refuse("representation item path deeper than " + std::to_string(kMaxPathLevels) + " levels");
        }
    }
    SimpRep rep{id, name, true, defaultAction, std::move(items)};
    SimpRep& record = added(m.simpreps.add(id, std::move(rep)), "simplified representation", id);
    touch(&m);
    return record;
}

// No appearance clears the model's own setting; either way, the model's stamp advances.
void Session::setAppearance(ProMdl handle, std::optional<Appearance> appearance) {
    pro_model& m = model(handle, "setAppearance");
    checkAppearance(appearance);
    m.appearance = std::move(appearance);
    touch(&m);
}

// Same as the model overload, but the appearance is stored on the surface and its owning model is
// touched.
void Session::setAppearance(pro_surface& surface, std::optional<Appearance> appearance) {
    checkSurface(*this, surface, "setAppearance");
    checkAppearance(appearance);
    surface.appearance = std::move(appearance);
    touch(surface.owner);
}

// The session-wide default belongs to no model, so no stamp changes.
void Session::setDefaultAppearance(std::optional<Appearance> appearance) {
    checkAppearance(appearance);
    defaultAppearance_ = std::move(appearance);
}

void Session::setTexture(ProMdl handle, std::optional<TextureName> name) {
    pro_model& m = model(handle, "setTexture");
    checkTexture(name);
    m.texture = std::move(name);
    touch(&m);
}

void Session::setTexture(pro_surface& surface, std::optional<TextureName> name) {
    checkSurface(*this, surface, "setTexture");
    checkTexture(name);
    surface.texture = std::move(name);
    touch(surface.owner);
}

// Session-wide like the default appearance, so no stamp changes.
void Session::setDefaultTexture(std::optional<TextureName> name) {
    checkTexture(name);
    defaultTexture_ = std::move(name);
}

// A later registration under the same name replaces the earlier path.
void Session::addTextureFile(const std::wstring& name, const std::wstring& fullPath) {
    checkLength(name, kPathLimit, "texture file name");
    checkLength(fullPath, kPathLimit, "texture path");
    textureFiles_[name] = fullPath;
}

// Returns null for a name never registered through addTextureFile.
const std::wstring* Session::findTextureFile(const std::wstring& name) const {
    auto found = textureFiles_.find(name);
    return found == textureFiles_.end() ? nullptr : &found->second;
}

// Looks are keyed by component path, owning model and surface id, and a repeat call replaces the
// earlier look. Only the appearance label is length-checked here. No model stamp changes.
void Session::setVisibleLook(std::vector<int> pathIds, const pro_surface& surface, VisibleLook look) {
    checkSurface(*this, surface, "setVisibleLook");
    if (pathIds.size() > static_cast<std::size_t>(kMaxPathLevels)) refuse("component path deeper than 25 levels");
    if (look.appearance) checkLength(look.appearance->label, kNameLimit, "appearance label");
    for (const std::wstring& path : look.textures) checkLength(path, kPathLimit, "texture path");
    visibleLooks_[LookKey{std::move(pathIds), surface.owner, surface.id}] = std::move(look);
}

// A look is found only for exactly the same path of ids given when it was set.
const VisibleLook* Session::findVisibleLook(const std::vector<int>& pathIds, const pro_surface& surface) const {
    auto found = visibleLooks_.find(LookKey{pathIds, surface.owner, surface.id});
    return found == visibleLooks_.end() ? nullptr : &found->second;
}

// View names are unique within a model and bounded by the line limit, not the name limit. Views
// are held through unique_ptr, so the pointer kept in savedViewsByName stays valid.
pro_view& Session::addView(ProMdl handle, const std::wstring& name, const Matrix& matrix) {
    pro_model& m = model(handle, "addView");
    checkLength(name, kLineLimit, "view name");
    if (m.savedViewsByName.count(name) != 0) refuse("view " + describe(name.c_str()) + " exists already");
    m.savedViews.push_back(std::make_unique<pro_view>(pro_view{name, matrix}));
    pro_view& record = *m.savedViews.back();
    m.savedViewsByName.emplace(name, &record);
    registerHandle(HandleKind::View, &record, &m);
    touch(&m);
    return record;
}

void Session::setCurrentView(ProMdl handle, const Matrix& matrix) {
    pro_model& m = model(handle, "setCurrentView");
    // Setting the current view does not touch the model, so its stamp is unchanged.
    m.currentView = matrix;
}

}  // namespace toolkit
}  // namespace standin
