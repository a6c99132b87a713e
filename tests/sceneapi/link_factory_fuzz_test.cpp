// Seeded random and mutated replies. Two properties:
// - the first pass that guards TinyXML reports exactly the depth and the
//   attribute count of the tree TinyXML builds, for well-formed and broken
//   replies alike (checked against TinyXML itself on replies shallow enough
//   to parse unguarded);
// - the factory lists and chooses without crashing, lists only readable
//   renderers within its range, and never chooses a renderer whose scene
//   reply yields no tree.
// Run under the sanitizer build to catch any bad memory access on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LiveReplyParser.h"
#include "RepeatLinkFactory.h"
#include "link_factory_fakes.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Fewer rounds under the address sanitizer, where each round runs slower.
constexpr int kDefaultRounds = 10000;
#else
constexpr int kDefaultRounds = 20000;
#endif

// VELLORA_FUZZ_ROUNDS and VELLORA_FUZZ_SEED run longer or other sequences.
int environment_number(const char* name, int fallback) {
    // An unset or empty variable gives the fallback. Text that atoi cannot read gives 0, so "abc"
    // for the rounds runs no rounds.
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// Read once during static initialisation, before any test runs.
const int kRounds = environment_number("VELLORA_FUZZ_ROUNDS", kDefaultRounds);
// 0 by default, so the base seeds below are used unchanged. Any other value shifts both tests'
// sequences reproducibly.
const unsigned kSeed = static_cast<unsigned>(environment_number("VELLORA_FUZZ_SEED", 0));

using Random = std::mt19937;

// Both bounds are inclusive, so pick(r, 1, 100) returns any of 100 values.
int pick(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
// With percent 30, the draws 1 to 30 out of 1 to 100 pass, which is a 30% chance.
bool chance(Random& random, int percent) { return pick(random, 1, 100) <= percent; }
// items must not be empty, or the upper bound would become -1.
std::string one_of(Random& random, const std::vector<std::string>& items) {
    return items[static_cast<size_t>(pick(random, 0, static_cast<int>(items.size()) - 1))];
}

// ------------------------------------------------------------ generation

const std::vector<std::string> kNames = {"a", "b", "_x", "r1", "n-m", "n.m", "n:m", "\xC3\xA9t\xC3\xA9", "\x7F", "a"};
// Separators placed around the '=' of attributes and before a tag's closing bracket.
const std::vector<std::string> kSpaces = {"", " ", "\n", "  ", "\t", "\xEF\xBB\xBF", "\r\n"};
// Pieces that TinyXML treats specially inside text and attribute values.
const std::vector<std::string> kTextPieces = {
    "word", " ", "&amp;", "&lt;", "&#65;", "&#x41;", "&", ">", "/", "'", "\"", "=", "-", "--", "]]", "?", "!",
    "&#x</a>x41;", "&#</a></b>#65;", "&#x<a>x4;", "&#xZ;", "&#1a;", "\xC3\xBC", "\xE0", "\xF0\x9F", "#", ";", "x"};
// Markup fragments that are mixed into comments, CDATA and attribute values, but never into plain
// text nodes.
const std::vector<std::string> kMarkupPieces = {"<a>", "</a>", "<b/>", "</", "<", ">", "<!--", "-->", "<![CDATA[",
                                                "]]>", "<?xml", "?>", "'", "\"", "&#x", "x41;"};

// With markup set, each piece has a 30% chance of being a markup fragment. Otherwise every piece
// is a text piece.
std::string random_text(Random& random, int pieces, bool markup) {
    std::string text;
    for (int i = 0; i < pieces; ++i) {
        text += markup && chance(random, 30) ? one_of(random, kMarkupPieces) : one_of(random, kTextPieces);
    }
    return text;
}

std::string quoted_value(Random& random) {
    const char quote = chance(random, 50) ? '"' : '\'';
    std::string value = random_text(random, pick(random, 0, 4), true);
    // Removing the chosen quote character stops the value from closing itself early. The other
    // quote kind may stay in the value.
    value.erase(std::remove(value.begin(), value.end(), quote), value.end());
    return quote + value + quote;
}

// Zero to three attributes, each preceded by a separator. One time in five the value is the
// unquoted v1.
std::string attributes(Random& random) {
    std::string text;
    for (int i = pick(random, 0, 3); i > 0; --i) {
        text += one_of(random, {std::string(" "), std::string("\n"), std::string("\xEF\xBB\xBF ")});
        text += one_of(random, kNames) + one_of(random, kSpaces) + "=" + one_of(random, kSpaces);
        text += chance(random, 80) ? quoted_value(random) : std::string("v1");
    }
    return text;
}

// Varies the case of the target, the version and encoding values, and adds an unknown
// pseudo-attribute holding '>'. It also varies the ending, which may be a bare '>'.
std::string declaration(Random& random) {
    std::string text = chance(random, 80) ? "<?xml" : "<?XmL";
    if (chance(random, 80)) text += " version=" + quoted_value(random);
    if (chance(random, 50)) text += " encoding=" + one_of(random, {std::string("'UTF-8'"), std::string("\"latin1\""),
                                                                   std::string("''"), quoted_value(random)});
    if (chance(random, 30)) text += " other='x>y'";
    return text + one_of(random, {std::string("?>"), std::string(">"), std::string(" ?>")});
}

// Forward declaration, because element and node call each other to build nested content.
std::string node(Random& random, int depth_left);

std::string element(Random& random, int depth_left) {
    const std::string name = one_of(random, kNames);
    std::string text = "<" + name + attributes(random) + one_of(random, kSpaces);
    // depth_left bounds the nesting. At 0 the element is always self-closing, otherwise it is
    // self-closing one time in five, and each level adds zero to four children.
    if (depth_left <= 0 || chance(random, 20)) return text + "/>";
    text += ">";
    for (int i = pick(random, 0, 4); i > 0; --i) text += node(random, depth_left - 1);
    // One end tag in twenty may name a different element, producing a mismatch.
    const std::string end = chance(random, 95) ? name : one_of(random, kNames);
    return text + "</" + end + one_of(random, kSpaces) + ">";
}

std::string node(Random& random, int depth_left) {
    // Ten equal outcomes: comment, CDATA, fixed oddities and declaration, then two slots for text
    // and four for elements, so 40% of nodes are elements.
    switch (pick(random, 0, 9)) {
        case 0: return "<!--" + random_text(random, pick(random, 0, 5), true) + "-->";
        case 1: return "<![CDATA[" + random_text(random, pick(random, 0, 5), true) + "]]>";
        case 2: return one_of(random, {std::string("<!DOCTYPE r [<!ELEMENT r ANY>]>"), std::string("<?pi a<b?>"),
                                       std::string("<! x <a> >"), std::string("< a>")});
        case 3: return declaration(random);
        case 4:
        case 5: return random_text(random, pick(random, 1, 4), false);
        default: return element(random, depth_left);
    }
}

// Text outside the root ends TinyXML's document, so it stays rare there.
std::string top_level_node(Random& random) {
    // Nine times in ten this gives a fixed comment plus a separator, otherwise a full node of
    // depth two.
    return chance(random, 10) ? node(random, 2) : "<!-- top -->" + one_of(random, kSpaces);
}

// Builds optional leading bytes and a declaration, up to two top-level nodes, and a root nested up
// to 12 levels. One time in five a trailing node follows the root.
std::string document(Random& random) {
    std::string text = chance(random, 10) ? "\xEF\xBB\xBF" : "";
    if (chance(random, 40)) text += declaration(random);
    for (int i = pick(random, 0, 2); i > 0; --i) text += top_level_node(random);
    text += element(random, pick(random, 1, 12));
    if (chance(random, 20)) text += top_level_node(random);
    return text;
}

// Inserts, deletes, replaces, duplicates and truncates bytes.
std::string mutated(Random& random, std::string text, int edits) {
    static const std::string alphabet = std::string("<>/\"'=!?-[]&#x; aZ_09\n\t") + "\xEF\xBB\xBF\xC3\xE0\xF0\x80\x7F";
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const size_t at = static_cast<size_t>(pick(random, 0, static_cast<int>(text.size()) - 1));
        const char byte = alphabet[static_cast<size_t>(pick(random, 0, static_cast<int>(alphabet.size()) - 1))];
        switch (pick(random, 0, 4)) {
            case 0: text.insert(at, 1, byte); break;
            case 1: text.erase(at, 1); break;
            case 2: text[at] = byte; break;
            // Repeats up to 30 bytes starting at the position, inserting the copy right before
            // them. substr stops at the end of the text.
            case 3: text.insert(at, text.substr(at, static_cast<size_t>(pick(random, 1, 30)))); break;
            // Truncation keeps only the bytes before the position, so at position 0 the reply
            // becomes empty.
            default: text.resize(at); break;
        }
    }
    return text;
}

// ------------------------------------------------------ shape of the tree

struct TreeShape {
    // The root counts as depth 1, and 0 means there is no element at all.
    int deepest = 0;
    int most_attributes = 0;
};

// What TinyXML builds for the text, parsed without the guard (the generated
// replies stay shallow enough for that).
TreeShape tinyxml_shape(const std::string& text) {
    // Extra zero bytes follow the terminator, so that reads a few bytes past it stay inside the
    // buffer.
    std::string padded = text;
    padded.append(8, '\0');
    TiXmlDocument document;
    document.Parse(padded.c_str());
    TreeShape shape;
    // An explicit stack walks the tree instead of recursion. The document sits at depth 0, so for
    // "<r><a/></r>" r is at 1 and a at 2, and deepest becomes 2.
    std::vector<std::pair<const TiXmlNode*, int>> pending = {{&document, 0}};
    while (!pending.empty()) {
        const auto [parent, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlElement* child = parent->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            shape.deepest = std::max(shape.deepest, depth + 1);
            int attributes = 0;
            // Counts this element's attributes only. most_attributes keeps the largest count found
            // on any single element.
            for (const TiXmlAttribute* a = child->FirstAttribute(); a != nullptr; a = a->Next()) ++attributes;
            shape.most_attributes = std::max(shape.most_attributes, attributes);
            pending.push_back({child, depth + 1});
        }
    }
    return shape;
}

void expect_scan_matches(const std::string& text, const std::string& label) {
    // Both the scanner and TinyXML see the text up to its first zero byte, which is what TinyXML
    // reads through c_str.
    const size_t length = strnlen(text.c_str(), text.size());
    const nox::LiveReplyScan scan = nox::scan_live_reply(text.c_str(), length);
    const TreeShape actual = tinyxml_shape(text.substr(0, length));
    // ASSERT stops at the first mismatch. PrintToString escapes the bytes so the failing reply can
    // be reproduced.
    ASSERT_EQ(scan.deepest, actual.deepest) << label << ": " << testing::PrintToString(text);
    ASSERT_EQ(scan.most_attributes, actual.most_attributes) << label << ": " << testing::PrintToString(text);
}

TEST(LinkFactoryFuzz, TheFirstPassSeesTheTreeTinyXmlBuilds) {
    // kSeed is added to a fixed base, so each VELLORA_FUZZ_SEED value gives its own repeatable
    // sequence.
    Random random(20261214 + kSeed);
    for (int round = 0; round < kRounds; ++round) {
        const std::string text = document(random);
        expect_scan_matches(text, "round " + std::to_string(round));
        // The text gets 1 to 6 edits and is checked as a separate reply, so broken input is
        // compared as well.
        expect_scan_matches(mutated(random, text, pick(random, 1, 6)), "mutated round " + std::to_string(round));
        // A failed ASSERT only returns from the helper, so this check is what ends the loop after
        // the first mismatch.
        if (HasFatalFailure()) return;
    }
}

TEST(LinkFactoryFuzz, TheFirstPassFollowsKnownTinyXmlQuirks) {
    const std::vector<std::string> quirks = {
        "<r><a>&#x</a>x41;<a>&#x</a>x41;</a></a></r>",       // a reference jumping over end tags
        "<r><a>&#</a>#65;<a></a></a></r>",                   // the decimal form of it
        "<r a='&#x'/>x41;'><b><c/></b></r>",                  // in an attribute value
        "<?xml version='><a b=\"'?><r><r><r/></r></r>",      // '>' in a declaration's value
        "<?xml other='x><a><a>'?><r/>",                       // '>' ending an unknown pseudo-attribute
        "<r><!-- <a><a> --><a/></r>", "<r><![CDATA[</r>]]><a/></r>", "<r><!x <a> ><a/></r>",
        "<r><? <a> ?><a/></r>", "\xEF\xBB\xBF<r><a/></r>", "<r>\xEF\xBB\xBF<a/></r>",
        "</x><r><a/></r>",                                    // an end tag before the root
        "<r><a/>text</r>trailing<b><b/></b>",                  // text after the root stops TinyXML
        "<r><a x='1' x='2'><b/></a></r>",                      // a duplicate attribute stops TinyXML
        "<r><a\xEF\xBB\xBF b='1'><b/></a></r>", "<r><a \xEF\xBB\xBF=\"1\"><b><c/></b></a></r>",
        // UTF-8 lead bytes take the bytes after them only where TinyXML reads UTF-8
        "<?xml version='1.0'?><r><a>\xE0</a><b/></r>", "<?xml encoding='latin1'?><r><a>\xE0</a><b/></r>",
        "\xEF\xBB\xBF<r><a x='\xC3'/><b/></r>", "<r><a>\xF0</a><b/></r>",
        "<r><a", "<r><a><b><c>", "<r x='1' y='2", "<r><a x=1 y=2/></r>",
    };
    for (size_t i = 0; i < quirks.size(); ++i) expect_scan_matches(quirks[i], "quirk " + std::to_string(i));
    // These checks pin TinyXML's own reading, so a change in TinyXML shows up here and not only as
    // a scanner mismatch.
    EXPECT_EQ(tinyxml_shape(quirks[0]).deepest, 3) << "TinyXML nests the second element in the first";
    EXPECT_EQ(tinyxml_shape(quirks[3]).deepest, 3) << "TinyXML reads on after the declaration";
}

// ------------------------------------------------------------- the factory

struct GeneratedRenderer {
    std::string xml;
    bool readable;  // all three numbers present and whole
    // The values the factory should report for this renderer when it is readable.
    nox::RunningInstance record;
};

GeneratedRenderer generated_renderer(Random& random, int64_t pid) {
    GeneratedRenderer r;
    // Versions 4 to 22 reach beyond every range the test sets, and ports run from -1 to 65535.
    r.record = link_test::record(pick(random, 4, 22), pid, pick(random, -1, 65535));
    r.readable = true;
    // Text that does not start with a number reads as 0.
    auto number = [&](const char* name, auto& field) {
        const std::string value = std::to_string(field);
        std::string text = "<" + std::string(name) + ">";
        switch (pick(random, 0, 12)) {
            case 0: r.readable = false; return std::string();  // missing
            case 1: field = 0; return text + "x" + value + "</" + name + ">";
            case 2: r.readable = false; return "<" + std::string(name) + "/>";
            case 3: return "<wrap>" + text + " " + value + "\n</" + name + "></wrap>";
            case 4: return text + value + ";</" + name + ">";
            default: return text + value + "</" + name + ">";
        }
    };
    std::vector<std::string> parts = {number("version_major", r.record.version_major),
                                      number("process_id", r.record.process_id),
                                      number("livelink_port", r.record.livelink_port)};
    // Shuffled after generation, so the three fields may appear in any order.
    std::shuffle(parts.begin(), parts.end(), random);
    r.xml = "<instance>";
    // One time in five a comment follows a field.
    for (const std::string& part : parts) r.xml += part + (chance(random, 20) ? "<!-- note -->" : "");
    r.xml += "</instance>";
    return r;
}

std::string generated_scene(Random& random) {
    // Names that match Model or differ from it by case or suffix, each with state active, off or
    // none.
    static const std::vector<std::string> sets = {"Model", "Other", "model", "Model_2"};
    std::string sets_xml;
    for (int i = pick(random, 0, 3); i > 0; --i) {
        const std::string name = one_of(random, sets);
        const std::string state = one_of(random, {std::string(" modelset='active'"), std::string(" modelset='off'"),
                                                  std::string("")});
        sets_xml += "<modelset name='" + name + "'" + state + "><group name='" + name + "'/></modelset>";
    }
    // Places the sets directly under scene, under modelsets, or one level deeper, or leaves
    // modelsets empty.
    switch (pick(random, 0, 3)) {
        case 0: return "<s><scene>" + sets_xml + "</scene></s>";
        case 1: return "<s><scene><modelsets>" + sets_xml + "</modelsets></scene></s>";
        case 2: return "<s><scene><modelsets/></scene></s>";
        default: return "<s><scene><modelsets><deeper>" + sets_xml + "</deeper></modelsets></scene></s>";
    }
}

TEST(LinkFactoryFuzz, ListsAndChoosesSafelyWhateverTheRepliesHold) {
    Random random(4711 + kSeed);
    // A quarter of the rounds, since each round lists and chooses besides parsing.
    const int rounds = kRounds / 4;
    for (int round = 0; round < rounds; ++round) {
        std::vector<GeneratedRenderer> renderers;
        std::string list = "<instances>";
        for (int i = pick(random, 0, 5); i > 0; --i) {
            // pids count up from 100, so the renderers within a round have distinct pids.
            renderers.push_back(generated_renderer(random, 100 + static_cast<int64_t>(renderers.size())));
            list += renderers.back().xml;
        }
        list += "</instances>";
        // Only an unmutated list has a known expected listing. A mutated list is still listed and
        // chosen from.
        const bool list_mutated = chance(random, 50);
        if (list_mutated) list = mutated(random, list, pick(random, 1, 8));

        link_test::ScriptedQuery query;
        query.list_replies = {list};
        for (const GeneratedRenderer& r : renderers) {
            link_test::ScriptedRenderer scripted;
            scripted.record = r.record;
            // One renderer in ten refuses selection, and one in ten has no scene reply.
            scripted.selectable = chance(random, 90);
            if (chance(random, 90)) {
                std::string scene = generated_scene(random);
                if (chance(random, 40)) scene = mutated(random, scene, pick(random, 1, 8));
                scripted.scene = scene;
            }
            query.renderers[r.record.process_id] = scripted;
        }

        nox::RepeatLinkFactory factory;
        const int min_major = pick(random, 5, 9);
        // The two ranges meet at 9, so min_major never exceeds max_major.
        const int max_major = pick(random, 9, 21);
        factory.set_version_range(min_major, max_major);
        factory.set_model_set_name(chance(random, 80) ? "Model" : "");
        factory.set_accept_any_instance(chance(random, 50));
        const std::vector<nox::RunningInstance> listed = factory.list_instances(&query);

        if (!list_mutated) {
            std::vector<std::tuple<int, int64_t, int>> expected;
            for (const GeneratedRenderer& r : renderers) {
                const int v = r.record.version_major;
                // A readable record within the inclusive range is expected in the listing, in list
                // order.
                if (r.readable && v >= min_major && v <= max_major) {
                    expected.push_back(link_test::fields(r.record));
                }
            }
            std::vector<std::tuple<int, int64_t, int>> got;
            for (const nox::RunningInstance& r : listed) got.push_back(link_test::fields(r));
            ASSERT_EQ(got, expected) << "round " << round << ": " << list;
        }

        const nox::RunningInstance chosen = factory.choose_instance(&query, listed);
        int selected = 0;
        int released = 0;
        for (const std::string& call : query.calls) {
            if (call.rfind("select ", 0) == 0) {
                const int64_t pid = std::stoll(call.substr(7));
                const bool is_listed = std::any_of(listed.begin(), listed.end(),
                                                   [&](const nox::RunningInstance& r) { return r.process_id == pid; });
                ASSERT_TRUE(is_listed) << "round " << round << " selected an unlisted renderer";
                // Counts only the selections ScriptedQuery granted, which need a scripted,
                // selectable renderer.
                if (query.renderers.count(pid) > 0 && query.renderers[pid].selectable) ++selected;
            }
            if (call == "release") ++released;
        }
        // Each granted selection must be released exactly once.
        EXPECT_EQ(released, selected) << "round " << round;
        // A version of 0 means nothing was chosen, and then no model set may be reported as found.
        if (chosen.version_major == 0) {
            EXPECT_FALSE(factory.model_set_found());
            continue;
        }
        const auto match = std::find_if(listed.begin(), listed.end(), [&](const nox::RunningInstance& r) {
            return link_test::fields(r) == link_test::fields(chosen);
        });
        ASSERT_NE(match, listed.end()) << "round " << round << " chose a renderer that was not listed";
        const link_test::ScriptedRenderer& script = query.renderers[chosen.process_id];
        // A chosen renderer must have been selectable and must have a scene reply.
        ASSERT_TRUE(script.selectable && script.scene.has_value());
        TiXmlDocument scene;
        // The chosen renderer's scene reply must parse into a tree.
        EXPECT_TRUE(nox::parse_live_reply(script.scene->c_str(), scene))
            << "round " << round << " chose by a scene without a tree: " << *script.scene;
    }
}

}  // namespace
