// Malformed and pathological replies of the query interface: they never
// crash the factory. What TinyXML reads of a broken reply is used as it
// reads it; replies nesting deeper than TinyXML's recursion can bear or
// holding more attributes on one element than its duplicate checks can take
// in reasonable time are refused before parsing.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "LiveReplyParser.h"
#include "RepeatLinkFactory.h"
#include "link_factory_fakes.h"

namespace {

using link_test::fields;
using link_test::record;
using link_test::ScriptedQuery;
using link_test::ScriptedRenderer;

const std::string kGoodRenderer =
    "<r><version_major>9</version_major><process_id>7</process_id><livelink_port>70</livelink_port></r>";

// Builds `levels` copies of `open`, then `inner`, then `levels` copies of `close`. For example,
// nested(2) is "<a><a></a></a>", two levels deep. An empty `close` leaves every opening tag
// unclosed. The depth reached is `levels`, plus one if `inner` is an element.
std::string nested(int levels, const std::string& open = "<a>", const std::string& close = "</a>",
                   const std::string& inner = "") {
    std::string text;
    // Reserves the final length up front, so the strings of hundreds of thousands or a million
    // levels used below are built without repeated reallocation.
    text.reserve(static_cast<size_t>(levels) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

// Reports only whether the guarded parse accepted the text; the tree it built is dropped with the
// local document.
bool parses(const std::string& text) {
    TiXmlDocument document;
    return nox::parse_live_reply(text.c_str(), document);
}

// Counts levels along the chain of first child elements only. For "<a><a/></a>" from the root it
// gives 2, and for a null element 0. For the strings nested() builds, that chain is the whole
// nesting.
int depth_of(const TiXmlElement* element) {
    int deepest = 0;
    for (int depth = 1; element != nullptr; ++depth) {
        deepest = depth;
        element = element->FirstChildElement();
    }
    return deepest;
}

// ------------------------------------------------------------ instance list

struct ListCase {
    const char* title;
    std::string reply;
    // How many instances the factory is expected to list from `reply`.
    size_t listed;
};

// Lets gtest name each case by its title instead of printing the reply, which may be long or hold
// raw markup.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.title; }

class MalformedList : public ::testing::TestWithParam<ListCase> {};

// One list reply per factory, so the count depends on that reply alone.
TEST_P(MalformedList, ListsOnlyWhatIsReadable) {
    ScriptedQuery query;
    query.list_replies = {GetParam().reply};
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(factory.list_instances(&query).size(), GetParam().listed);
}

// The counts show that renderers are searched for below the root, never as the root. A renderer
// counts only when all three numbers are readable. Whatever tree TinyXML has built before a fault
// is searched as it stands.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedList,
    ::testing::Values(ListCase{"empty text", "", 0}, ListCase{"white space only", " \n\t ", 0},
                      ListCase{"text without markup", "renderers: 9 7 70", 0},
                      ListCase{"a declaration and no root", "<?xml version='1.0'?>", 0},
                      ListCase{"a comment and no root", "<!-- " + kGoodRenderer + " -->", 0},
                      ListCase{"a root without renderers", "<instances/>", 0},
                      ListCase{"a renderer as the root itself", kGoodRenderer, 0},
                      // TinyXML keeps what it read before the fault
                      ListCase{"a truncated reply keeps its whole renderers",
                               "<i>" + kGoodRenderer + "<r><version_ma", 1},
                      ListCase{"an unclosed root", "<i>" + kGoodRenderer, 1},
                      ListCase{"mismatched end tags", "<i>" + kGoodRenderer + "</j>", 1},
                      ListCase{"a renderer cut inside its port is read as far as it goes",
                               "<i><r><version_major>9</version_major><process_id>7</process_id>"
                               "<livelink_port>70", 1},
                      ListCase{"a renderer cut before its port is passed over",
                               "<i><r><version_major>9</version_major><process_id>7</process_id>", 0},
                      ListCase{"a second root is ignored", "<i>" + kGoodRenderer + "</i><i>" + kGoodRenderer + "</i>", 1},
                      ListCase{"markup in CDATA is text", "<i><![CDATA[" + kGoodRenderer + "]]>" + kGoodRenderer + "</i>", 1},
                      ListCase{"entities in numbers", "<i><r><version_major>&#57;</version_major><process_id>7"
                                                      "</process_id><livelink_port>70</livelink_port></r></i>", 1},
                      ListCase{"a number hidden in an attribute is no number",
                               "<i><r version_major='9'><process_id>7</process_id><livelink_port>70</livelink_port></r></i>",
                               0},
                      ListCase{"the first element of each name counts, however deep",
                               "<i><r><x><y><z><version_major>9</version_major></z></y></x><version_major>bad"
                               "</version_major><process_id>7</process_id><livelink_port>70</livelink_port></r></i>",
                               1},
                      ListCase{"a bad first element of a name is not made up for by a later one",
                               "<i><r><version_major>bad</version_major><version_major>9</version_major>"
                               "<process_id>7</process_id><livelink_port>70</livelink_port></r></i>",
                               0}));

// --------------------------------------------------------------- nesting

TEST(LiveReplyLimits, NestingUpToTheLimitIsParsed) {
    // Exactly at the limit: live_reply_max_nesting levels, the deepest accepted shape.
    const std::string reply = nested(nox::live_reply_max_nesting);
    TiXmlDocument document;
    ASSERT_TRUE(nox::parse_live_reply(reply.c_str(), document));
    EXPECT_EQ(depth_of(document.RootElement()), nox::live_reply_max_nesting);
    // One level more is refused, whether it is a further "<a>" or an empty "<b/>" inside the
    // innermost one.
    EXPECT_FALSE(parses(nested(nox::live_reply_max_nesting + 1)));
    EXPECT_FALSE(parses(nested(nox::live_reply_max_nesting, "<a>", "</a>", "<b/>"))) << "an empty element counts";
}

TEST(LiveReplyLimits, PathologicalNestingIsRefusedQuickly) {
    const auto start = std::chrono::steady_clock::now();
    // The shapes are plain pairs, openings that are never closed, tags with attributes, tags each
    // followed by a comment, and names starting with an underscore. Each is far beyond the limit
    // and must be refused.
    for (const std::string& reply :
         {nested(1000000), nested(1000000, "<a>", ""), nested(300000, "<a x='1'>", "</a>"),
          nested(200000, "<a><!-- c -->", "</a>"), nested(300000, "<_>", "</_>")}) {
        EXPECT_FALSE(parses(reply));
    }
    // One 20-second bound covers all five refusals together, so refusing must not cost time in
    // proportion to TinyXML's recursion.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Depth counts only real element nesting. Tags inside a comment, inside CDATA, escaped in an
// attribute value, or written as empty siblings do not count.
TEST(LiveReplyLimits, DeepMarkupThatIsNotNestingIsAccepted) {
    const std::string deep = nested(5000);
    EXPECT_TRUE(parses("<r><!--" + deep + "--></r>"));
    EXPECT_TRUE(parses("<r><![CDATA[" + deep + "]]></r>"));
    EXPECT_TRUE(parses("<r a=\"" + nested(5000, "&lt;a>") + "\"/>"));
    EXPECT_TRUE(parses("<r>" + nested(5000, "<a/>", "") + "</r>")) << "siblings, not nesting";
}

TEST(LiveReplyLimits, MarkupTinyXmlSkipsInsideAReferenceStillCounts) {
    // TinyXML reads "&#x...x41;" as one reference, so the end tags inside it
    // do not close anything and the opening tags after it nest deeper.
    std::string reply = "<r>";
    for (int i = 0; i < nox::live_reply_max_nesting; ++i) reply += "<a>&#x</a>x41;";
    EXPECT_FALSE(parses(reply));
    // The scan is expected to measure a depth above the limit. It follows TinyXML's reading of the
    // reference, not the surface pairing of the "<a>" and "</a>" tags.
    const nox::LiveReplyScan scan = nox::scan_live_reply(reply.c_str(), reply.size());
    EXPECT_GT(scan.deepest, nox::live_reply_max_nesting);
}

TEST(LiveReplyLimits, DeepNestingStopsTheListAndTheChoiceSafely) {
    ScriptedQuery query;
    // The good renderer comes before 100000 nested renderers. The whole list reply is refused, so
    // even that first renderer is not listed.
    query.list_replies = {"<i>" + kGoodRenderer + nested(100000, "<r>", "</r>") + "</i>"};
    ScriptedRenderer renderer;
    renderer.record = record(9, 7, 70);
    renderer.scene = "<s><scene>" + nested(100000) + "</scene></s>";
    query.renderers[7] = renderer;
    nox::RepeatLinkFactory factory;
    factory.set_accept_any_instance(true);
    EXPECT_TRUE(factory.list_instances(&query).empty());
    // Refusing the scene reply makes the choice yield a default RunningInstance.
    EXPECT_EQ(fields(factory.choose_instance(&query, {record(9, 7, 70)})), fields(nox::RunningInstance()));
    // The call order shows that the renderer was still selected, its scene requested, and then
    // released after the refusal.
    EXPECT_EQ(query.calls, (std::vector<std::string>{"list_instances", "select 7", "scene_xml", "release"}));
}

// ---------------------------------------------------- attributes and size

TEST(LiveReplyLimits, AttributesPerElementAreBounded) {
    // Names a0 up to a(max-1), so every name is distinct and the element sits exactly at the
    // limit.
    std::string at_limit = "<r";
    for (int i = 0; i < nox::live_reply_max_attributes; ++i) at_limit += " a" + std::to_string(i) + "='1'";
    EXPECT_TRUE(parses(at_limit + "/>"));
    EXPECT_FALSE(parses(at_limit + " z='1'/>"));
    // 200000 distinct attributes on one element must be refused within 10 seconds, instead of
    // being handed to TinyXML's duplicate checks.
    std::string bomb = "<r";
    for (int i = 0; i < 200000; ++i) bomb += " a" + std::to_string(i) + "=1";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parses(bomb + "/>"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(LiveReplyLimits, SizeAloneIsNoReasonToRefuse) {
    // TinyXML reads a reply in time proportional to its size.
    std::string reply = "<i>" + kGoodRenderer;
    // 17u << 20 is 17 MiB of text between two renderers. Both must still be listed, so no size cap
    // applies.
    reply += "<pad>" + std::string(17u << 20, 'x') + "</pad>" + kGoodRenderer + "</i>";
    ScriptedQuery query;
    query.list_replies = {reply};
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(factory.list_instances(&query).size(), 2u);
}

TEST(LiveReplyLimits, ALargeListIsReadInFull) {
    std::vector<nox::RunningInstance> records;
    // Version numbers run 7 to 20, process ids are distinct and ports cycle. Checking the last
    // record shows that nothing at the end of the 20000 was cut.
    for (int i = 0; i < 20000; ++i) records.push_back(record(7 + i % 14, 1000 + i, 20000 + i % 40000));
    ScriptedQuery query;
    query.list_replies = {link_test::instances_reply(records)};
    nox::RepeatLinkFactory factory;
    const std::vector<nox::RunningInstance> listed = factory.list_instances(&query);
    ASSERT_EQ(listed.size(), records.size());
    EXPECT_EQ(fields(listed.back()), fields(records.back()));
}

// ------------------------------------------------------------------ UTF-8

// In UTF-8 TinyXML takes a lead byte and the bytes its length claims, markup
// included; in other encodings every byte is a character of its own. Either
// way the reply is read as TinyXML reads it.
TEST(LiveReplyLimits, HighBytesAreReadInTheEncodingTinyXmlChooses) {
    // Holds the byte 0xE9 inside an attribute value and the byte 0xE0 directly before "</n>". The
    // second renderer after them is what decoding can lose.
    const std::string latin1 = "<i>" + kGoodRenderer + "<n a='caf\xE9'>\xE0</n>" + kGoodRenderer + "</i>";
    // A count of 2 means the high bytes were read without harm. A count of 1 means a UTF-8 reading
    // consumed markup, or the reply ends in a lone lead byte, so only the renderer before it
    // survives.
    const struct {
        std::string reply;
        size_t listed;
    } cases[] = {
        {latin1, 2},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>" + latin1, 2},
        {"<?xml version='1.0' encoding='windows-1252'?>" + latin1, 2},
        // read as UTF-8, "\xE0</" swallows the end tag's first bytes and the rest is lost
        {"<?xml version='1.0' encoding='UTF-8'?>" + latin1, 1},
        {"\xEF\xBB\xBF" + latin1, 1},
        {"<?xml version='1.0'?><i>" + kGoodRenderer + "<n>M\xC3\xBCller</n>" + kGoodRenderer + "</i>", 2},
        {"<?xml version='1.0'?><i>" + kGoodRenderer + "\xF0", 1},
    };
    for (const auto& c : cases) {
        ScriptedQuery query;
        query.list_replies = {c.reply};
        nox::RepeatLinkFactory factory;
        EXPECT_EQ(factory.list_instances(&query).size(), c.listed) << testing::PrintToString(c.reply);
    }
}

TEST(LiveReplyLimits, ANullReplyIsNoDocument) {
    TiXmlDocument document;
    // A null text is refused and leaves the document without a root.
    EXPECT_FALSE(nox::parse_live_reply(nullptr, document));
    EXPECT_EQ(document.RootElement(), nullptr);
}

TEST(LiveReplyLimits, AFailedParseLeavesNoEarlierTreeBehind) {
    TiXmlDocument document;
    ASSERT_TRUE(nox::parse_live_reply("<a><b/></a>", document));
    // nested(2000) is expected to be refused. The earlier "<a><b/></a>" tree must not remain in
    // the reused document.
    EXPECT_FALSE(nox::parse_live_reply(nested(2000).c_str(), document));
    EXPECT_EQ(document.RootElement(), nullptr);
}

}  // namespace
