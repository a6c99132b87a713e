/*
 * Keeps the renderer's model sets in the order they arrived, with names cut and a cap on their
 * count, and renders them as scene XML with every attribute value escaped. sceneXml writes one
 * modelset element per set, each holding a group of the same name, and from major version 7 on
 * wraps them in a modelsets element.
 */
#include "platform/renderer/model_sets.h"

#include <cstdio>

namespace renderer {

void ModelSets::add(const std::string& name, bool active) {
    // The name is cut before comparing, so two names that share their first 1024 bytes become one
    // set.
    const std::string kept = name.substr(0, kMaxNameBytes);
    for (ModelSet& set : sets_) {
        if (set.name == kept) {
            set.active = active;
            return;
        }
    }
    // Past 1024 sets a new name is dropped without notice, while a name already kept is still
    // updated.
    if (sets_.size() < kMaxSets) sets_.push_back(ModelSet{kept, active});
}

std::string xmlAttribute(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control bytes become hex references, so a tab (0x09) becomes "&#x09;"; byte is
            // unsigned, so bytes of 0x80 and above do not compare as negative and pass unchanged.
            if (byte < 0x20) {
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#x%02X;", byte);
                out += reference;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string sceneXml(int versionMajor, const ModelSets& sets, const std::string& status, size_t checking) {
    const bool nested = versionMajor >= 7;
    std::string xml = "<vellora_scene>\n <scene";
    if (!status.empty()) xml += " status=\"" + xmlAttribute(status) + "\"";
    if (checking > 0) xml += " checking=\"" + std::to_string(checking) + "\"";
    xml += ">\n";
    // Inside modelsets every set sits one level deeper, hence three spaces rather than two.
    const std::string indent = nested ? "   " : "  ";
    if (nested) xml += "  <modelsets>\n";
    for (const ModelSet& set : sets.sets()) {
        const std::string name = xmlAttribute(set.name);
        xml += indent + "<modelset name=\"" + name + "\" modelset=\"" + (set.active ? "active" : "inactive") +
               "\">\n" + indent + " <group name=\"" + name + "\"/>\n" + indent + "</modelset>\n";
    }
    if (nested) xml += "  </modelsets>\n";
    xml += " </scene>\n</vellora_scene>\n";
    return xml;
}

}  // namespace renderer
