#pragma once
// The renderer's model sets (one per top-level group it received) and the
// scene XML it answers with. Renderers before version 7 keep their model
// sets one level higher in the reply than later ones.

#include <cstddef>
#include <string>
#include <vector>

namespace renderer {

struct ModelSet {
    std::string name;
    bool active = true;
};

class ModelSets {
public:
    static constexpr size_t kMaxSets = 1024;
    static constexpr size_t kMaxNameBytes = 1024;

    // A name seen again becomes active again; names beyond the limits are
    // cut (name) or dropped (count).
    void add(const std::string& name, bool active = true);
    const std::vector<ModelSet>& sets() const { return sets_; }

private:
    std::vector<ModelSet> sets_;
};

// <vellora_scene><scene>[<modelsets>]<modelset name=".." modelset="active">
// <group name=".."/></modelset>...[</modelsets>]</scene></vellora_scene>;
// the <modelsets> level exists from version 7 on. A status, when there is
// one, stands in the scene element's "status" attribute, and the count of
// stored scenes still being checked, when there are any, in its "checking"
// attribute.
std::string sceneXml(int versionMajor, const ModelSets& sets, const std::string& status = std::string(),
                     size_t checking = 0);

// Attribute text with the XML specials and control bytes as references;
// other bytes, those of 0x80 and above included, pass unchanged.
std::string xmlAttribute(const std::string& text);

}  // namespace renderer
