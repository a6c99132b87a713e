#include "LiveInstanceXml.h"

#include <cctype>
#include <cerrno>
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
        if (child->FirstChildElement() != nullptr) return false;
    }
    return true;
}

bool read_element_number(const TiXmlElement* element, long low, long high, long& value) {
    const TiXmlNode* first = element != nullptr ? element->FirstChild() : nullptr;
    if (first == nullptr) return false;
    const char* text = first->Value();
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text)) &&
        !((*text == '-' || *text == '+') && std::isdigit(static_cast<unsigned char>(text[1])))) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (errno == ERANGE || number < low || number > high) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return false;
    value = number;
    return true;
}

}  // namespace nox
