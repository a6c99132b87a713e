// The renderer's model sets and the scene XML it answers with.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/renderer/model_sets.h"

namespace {

using renderer::ModelSets;

std::string golden(const std::string& name) {
    // If the file cannot be opened, this returns an empty string, so the comparison fails instead
    // of the test crashing.
    std::ifstream in(std::string(VELLORA_TEST_DATA_DIR) + "/livelink/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(SceneReply, NestsModelSetsOneLevelDeeperFromVersion7) {
    ModelSets sets;
    sets.add("Model");
    sets.add("Old", false);
    EXPECT_EQ(renderer::sceneXml(9, sets), golden("scene_reply_v9.xml"));
    // Versions 7 and 9 give the same reply, with model sets nested inside a modelsets element.
    // Version 6 has its own golden file.
    EXPECT_EQ(renderer::sceneXml(7, sets), golden("scene_reply_v9.xml"));
    EXPECT_EQ(renderer::sceneXml(6, sets), golden("scene_reply_v6.xml"));
}

TEST(SceneReply, EmptyScene) {
    // From version 7 the modelsets wrapper appears even with no sets. Version 5 has no wrapper at
    // all.
    EXPECT_EQ(renderer::sceneXml(9, ModelSets()),
              "<vellora_scene>\n <scene>\n  <modelsets>\n  </modelsets>\n </scene>\n</vellora_scene>\n");
    EXPECT_EQ(renderer::sceneXml(5, ModelSets()), "<vellora_scene>\n <scene>\n </scene>\n</vellora_scene>\n");
}

TEST(SceneReply, StatusStandsInTheSceneElement) {
    // The status text is attribute-escaped, so its quotes and '<' become entities.
    EXPECT_EQ(renderer::sceneXml(5, ModelSets(), "scene 1 does not read back: byte 3: expected \"x\" <"),
              "<vellora_scene>\n <scene status=\"scene 1 does not read back: byte 3: expected &quot;x&quot; &lt;\">\n"
              " </scene>\n</vellora_scene>\n");
}

TEST(SceneReply, AttributeEscapes) {
    EXPECT_EQ(renderer::xmlAttribute("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    // Control characters become two-digit uppercase hex character references.
    EXPECT_EQ(renderer::xmlAttribute(std::string("\x01\n\x1f", 3)), "&#x01;&#x0A;&#x1F;");
    // Bytes at 0x80 and above pass through unchanged.
    EXPECT_EQ(renderer::xmlAttribute("\xe9t\xe9"), "\xe9t\xe9");
}

TEST(ModelSets, SeenAgainBecomesActiveAndIsNotRepeated) {
    ModelSets sets;
    sets.add("A", false);
    sets.add("B");
    // Adding "A" again makes it active and keeps its first position without adding a second entry.
    sets.add("A");
    ASSERT_EQ(sets.sets().size(), 2u);
    EXPECT_EQ(sets.sets()[0].name, "A");
    EXPECT_TRUE(sets.sets()[0].active);
}

TEST(ModelSets, BoundedInCountAndNameLength) {
    ModelSets sets;
    // Sets beyond kMaxSets are dropped. A name over kMaxNameBytes is cut to that length.
    for (size_t i = 0; i < ModelSets::kMaxSets + 10; ++i) sets.add("set" + std::to_string(i));
    EXPECT_EQ(sets.sets().size(), ModelSets::kMaxSets);
    ModelSets longName;
    longName.add(std::string(ModelSets::kMaxNameBytes * 3, 'x'));
    EXPECT_EQ(longName.sets()[0].name.size(), ModelSets::kMaxNameBytes);
}

}  // namespace
