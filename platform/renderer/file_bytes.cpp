#include "platform/renderer/file_bytes.h"

#include <new>
#include <stdexcept>

namespace renderer {

bool readAll(std::FILE* file, std::string& bytes) {
    // One buffer of the size left, then whatever more there is. The size is
    // only a hint: a folder or a device may report one no buffer can hold,
    // and the reading then says what the file really holds.
    const long at = std::ftell(file);
    if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (std::fseek(file, at, SEEK_SET) == 0 && end > at) {
            try {
                bytes.reserve(bytes.size() + static_cast<size_t>(end - at));
            } catch (const std::length_error&) {
            } catch (const std::bad_alloc&) {
            }
        }
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    return std::ferror(file) == 0;
}

}  // namespace renderer
