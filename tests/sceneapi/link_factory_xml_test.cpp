// The searches over the query interface's replies: element by name, the
// model-set search with its depth and its "modelset" rule, the empty-scene
// test and the numbers of a renderer record.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "LiveInstanceXml.h"
#include "LiveReplyParser.h"
#include "link_factory_fakes.h"

namespace {

using link_test::reply_file;

TiXmlDocument parsed(const std::string& text) {
    TiXmlDocument document;
    // The check does not stop the test on refusal, so a refused fixture surfaces as a failure and
    // the empty document is still returned.
    EXPECT_TRUE(nox::parse_live_reply(text.c_str(), document)) << text;
    return document;
}

// ------------------------------------------------------ find_element_by_name

TEST(LinkFactoryXml, ElementByNameIsDepthFirstInDocumentOrder) {
    // The x with id 1 lies two levels down, yet it precedes the shallower x with id 3 in document
    // order. Finding id 1 shows depth-first order.
    const TiXmlDocument doc = parsed(
        "<r><a><x id='1'><x id='2'/></x></a><x id='3'/><b><deep><deeper><x id='4'/></deeper></deep></b></r>");
    const TiXmlElement* found = nox::find_element_by_name(doc.RootElement(), "x");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Attribute("id"), "1");

    const TiXmlElement* b = doc.RootElement()->FirstChildElement("b");
    // Started from <b>, the search never sees the earlier matches. The only x below b is three
    // levels down.
    found = nox::find_element_by_name(b, "x");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Attribute("id"), "4") << "searches only below the element it starts from";
}

TEST(LinkFactoryXml, ElementByNameMatchesTheStartElementItselfAndWholeNamesOnly) {
    // Only a whole, case-sensitive name matches, and the start element itself is tested first. An
    // empty name or a null start finds nothing.
    const TiXmlDocument doc = parsed("<version_major><version><version_majorx/></version></version_major>");
    EXPECT_EQ(nox::find_element_by_name(doc.RootElement(), "version_major"), doc.RootElement());
    EXPECT_EQ(nox::find_element_by_name(doc.RootElement(), "version_ma"), nullptr);
    EXPECT_EQ(nox::find_element_by_name(doc.RootElement(), "Version_major"), nullptr);
    EXPECT_EQ(nox::find_element_by_name(doc.RootElement(), ""), nullptr);
    EXPECT_EQ(nox::find_element_by_name(nullptr, "version_major"), nullptr);
}

TEST(LinkFactoryXml, ElementByNameClimbsBackOutOfExhaustedBranches) {
    // Finding every name, including g after the exhausted branches of a and e, shows that the
    // search climbs back up through each level.
    const TiXmlDocument doc = parsed("<r><a><b><c/></b><d/></a><e><f/></e><g/></r>");
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        const TiXmlElement* found = nox::find_element_by_name(doc.RootElement(), name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->ValueStr(), name);
    }
    const TiXmlElement* a = doc.RootElement()->FirstChildElement("a");
    // From <a>, e is a following sibling, outside the subtree, so it is not found.
    EXPECT_EQ(nox::find_element_by_name(a, "e"), nullptr) << "never leaves the start element";
}

// ------------------------------------------------------ find_active_model_set

struct ModelSetCase {
    const char* fixture;
    const char* name;
    int depth;
    bool found;
};

void PrintTo(const ModelSetCase& c, std::ostream* out) {
    *out << c.fixture << " '" << c.name << "' depth " << c.depth;
}

class ModelSetSearch : public ::testing::TestWithParam<ModelSetCase> {};

