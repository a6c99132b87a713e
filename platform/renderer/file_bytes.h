#pragma once
// The whole of a file the caller opened for reading in binary mode.

#include <cstdio>
#include <string>

namespace renderer {

// Appends what is left of `file` to `bytes`; false when the reading failed.
bool readAll(std::FILE* file, std::string& bytes);

}  // namespace renderer
