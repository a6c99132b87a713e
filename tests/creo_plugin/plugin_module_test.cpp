// The module Creo loads: it exports exactly its two entry points, and once
// loaded through LoadLibraryW it starts in the session of the program that
// loaded it.

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;

// The names of the functions and data a shared object defines in its
// dynamic symbol table: what a loader can find in it.
std::vector<std::string> exportedNames(const std::string& image) {
    std::vector<std::string> names;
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
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + symbols.sh_offset + at, sizeof symbol);
            const int type = ELF64_ST_TYPE(symbol.st_info);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            if (type != STT_FUNC && type != STT_OBJECT && type != STT_GNU_IFUNC && type != STT_TLS) continue;
            names.emplace_back(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PluginModule : public testing_support::PluginTest {};

TEST_F(PluginModule, ExportsExactlyTheTwoEntryPoints) {
    const std::string image = testing_support::readBytes(VELLORA_PLUGIN_MODULE);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(exportedNames(image), (std::vector<std::string>{"user_initialize", "user_terminate"}));
}

TEST_F(PluginModule, StartsAndStopsInTheSessionOfTheProgramThatLoadedIt) {
    HMODULE module = LoadLibraryW(standin::fromUtf8(VELLORA_PLUGIN_MODULE).c_str());
    ASSERT_NE(module, nullptr);
    using Initialize = int (*)(void*, void*, void*, void*, void*);
    using Terminate = void (*)();
    auto initialize = reinterpret_cast<Initialize>(GetProcAddress(module, "user_initialize"));
    auto terminate = reinterpret_cast<Terminate>(GetProcAddress(module, "user_terminate"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(terminate, nullptr);

    EXPECT_EQ(initialize(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(session().commands().size(), 6u);
    EXPECT_EQ(session().invokeCommand("VL9_Manual_Selection"), 0);
    EXPECT_NE(settingsFile().find("<selectionMode>manual</selectionMode>"), std::string::npos);
    terminate();
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(session().misuses().empty());
}

}  // namespace
