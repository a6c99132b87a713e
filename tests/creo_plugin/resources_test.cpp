/*
 * Checks the resource files the plug-in ships with. The message file must hold exactly the keys in
 * kMessageKeys, each a non-empty text of at most 80 characters with no % argument, and every key
 * must come back through ProMessageToBuffer as the same text the session finds. The two mechanism
 * help texts must fit one 127-character buffer together. Each icon in kIcons is walked chunk by
 * chunk: every chunk's CRC is recomputed, the image must be 16 by 16, and the chunks must start
 * with IHDR, end with IEND and fill the file exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/toolkit/message_file.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using testing_support::readBytes;
using testing_support::resourcePath;

// Every key the plug-in looks up: commands, settings dialog, animation and
// export-finished dialogs.
const std::vector<std::string> kMessageKeys = {
    "velloraPluginSettingsManual", "velloraPluginSettingsManualHelp", "velloraPluginSettingsAutomatic",
    "velloraPluginSettingsAutomaticHelp", "velloraPluginSettings", "velloraPluginSettingsHelp",
    "velloraPluginRender", "velloraPluginRenderHelp", "velloraPluginExport", "velloraPluginExportHelp",
    "velloraPluginUpdate", "velloraPluginUpdateHelp", "velloraPluginSettingsLabelTess",
    "velloraPluginSettingsTessHelp", "velloraPluginSettingsLabelMaterials",
    "velloraPluginSettingsSeparateMaterialsLabel", "velloraPluginSettingsSeparateMaterialsHelp",
    "velloraPluginSettingsUseAssemblyAssignmentsLabel", "velloraPluginSettingsNURBSLabel",
    "velloraPluginSettingsNURBSHelp", "velloraPluginSettingsAxisLabel", "velloraPluginSettingsAxisHelp",
    "velloraPluginSettingsSelectionLabel", "velloraPluginSettingsSelectionHelp",
    "velloraPluginPromptForMechanismLabel", "velloraPluginPromptForMechanismCheck",
    "velloraPluginPromptForMechanismHelp", "velloraPluginPromptForMechanismHelp2",
    "velloraPluginSettingsUpdateHelp", "velloraPluginSettingsExportHelp", "velloraPluginOK",
    "velloraPluginSettingsOkHelp", "velloraPluginCancel", "velloraPluginSettingsCancelHelp",
    "velloraPluginAnimationLabel", "velloraPluginBrowse", "velloraPluginOk", "velloraPluginAnimationExportHelp",
    "velloraPluginExportFinishedLabel", "velloraPluginExportNotWrittenLabel", "velloraPluginExportIncompleteLabel",
    "velloraPluginExportKeptBesideLabel", "velloraPluginExportKeptSceneLabel", "velloraPluginExportKeptEarlierLabel",
};

// The eight icon files the PNG check walks.
const std::vector<std::string> kIcons = {
    "vl_settings.png", "vl_render.png", "vl_export.png", "vl_update.png",
    "vl_update_checked.png", "vl_update_unchecked.png", "checked.png", "unchecked.png",
};

TEST(MessageFile, HoldsExactlyTheKeysThePluginUses) {
    standin::toolkit::MessageFile file;
    ASSERT_TRUE(standin::toolkit::readMessageFile(resourcePath("vellora_plugin_msg.txt").string(), file));
    // gtest builds the message only when the check fails, so front() is reached only when problems
    // is not empty.
    EXPECT_TRUE(file.problems.empty()) << file.problems.front();
    std::set<std::string> keys;
    for (const auto& entry : file.entries) {
        keys.insert(entry.key);
        EXPECT_FALSE(entry.text.empty()) << entry.key;
        EXPECT_LE(entry.text.size(), 80u) << entry.key;
        // The plug-in passes no arguments when it looks texts up, so a % in a text would have
        // nothing to fill it.
        EXPECT_EQ(entry.text.find(L'%'), std::wstring::npos) << entry.key << " takes no arguments";
    }
    // Compared as sets, so a key the code uses that the file lacks fails, and so does a key the
    // file has that the code never uses.
    EXPECT_EQ(keys, std::set<std::string>(kMessageKeys.begin(), kMessageKeys.end()));
}

TEST(MessageFile, EveryTextReachesALineBufferWhole) {
    auto& session = standin::toolkit::session();
    session.reset();
    // The session looks message files up in the resource folder, so the file is found by its bare
    // name.
    session.setTextFolder(resourcePath("").string());
    std::wstring mechanismHelp;
    for (const std::string& key : kMessageKeys) {
        ProLine line = L"";
        ASSERT_EQ(ProMessageToBuffer(line, L"vellora_plugin_msg.txt", key.c_str()), PRO_TK_NO_ERROR) << key;
        EXPECT_EQ(std::wstring(line), *session.findMessage(L"vellora_plugin_msg.txt", key)) << key;
        // rfind with position 0 is a prefix test, so both the Help and Help2 texts are added to
        // the joined string.
        if (key.rfind("velloraPluginPromptForMechanismHelp", 0) == 0) mechanismHelp += line;
    }
    // Joined, the two texts must still fit the 127 characters of a single buffer.
    EXPECT_LE(mechanismHelp.size(), 127u) << "the two mechanism help texts share one buffer";
    // Resetting again keeps the text folder from reaching later tests.
    session.reset();
}

// PNG stores chunk lengths and sizes most significant byte first: 00 00 00 0D reads as 13.
std::uint32_t readBigEndian(const std::string& bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// The CRC-32 PNG uses, with the reflected polynomial 0xEDB88320, a start of all ones and a final
// inversion.
std::uint32_t crc32(const std::string& bytes, std::size_t at, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = at; i < at + length; ++i) {
        crc ^= std::uint8_t(bytes[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only after a 1 bit is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(CommandIcons, AreSmallWellFormedPngFiles) {
    for (const std::string& name : kIcons) {
        const std::string png = readBytes(resourcePath(name));
        ASSERT_GT(png.size(), 8u) << name;
        ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << name;
        std::vector<std::string> chunks;
        std::size_t at = 8;
        // Each chunk is 4 length bytes, 4 type bytes, its data and a 4-byte CRC, so 12 + length in
        // all; at least 12 bytes must remain to read one.
        while (at + 12 <= png.size()) {
            const std::uint32_t length = readBigEndian(png, at);
            ASSERT_LE(at + 12 + length, png.size()) << name;
            const std::string kind = png.substr(at + 4, 4);
            // The CRC covers the type and the data, that is 4 + length bytes starting at at + 4.
            EXPECT_EQ(readBigEndian(png, at + 8 + length), crc32(png, at + 4, 4 + length)) << name << " " << kind;
            if (kind == "IHDR") {
                // IHDR data starts with the width and then the height; both must be 16.
                EXPECT_EQ(readBigEndian(png, at + 8), 16u) << name;
                EXPECT_EQ(readBigEndian(png, at + 12), 16u) << name;
            }
            chunks.push_back(kind);
            at += 12 + length;
        }
        // The walk must land exactly on the end, so any trailing bytes fail.
        EXPECT_EQ(at, png.size()) << name;
        // At least IHDR, one chunk between and IEND.
        ASSERT_GE(chunks.size(), 3u) << name;
        EXPECT_EQ(chunks.front(), "IHDR") << name;
        EXPECT_EQ(chunks.back(), "IEND") << name;
    }
}

}  // namespace
