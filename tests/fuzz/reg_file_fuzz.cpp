// The registry stand-in's .reg reader: the input is a .reg file.
//
// Property: text the reader accepts formats to text it accepts again, and
// that text formats to itself (the format is stable).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/windows/win_registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace reg = standin::regtext;
    reg::Hives first;
    std::string error;
    if (!reg::parse(std::string(reinterpret_cast<const char*>(data), size), first, error)) return 0;
    const std::string formatted = reg::format(first);

    reg::Hives second;
    fuzz::require(reg::parse(formatted, second, error), "formatted text parses");
    fuzz::require(reg::format(second) == formatted, "formatted text formats to itself");
    return 0;
}
