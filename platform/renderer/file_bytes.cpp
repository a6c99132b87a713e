#include "platform/renderer/file_bytes.h"

namespace renderer {

bool readAll(std::FILE* file, std::string& bytes) {
    // One buffer of the size left, then whatever more there is.
    const long at = std::ftell(file);
    if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (std::fseek(file, at, SEEK_SET) == 0 && end > at) bytes.reserve(bytes.size() + static_cast<size_t>(end - at));
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    return std::ferror(file) == 0;
}

}  // namespace renderer
