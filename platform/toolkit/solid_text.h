#pragma once
// How the solid, facet and tessellation calls name their arguments in the
// call log; empty while the log is quiet.

#include <string>

#include "platform/toolkit/pro_model.h"

struct pro_surface;
struct pro_quilt;

namespace standin {
namespace toolkit {

std::string surfaceText(const void* surface);  // "surface 101 of BRACKET", or what is wrong
std::string quiltText(const void* quilt);
std::string itemText(const ProModelitem* item);  // "item 5 101 of BRACKET"

}  // namespace toolkit
}  // namespace standin
