/*
 * Searches parsed query replies: a depth-first walk by tag name, a depth-limited search for a
 * named model set that skips inactive branches, a test for an empty scene, and a clamped reading
 * of an element's number. Each returns null or false for a null element.
 */
#include "LiveInstanceXml.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace nox {

const TiXmlElement* find_element_by_name(const TiXmlElement* element, std::string name) {
    // Walks the tree without recursion: a reply decides how deep it goes.
    const TiXmlElement* node = element;
    while (node != nullptr) {
        if (node->ValueStr() == name) return node;
        if (const TiXmlElement* child = node->FirstChildElement()) {
            node = child;
            continue;
        }
        // Climbs until an ancestor has a next sibling, stopping at the starting element so the
        // walk never leaves its subtree.
        while (node != element && node->NextSiblingElement() == nullptr) {
            node = node->Parent()->ToElement();
        }
        node = node == element ? nullptr : node->NextSiblingElement();
    }
    return nullptr;
}

const TiXmlElement* find_active_model_set(const TiXmlElement* element, std::string name, int depth) {
    if (element == nullptr || depth <= 0) return nullptr;
    const std::string* model_set = element->Attribute(std::string("modelset"));
    // An element without the attribute is still searched; any other value hides it and everything
    // below it.
    if (model_set != nullptr && *model_set != "active") return nullptr;
    const std::string* element_name = element->Attribute(std::string("name"));
    if (element_name != nullptr && *element_name == name) return element;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (const TiXmlElement* found = find_active_model_set(child, name, depth - 1)) return found;
    }
    return nullptr;
}

int model_set_search_depth(int version_major) { return version_major < 7 ? 3 : 4; }

bool scene_is_empty(const TiXmlElement* root) {
    const TiXmlElement* first = root != nullptr ? root->FirstChildElement() : nullptr;
    if (first == nullptr) return false;
    for (const TiXmlElement* child = first->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // One grandchild of the root is enough to count the scene as holding something; a first
        // group with no children counts as empty.
        if (child->FirstChildElement() != nullptr) return false;
    }
    return true;
}

bool read_element_number(const TiXmlElement* element, int& value) {
    const TiXmlNode* first = element != nullptr ? element->FirstChild() : nullptr;
    if (first == nullptr) return false;
    const long number = std::strtol(first->Value(), nullptr, 10);
    // Where long is 64 bits, 3000000000 is held to 2147483647 and -3000000000 to -2147483648.
    value = static_cast<int>(std::min<long>(std::max<long>(number, INT_MIN), INT_MAX));
    return true;
}

}  // namespace nox