TEST_P(ModelSetSearch, FindsTheActiveModelSetWithinTheDepth) {
    const ModelSetCase& c = GetParam();
    // Fixtures are loaded through reply_file. A hit must carry exactly the requested name.
    const TiXmlDocument doc = parsed(reply_file(c.fixture));
    const TiXmlElement* found = nox::find_active_model_set(doc.RootElement(), c.name, c.depth);
    EXPECT_EQ(found != nullptr, c.found);
    if (found != nullptr) {
        EXPECT_STREQ(found->Attribute("name"), c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ModelSetSearch,
    ::testing::Values(
        // version 7 and above search 4 levels, older ones 3
        ModelSetCase{"scene_model_depth4.xml", "Model", 4, true},
        ModelSetCase{"scene_model_depth4.xml", "Model", 3, false},
        ModelSetCase{"scene_model_depth3.xml", "Model", 3, true},
        ModelSetCase{"scene_model_depth3.xml", "Model", 4, true},
        ModelSetCase{"scene_model_depth3.xml", "Model", 2, false},
        ModelSetCase{"scene_model_depth5.xml", "Model", 4, false},
        ModelSetCase{"scene_model_depth5.xml", "Model", 5, true},
        ModelSetCase{"scene_model_depth4.xml", "Model", 0, false},
        ModelSetCase{"scene_model_depth4.xml", "Model", -1, false},
        // "modelset" other than exactly "active" hides the element and all below
        ModelSetCase{"scene_model_inactive.xml", "Model", 4, false},
        ModelSetCase{"scene_model_active_capitalised.xml", "Model", 4, false},
        ModelSetCase{"scene_model_below_inactive.xml", "Model", 4, false},
        // without "modelset" the name alone decides
        ModelSetCase{"scene_model_name_only.xml", "Model", 4, true},
        // the whole name, byte for byte
        ModelSetCase{"scene_model_longer_name.xml", "Model", 4, false},
        ModelSetCase{"scene_model_longer_name.xml", "Model_2", 4, true},
        ModelSetCase{"scene_model_longer_name.xml", "model", 4, true},
        ModelSetCase{"scene_busy.xml", "Model", 4, false},
        ModelSetCase{"scene_busy.xml", "Other", 4, true}));

// The inactive m hides its own active child, but the search still goes on to its next sibling.
TEST(LinkFactoryXml, ModelSetSearchSkipsTheWholeInactiveBranchButNotItsSiblings) {
    const TiXmlDocument doc = parsed(
        "<s><scene><sets>"
        "<m name='A' modelset='inactive'><m name='A' modelset='active'/></m>"
        "<m name='A' modelset='active'><g id='second'/></m>"
        "</sets></scene></s>");
    const TiXmlElement* found = nox::find_active_model_set(doc.RootElement(), "A", 4);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Attribute("modelset"), "active");
    EXPECT_NE(found->FirstChildElement("g"), nullptr) << "the active sibling, not the child of the inactive one";
}

TEST(LinkFactoryXml, ModelSetSearchTakesTheRootIntoAccount) {
    const TiXmlDocument named = parsed("<s name='Model'/>");
    // The root is level 1 and may itself be the model set. A non-active modelset on the root hides
    // everything below it.
    EXPECT_EQ(nox::find_active_model_set(named.RootElement(), "Model", 1), named.RootElement());
    const TiXmlDocument hidden = parsed("<s modelset='off'><m name='Model'/></s>");
    EXPECT_EQ(nox::find_active_model_set(hidden.RootElement(), "Model", 4), nullptr);
    EXPECT_EQ(nox::find_active_model_set(nullptr, "Model", 4), nullptr);
}

TEST(LinkFactoryXml, ModelSetNamesWithNonAsciiBytesCompareByteForByte) {
    const std::string name = "M\xC3\xBCller";  // as the reply states it, in UTF-8
    const TiXmlDocument doc = parsed("<s><scene><sets><m name='" + name + "' modelset='active'/></sets></scene></s>");
    EXPECT_NE(nox::find_active_model_set(doc.RootElement(), name, 4), nullptr);
    // 0xFC is the single-byte form of the same letter. It does not match the UTF-8 bytes in the
    // reply.
    EXPECT_EQ(nox::find_active_model_set(doc.RootElement(), "M\xFCller", 4), nullptr) << "ANSI bytes differ";
}

TEST(LinkFactoryXml, SearchDepthIsThreeBeforeVersionSevenAndFourFromIt) {
    // Every version below 7, down to INT_MIN, gives depth 3. Every version from 7, up to INT_MAX,
    // gives depth 4.
    const std::pair<int, int> rows[] = {{INT_MIN, 3}, {0, 3}, {5, 3}, {6, 3}, {7, 4}, {9, 4}, {10, 4}, {INT_MAX, 4}};
    for (const auto& row : rows) EXPECT_EQ(nox::model_set_search_depth(row.first), row.second) << row.first;
}

// ------------------------------------------------------------- empty scene

struct EmptyCase {
    const char* reply;
    bool empty;
};

void PrintTo(const EmptyCase& c, std::ostream* out) { *out << c.reply; }

class EmptyScene : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyScene, OnlyLeavesBelowTheFirstChildCountAsEmpty) {
    std::string text = GetParam().reply;
    // A reply ending in ".xml" names a fixture file, and the file's text replaces it. Otherwise
    // the string is the reply itself.
    if (text.size() > 4 && text.compare(text.size() - 4, 4, ".xml") == 0) text = reply_file(text);
    const TiXmlDocument doc = parsed(text);
    EXPECT_EQ(nox::scene_is_empty(doc.RootElement()), GetParam().empty) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EmptyScene,
    ::testing::Values(EmptyCase{"scene_empty.xml", true}, EmptyCase{"scene_first_child_leaf.xml", true},
                      EmptyCase{"scene_root_only.xml", false}, EmptyCase{"scene_busy.xml", false},
                      EmptyCase{"scene_model_depth3.xml", false},
                      // only the first child element counts, whatever follows it
                      EmptyCase{"<s><scene><a/><b/></scene><other><x><y/></x></other></s>", true},
                      EmptyCase{"<s><scene><a/><b><c/></b></scene></s>", false},
                      // text and comments are no elements
                      EmptyCase{"<s>text<!-- c --><scene>words<a>more</a></scene></s>", true},
                      EmptyCase{"<s>just text</s>", false}));

