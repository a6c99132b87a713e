#pragma once
// Searches over the parsed replies of the renderer's query interface.

#include <string>

#include <tinyxml.h>

namespace nox {

// The element itself when it bears the name, else the first such element
// below it in document order; null when there is none.
const TiXmlElement* find_element_by_name(const TiXmlElement* element, std::string name);

// The first element within `depth` levels (the element itself is level 1)
// whose "name" attribute equals `name`, skipping every element whose
// "modelset" attribute is present and not "active", with all below it.
const TiXmlElement* find_active_model_set(const TiXmlElement* element, std::string name, int depth);

// Renderers before version 7 nest their model sets one level less deep.
int model_set_search_depth(int version_major);

// A scene whose first group holds nothing but leaves. A root without any
// child element is not empty: it does not show a scene at all.
bool scene_is_empty(const TiXmlElement* root);

// The decimal number at the start of the value of the element's first child
// node, read as strtol reads it (0 when there is none), held to the range of
// a 32-bit long as Windows' strtol holds it. False, with `value` left alone,
// when there is no element or it has no child node.
bool read_element_number(const TiXmlElement* element, int& value);

}  // namespace nox
