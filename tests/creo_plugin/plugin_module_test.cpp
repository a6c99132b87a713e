// The module Creo loads: it exports exactly its two entry points, and once
// loaded through LoadLibraryW it starts in the session of the program that
// loaded it.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <elf.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;

#ifdef _WIN32
// A little-endian number at an offset of the image, 0 past its end.
std::uint32_t readNumber(const std::string& image, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    // Reads out of range give 0 rather than failing, so later offsets built from a bad header only
    // lead to empty results; the test on size is written so that at + size cannot overflow.
    if (at > image.size() || image.size() - at < size) return 0;
    // Walks from the highest byte down so the first byte lands lowest: bytes 0b 02 read with size
    // 2 give 0x020b.
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(image[at + i]);
    return value;
}

// The names in a DLL's export table: what GetProcAddress can find by name.
std::vector<std::string> exportedNames(const std::string& image) {
    std::vector<std::string> names;
    // In the PE format the DOS header keeps the offset of the "PE\0\0" signature at 0x3c; any
    // image without both magics yields no names.
    const std::size_t pe = readNumber(image, 0x3c, 4);
    if (image.compare(0, 2, "MZ") != 0 || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return names;
    const std::size_t sectionCount = readNumber(image, pe + 6, 2);
    const std::size_t optional = pe + 24;
    // The optional header starts after the 4-byte signature and the 20-byte file header, and the
    // section table follows it at the size the file header records.
    const std::size_t sections = optional + readNumber(image, pe + 20, 2);
    if (readNumber(image, optional, 2) != 0x20b) return names;  // PE32+
    // Maps an RVA to a file offset through the section whose range holds it; each section header
    // is 40 bytes, with its virtual address at 12, raw size at 16 and raw file offset at 20.
    auto fileOffset = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t i = 0; i < sectionCount; ++i) {
            const std::size_t at = sections + i * 40;
            const std::uint32_t start = readNumber(image, at + 12, 4);
            const std::uint32_t size = readNumber(image, at + 16, 4);
            if (rva >= start && rva - start < size) return readNumber(image, at + 20, 4) + (rva - start);
        }
        // An RVA in no section maps past the end, where readNumber gives 0, so a missing export
        // table gives a count of 0 and no names.
        return image.size();
    };
    const std::size_t exports = fileOffset(readNumber(image, optional + 112, 4));
    // In the export directory, the number of names is at 24 and the RVA of the name-pointer table
    // is at 32.
    const std::size_t count = readNumber(image, exports + 24, 4);
    const std::size_t nameTable = fileOffset(readNumber(image, exports + 32, 4));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t name = fileOffset(readNumber(image, nameTable + 4 * i, 4));
        // A name pointer that maps outside the image ends the list instead of reading past it.
        if (name >= image.size()) break;
        names.emplace_back(image.c_str() + name);
    }
    // Sorted so the comparison ignores the order of the table.
    std::sort(names.begin(), names.end());
    return names;
}
#else
// The names of the functions and data a shared object defines in its
// dynamic symbol table: what a loader can find in it.
std::vector<std::string> exportedNames(const std::string& image) {
    std::vector<std::string> names;
    // An image too short for a header, or without the ELF magic, gives no names.
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    auto section = [&](std::size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        // The dynamic symbol table's sh_link is the index of the string table its st_name offsets
        // point into.
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + symbols.sh_offset + at, sizeof symbol);
            const int type = ELF64_ST_TYPE(symbol.st_info);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Only symbols the object defines and makes visible outside itself count: undefined
            // imports and local symbols are skipped.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            // Sections, files and untyped symbols are left out, so only code and data a loader can
            // bind to remain.
            if (type != STT_FUNC && type != STT_OBJECT && type != STT_GNU_IFUNC && type != STT_TLS) continue;
            names.emplace_back(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
#endif

class PluginModule : public testing_support::PluginTest {};

TEST_F(PluginModule, ExportsExactlyTheTwoEntryPoints) {
    // The module path comes from the build; an empty read means the file is missing and the export
    // check would be pointless.
    const std::string image = testing_support::readBytes(VELLORA_PLUGIN_MODULE);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(exportedNames(image), (std::vector<std::string>{"user_initialize", "user_terminate"}));
}

TEST_F(PluginModule, StartsAndStopsInTheSessionOfTheProgramThatLoadedIt) {
    // The path is held as UTF-8 and widened for LoadLibraryW.
    HMODULE module = LoadLibraryW(standin::fromUtf8(VELLORA_PLUGIN_MODULE).c_str());
    ASSERT_NE(module, nullptr);
    using Initialize = int (*)(void*, void*, void*, void*, void*);
    using Terminate = void (*)();
    // The result of GetProcAddress is cast through a plain function pointer type before taking the
    // entry's signature.
    auto initialize =
        reinterpret_cast<Initialize>(reinterpret_cast<void (*)()>(GetProcAddress(module, "user_initialize")));
    auto terminate = reinterpret_cast<Terminate>(GetProcAddress(module, "user_terminate"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(terminate, nullptr);

    // All five arguments are null; the entry must still start and return 0.
    EXPECT_EQ(initialize(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // Starting registers six commands in the session of the loading program.
    EXPECT_EQ(session().commands().size(), 6u);
    // Running a registered command by name must reach the plug-in and store manual selection in
    // the settings file.
    EXPECT_EQ(session().invokeCommand("VL9_Manual_Selection"), 0);
    EXPECT_NE(settingsFile().find("<selectionMode>manual</selectionMode>"), std::string::npos);
    terminate();
    EXPECT_TRUE(FreeLibrary(module));
    // After terminate and FreeLibrary the session must have recorded no misuse during the whole
    // start and stop.
    EXPECT_TRUE(session().misuses().empty());
}

}  // namespace