TEST(LinkFactoryXml, NoRootIsNoEmptyScene) { EXPECT_FALSE(nox::scene_is_empty(nullptr)); }

// --------------------------------------------------------------- numbers

struct NumberCase {
    const char* element;
    bool read;
    int value;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.element; }

class ElementNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ElementNumber, ReadsTheLeadingDecimalNumberAsStrtolDoes) {
    const TiXmlDocument doc = parsed(GetParam().element);
    // -777 marks "never written", so a failed read can be shown to leave the caller's value alone.
    int value = -777;
    EXPECT_EQ(nox::read_element_number(doc.RootElement(), value), GetParam().read);
    EXPECT_EQ(value, GetParam().read ? GetParam().value : -777) << "left alone when not read";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ElementNumber,
    ::testing::Values(NumberCase{"<n>9</n>", true, 9}, NumberCase{"<n>  10 \n</n>", true, 10},
                      NumberCase{"<n>-4</n>", true, -4}, NumberCase{"<n>+7</n>", true, 7},
                      NumberCase{"<n>007</n>", true, 7}, NumberCase{"<n>2147483647</n>", true, INT_MAX},
                      NumberCase{"<n>-2147483648</n>", true, INT_MIN},
                      NumberCase{"<n><![CDATA[12]]></n>", true, 12},
                      // the number at the start counts, whatever follows it
                      NumberCase{"<n>7002;</n>", true, 7002}, NumberCase{"<n>9a</n>", true, 9},
                      NumberCase{"<n>9.5</n>", true, 9}, NumberCase{"<n>9 9</n>", true, 9},
                      NumberCase{"<n>0x10</n>", true, 0},
                      // text that is no number is 0
                      NumberCase{"<n>nine</n>", true, 0}, NumberCase{"<n>- 9</n>", true, 0},
                      NumberCase{"<n>--9</n>", true, 0},
                      // beyond a 32-bit long: held at its ends, as Windows' strtol does
                      NumberCase{"<n>2147483648</n>", true, INT_MAX}, NumberCase{"<n>-2147483649</n>", true, INT_MIN},
                      NumberCase{"<n>99999999999999999999999</n>", true, INT_MAX},
                      NumberCase{"<n>-99999999999999999999999</n>", true, INT_MIN},
                      // no child node: nothing to read
                      NumberCase{"<n></n>", false, 0}, NumberCase{"<n/>", false, 0},
                      NumberCase{"<n>   </n>", false, 0},
                      // the value of the first child node, whatever its kind
                      NumberCase{"<n><v>9</v></n>", true, 0}, NumberCase{"<n><!--note-->9</n>", true, 0},
                      NumberCase{"<n>9<v/></n>", true, 9}));

TEST(LinkFactoryXml, NoElementIsNoNumber) {
    int value = 5;
    // A null element reads nothing and leaves the value untouched.
    EXPECT_FALSE(nox::read_element_number(nullptr, value));
    EXPECT_EQ(value, 5);
}

}  // namespace
