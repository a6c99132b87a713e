#pragma once
// A handle's address as text, for the call log of calls whose handles the
// session cannot name.

#include <cstdio>
#include <string>

namespace standin {
namespace toolkit {

inline std::string pointerText(const void* pointer) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

}  // namespace toolkit
}  // namespace standin
