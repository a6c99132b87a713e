// Listing the running renderers and choosing one by what its scene shows:
// versions, ties, accept_any, busy renderers, model sets, and the calls made
// on the query interface for each renderer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RepeatLinkFactory.h"
#include "link_factory_fakes.h"

namespace {

using link_test::fields;
using link_test::record;
using link_test::reply_file;
using link_test::ScriptedQuery;
using link_test::ScriptedRenderer;
using Calls = std::vector<std::string>;

// Builds a scripted renderer whose listed record carries the given version, pid and port, with the
// port defaulting to 0. A null fixture name leaves the scene unset, which is how the cases script
// a renderer that gives no scene reply, as in renderer(10, 101, nullptr).
ScriptedRenderer renderer(int version, int64_t pid, const char* scene_fixture, int port = 0) {
    ScriptedRenderer r;
    r.record = record(version, pid, port);
    if (scene_fixture != nullptr) r.scene = reply_file(scene_fixture);
    return r;
}

// A renderer whose select fails. Its scene fixture is never read:
// NoReleaseAfterAFailedSelectButAfterANullScene shows that no scene_xml call follows a failed
// select.
ScriptedRenderer unselectable(int version, int64_t pid) {
    ScriptedRenderer r = renderer(version, pid, "scene_empty.xml");
    r.selectable = false;
    return r;
}

// ----------------------------------------------------------- choose_instance

struct ChooseCase {
    // PrintTo prints this as the parameter's name in gtest output, so a failing row is named by
    // its title.
    const char* title;
    // Order matters: this is both the scripted reply order and the list handed to choose_instance,
    // so a tie in version goes to the earlier entry.
    std::vector<ScriptedRenderer> renderers;
    // An empty name means no model set is searched, so no renderer can rank as a model-set match.
    std::string model_set;
    bool accept_any;
    // The pid of the expected pick, looked up in query.renderers to get its full record.
    int64_t chosen_pid;  // 0: none
    // What model_set_found() must report after this one choice; it is checked on every row,
    // including rows that choose nothing.
    bool found;
};

// gtest calls this overload to print a parameter, so each case shows its title instead of raw
// bytes.
void PrintTo(const ChooseCase& c, std::ostream* out) { *out << c.title; }

class ChooseInstance : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseInstance, PrefersModelSetThenAnyThenEmptyAndTheHighestVersionInEach) {
    const ChooseCase& c = GetParam();
    // The query is scripted from the same renderers, so every select and scene_xml call is
    // answered from the table row.
    ScriptedQuery query(c.renderers);
    nox::RepeatLinkFactory factory;
    // The range does not filter choose_instance: the version-1 rows are still chosen although 1
    // lies below 5. Only list_instances applies the range, as the last test shows.
    factory.set_version_range(5, 20);
    factory.set_model_set_name(c.model_set);
    factory.set_accept_any_instance(c.accept_any);

    std::vector<nox::RunningInstance> list;
    // The list is built straight from the records, bypassing list_instances, so the version range
    // plays no part in this suite.
    for (const ScriptedRenderer& r : c.renderers) list.push_back(r.record);
    const nox::RunningInstance chosen = factory.choose_instance(&query, list);

    if (c.chosen_pid == 0) {
        EXPECT_EQ(fields(chosen), fields(nox::RunningInstance())) << "the none record";
    } else {
        // at() throws if a row names a pid that is not scripted, so a typo in the table fails
        // loudly instead of comparing against a default record.
        EXPECT_EQ(fields(chosen), fields(query.renderers.at(c.chosen_pid).record));
    }
    EXPECT_EQ(factory.model_set_found(), c.found);
}

// Taken together, the rows rank renderers this way. A renderer whose scene shows the named model
// set, active, beats all others. Next come, with accept_any, busy and empty renderers alike, or
// without it only empty ones. Within a class the higher version wins, and the first listed wins a
// tie. Version 0 never counts, nor does a renderer that cannot be selected or gives no scene.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooseInstance,
    ::testing::Values(
        ChooseCase{"two empty renderers: the higher version",
                   {renderer(9, 101, "scene_empty.xml"), renderer(10, 102, "scene_empty.xml")}, "Model", false, 102,
                   false},
        ChooseCase{"the higher version wins wherever it stands",
                   {renderer(10, 101, "scene_empty.xml"), renderer(9, 102, "scene_empty.xml")}, "Model", false, 101,
                   false},
        ChooseCase{"equal versions: the first in the reply",
                   {renderer(9, 101, "scene_empty.xml"), renderer(9, 102, "scene_empty.xml")}, "Model", false, 101,
                   false},
        ChooseCase{"a busy renderer is not taken unasked", {renderer(10, 101, "scene_busy.xml")}, "Model", false, 0,
                   false},
        ChooseCase{"accept_any takes a busy renderer", {renderer(10, 101, "scene_busy.xml")}, "Model", true, 101,
                   false},
        ChooseCase{"accept_any: the model set beats a busy higher version",
                   {renderer(9, 101, "scene_model_depth4.xml"), renderer(10, 102, "scene_busy.xml")}, "Model", true,
                   101, true},
        ChooseCase{"the model set is taken without accept_any",
                   {renderer(10, 101, "scene_empty.xml"), renderer(9, 102, "scene_model_depth4.xml")}, "Model",
                   false, 102, true},
        ChooseCase{"two renderers with the model set: the higher version",
                   {renderer(9, 101, "scene_model_depth4.xml"), renderer(10, 102, "scene_model_depth4.xml")},
                   "Model", false, 102, true},
        ChooseCase{"accept_any prefers any higher version to an empty lower one",
                   {renderer(9, 101, "scene_empty.xml"), renderer(10, 102, "scene_busy.xml")}, "Model", true, 102,
                   false},
        ChooseCase{"an empty renderer counts as any too",
                   {renderer(10, 101, "scene_empty.xml"), renderer(9, 102, "scene_busy.xml")}, "Model", true, 101,
                   false},
        ChooseCase{"without accept_any the empty one beats a busy higher version",
                   {renderer(10, 101, "scene_busy.xml"), renderer(9, 102, "scene_empty.xml")}, "Model", false, 102,
                   false},
        ChooseCase{"no name: no model set is searched",
                   {renderer(9, 101, "scene_model_depth4.xml"), renderer(9, 102, "scene_empty.xml")}, "", false, 102,
                   false},
        ChooseCase{"version 6 sees only three levels",
                   {renderer(6, 101, "scene_model_depth4.xml")}, "Model", false, 0, false},
        ChooseCase{"version 6 finds its own shape", {renderer(6, 101, "scene_model_depth3.xml")}, "Model", false, 101,
                   true},
        ChooseCase{"version 7 finds one level deeper", {renderer(7, 101, "scene_model_depth4.xml")}, "Model", false,
                   101, true},
        ChooseCase{"an inactive model set is not the model set",
                   {renderer(10, 101, "scene_model_inactive.xml")}, "Model", false, 0, false},
        ChooseCase{"a name below an element whose modelset is not active is not found",
                   {renderer(10, 101, "scene_model_below_inactive.xml")}, "Model", false, 0, false},
        ChooseCase{"a name match without modelset attribute is found",
                   {renderer(10, 101, "scene_model_name_only.xml")}, "Model", false, 101, true},
        ChooseCase{"a renderer that cannot be selected is passed over",
                   {unselectable(10, 101), renderer(9, 102, "scene_empty.xml")}, "Model", true, 102, false},
        ChooseCase{"a renderer without a scene reply is passed over",
                   {renderer(10, 101, nullptr), renderer(9, 102, "scene_empty.xml")}, "Model", true, 102, false},
        ChooseCase{"nothing listed: none", {}, "Model", true, 0, false},
        // version 1 is the lowest that counts as a renderer in every class
        ChooseCase{"an empty renderer of version 1", {renderer(1, 101, "scene_empty.xml")}, "Model", false, 101,
                   false},
        ChooseCase{"a busy renderer of version 1 with accept_any", {renderer(1, 101, "scene_busy.xml")}, "Model",
                   true, 101, false},
        ChooseCase{"the model set in a renderer of version 1", {renderer(1, 101, "scene_model_depth3.xml")},
                   "Model", false, 101, true},
        ChooseCase{"version 0 is no renderer", {renderer(0, 101, "scene_model_depth3.xml")}, "Model", true, 0,
                   false},
        ChooseCase{"a scene reply without a root says nothing, even with accept_any",
                   {[] {
                        // Scene text with no root element at all: the row expects nothing to be
                        // chosen, even under accept_any.
                        ScriptedRenderer r = renderer(10, 101, nullptr);
                        r.scene = "just text, no element";
                        return r;
                    }()},
                   "Model", true, 0, false},
        ChooseCase{"a truncated scene reply is read as far as it goes",
                   {[] {
                        ScriptedRenderer r = renderer(10, 101, nullptr);
                        // The elements are never closed; the row expects the model-set match to
                        // count anyway, so 101 beats the complete empty scene of 102.
                        r.scene = "<s><scene><sets><m name='Model' modelset='active'>";
                        return r;
                    }(),
                    renderer(9, 102, "scene_empty.xml")},
                   "Model", false, 101, true},
        ChooseCase{"with accept_any a renderer whose scene reply breaks off is still a candidate",
                   {[] {
                        ScriptedRenderer r = renderer(10, 101, nullptr);
                        // Here the set has another name and the close tag does not match its open
                        // tag. There is no model-set match, but with accept_any the renderer still
                        // ranks as any, and version 10 beats 9.
                        r.scene = "<s><scene><sets><m name='Other' modelset='active'></sets>";
                        return r;
                    }(),
                    renderer(9, 102, "scene_empty.xml")},
                   "Model", true, 101, false}));

TEST(ChooseInstanceCalls, EveryRendererIsSelectedQueriedAndReleasedInListOrder) {
    ScriptedQuery query({renderer(9, 101, "scene_empty.xml"), renderer(10, 102, "scene_busy.xml")});
    nox::RepeatLinkFactory factory;
    factory.choose_instance(&query, {record(9, 101), record(10, 102)});
    // Both renderers are visited, one fully before the next, so choose_instance walks the whole
    // list rather than stopping at the first usable renderer.
    EXPECT_EQ(query.calls, (Calls{"select 101", "scene_xml", "release", "select 102", "scene_xml", "release"}));
}

// A failed select gets no release, while a successful select gets a release even when scene_xml
// returned nothing.
TEST(ChooseInstanceCalls, NoReleaseAfterAFailedSelectButAfterANullScene) {
    ScriptedQuery query({unselectable(9, 101), renderer(9, 102, nullptr)});
    nox::RepeatLinkFactory factory;
    factory.choose_instance(&query, {record(9, 101), record(9, 102)});
    EXPECT_EQ(query.calls, (Calls{"select 101", "select 102", "scene_xml", "release"}));
}

TEST(ChooseInstanceCalls, TheRecordChosenIsTheListedOneWithItsPort) {
    ScriptedQuery query({renderer(9, 101, "scene_empty.xml", 27001)});
    nox::RepeatLinkFactory factory;
    // The record returned is the one from the list passed in, so its port 27001 comes through
    // unchanged.
    const nox::RunningInstance chosen = factory.choose_instance(&query, {record(9, 101, 27001)});
    // fields gives (version, process_id, port), the same tuple layout the list_instances tests
    // compare.
    EXPECT_EQ(fields(chosen), std::make_tuple(9, int64_t{101}, 27001));
}

// Each choice resets model_set_found rather than adding to it, including a choice over an empty
// list.
TEST(ChooseInstanceCalls, ModelSetFoundFollowsTheLastChoice) {
    ScriptedQuery query({renderer(9, 101, "scene_model_depth4.xml"), renderer(9, 102, "scene_empty.xml")});
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name("Model");
    EXPECT_FALSE(factory.model_set_found()) << "false until a choice ran";
    factory.choose_instance(&query, {record(9, 101)});
    EXPECT_TRUE(factory.model_set_found());
    factory.choose_instance(&query, {record(9, 102)});
    EXPECT_FALSE(factory.model_set_found());
    factory.choose_instance(&query, {record(9, 101)});
    EXPECT_TRUE(factory.model_set_found());
    factory.choose_instance(&query, {});
    EXPECT_FALSE(factory.model_set_found());
}

TEST(ChooseInstanceCalls, NoQueryInterfaceChoosesNothing) {
    nox::RepeatLinkFactory factory;
    // With a null query, both calls return empty results: the default record and an empty list.
    EXPECT_EQ(fields(factory.choose_instance(nullptr, {record(9, 101)})), fields(nox::RunningInstance()));
    EXPECT_TRUE(factory.list_instances(nullptr).empty());
}

// ------------------------------------------------------------ list_instances

std::vector<std::tuple<int, int64_t, int>> listed(nox::RepeatLinkFactory& factory, ScriptedQuery& query) {
    // Reduces each record to its fields tuple so that whole lists compare in one expectation.
    std::vector<std::tuple<int, int64_t, int>> out;
    for (const nox::RunningInstance& r : factory.list_instances(&query)) out.push_back(fields(r));
    return out;
}

TEST(ListInstances, KeepsTheReplyOrderAndOnlyVersionsWithinTheRange) {
    // The port argument serves only as a tag, to show which records survive the filter and in what
    // order.
    ScriptedQuery query({renderer(6, 101, nullptr, 1), renderer(9, 102, nullptr, 2), renderer(7, 103, nullptr, 3),
                         renderer(21, 104, nullptr, 4), renderer(20, 105, nullptr, 5), renderer(0, 106, nullptr, 6)});
    nox::RepeatLinkFactory factory;  // 7..20 until told otherwise
    // Versions 6, 21 and 0 drop out while 7 and 20 stay, so both ends of the default range are
    // inclusive.
    EXPECT_EQ(listed(factory, query), (std::vector<std::tuple<int, int64_t, int>>{
                                          {9, 102, 2}, {7, 103, 3}, {20, 105, 5}}));
    factory.set_version_range(9, 10);
    EXPECT_EQ(listed(factory, query), (std::vector<std::tuple<int, int64_t, int>>{{9, 102, 2}}));
    factory.set_version_range(10, 9);  // taken as it is: nothing lies within
    EXPECT_TRUE(listed(factory, query).empty());
    // Each call asks the query again, so range changes take effect on the next call and nothing is
    // cached.
    EXPECT_EQ(query.calls, (Calls{"list_instances", "list_instances", "list_instances"}));
}

TEST(ListInstances, FindsTheNumbersAnywhereInsideEachRendererElement) {
    ScriptedQuery query;
    // Only a list reply is scripted, so this test exercises how the reply is parsed into records.
    query.list_replies = {reply_file("instances_three.xml")};
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(listed(factory, query),
              (std::vector<std::tuple<int, int64_t, int>>{{9, 4101, 27001}, {10, 4102, 27002}}));
}

TEST(ListInstances, NoReplyIsNoRenderer) {
    ScriptedQuery query;
    // An absent reply yields an empty list rather than an error.
    query.list_replies = {std::nullopt};
    nox::RepeatLinkFactory factory;
    EXPECT_TRUE(factory.list_instances(&query).empty());
}

TEST(ListInstances, AProcessIdIsA32BitNumberWidened) {
    ScriptedQuery query;
    // The last two values lie outside 32 bits: 2147483648 becomes INT32_MAX and -4294967296
    // becomes INT32_MIN, clamped rather than wrapped.
    query.list_replies = {
        "<i><r><version_major>9</version_major><process_id>-2147483648</process_id><livelink_port>1</livelink_port></r>"
        "<r><version_major>9</version_major><process_id>2147483647</process_id><livelink_port>0</livelink_port></r>"
        "<r><version_major>9</version_major><process_id>2147483648</process_id><livelink_port>2</livelink_port></r>"
        "<r><version_major>9</version_major><process_id>-4294967296</process_id><livelink_port>3</livelink_port></r>"
        "</i>"};
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(listed(factory, query), (std::vector<std::tuple<int, int64_t, int>>{
                                          {9, INT32_MIN, 1}, {9, INT32_MAX, 0}, {9, INT32_MAX, 2}, {9, INT32_MIN, 3}}))
        << "numbers beyond 32 bits are held at its ends";
}

// A renderer element missing a number, or with nothing in it, is skipped:
// its other numbers would be guesses. Text is read as strtol reads it: the
// number it starts with, else 0.
TEST(ListInstances, NumbersAreReadAsStrtolReadsThemAndMissingOnesSkipTheRenderer) {
    using Listed = std::vector<std::tuple<int, int64_t, int>>;
    // This renderer is appended after every case. It must still be listed, which shows that a
    // skipped element does not stop the rest of the reply from being read.
    const std::string good =
        "<r><version_major>9</version_major><process_id>7</process_id><livelink_port>70</livelink_port></r>";
    // Each row pairs one renderer element with what it should contribute to the list: nothing if
    // it is skipped, else its parsed numbers.
    const struct {
        const char* renderer;
        Listed listed;  // before the good one
    } cases[] = {
        {"<r><process_id>1</process_id><livelink_port>10</livelink_port></r>", {}},
        {"<r><version_major>9</version_major><livelink_port>10</livelink_port></r>", {}},
        {"<r><version_major>9</version_major><process_id>1</process_id></r>", {}},
        {"<r><version_major></version_major><process_id>1</process_id><livelink_port>10</livelink_port></r>", {}},
        {"<r><version_major>9</version_major><process_id/><livelink_port>10</livelink_port></r>", {}},
        {"<r/>", {}},
        // a port that is no number is 0: the registry range is used
        {"<r><version_major>9</version_major><process_id>1</process_id><livelink_port>ten</livelink_port></r>",
         {{9, 1, 0}}},
        {"<r><version_major>9</version_major><process_id>1</process_id><livelink_port>7002;</livelink_port></r>",
         {{9, 1, 7002}}},
        // a version that is no number is 0, outside every range
        {"<r><version_major>nine</version_major><process_id>1</process_id><livelink_port>10</livelink_port></r>", {}},
        {"<r><version_major>9x</version_major><process_id>1</process_id><livelink_port>10</livelink_port></r>",
         {{9, 1, 10}}},
        {"<r><version_major>9</version_major><process_id>1.5</process_id><livelink_port>10</livelink_port></r>",
         {{9, 1, 10}}},
    };
    // Each case gets its own query and factory, so replies and recorded calls do not carry over
    // from one case to the next.
    for (const auto& c : cases) {
        ScriptedQuery query;
        // The root element i wraps the case's renderer followed by the good one, in that order.
        query.list_replies = {"<i>" + std::string(c.renderer) + good + "</i>"};
        nox::RepeatLinkFactory factory;
        Listed expected = c.listed;
        // The good renderer comes last in the reply, so it is last in the expected list.
        expected.push_back({9, 7, 70});
        EXPECT_EQ(listed(factory, query), expected) << c.renderer;
    }
}

TEST(ListInstances, OnlyElementsCountAsRenderers) {
    ScriptedQuery query;
    // The declaration, the comments and the text nodes around and inside the root are ignored;
    // only the r element yields a record.
    query.list_replies = {"<?xml version='1.0'?><!-- head --><i>text<!-- c --><r><version_major>9</version_major>"
                          "<process_id>7</process_id><livelink_port>70</livelink_port></r>tail</i>"};
    nox::RepeatLinkFactory factory;
    EXPECT_EQ(listed(factory, query), (std::vector<std::tuple<int, int64_t, int>>{{9, 7, 70}}));
}

// With list_instances feeding choose_instance, the renderers of versions 6 and 11 never reach
// select or scene_xml.
TEST(ListInstances, VersionsOutsideTheRangeAreNeitherSelectedNorQueried) {
    ScriptedQuery query({renderer(6, 101, "scene_empty.xml"), renderer(11, 102, "scene_empty.xml"),
                         renderer(9, 103, "scene_busy.xml")});
    nox::RepeatLinkFactory factory;
    factory.set_version_range(9, 10);
    factory.set_accept_any_instance(true);
    const nox::RunningInstance chosen = factory.choose_instance(&query, factory.list_instances(&query));
    // Renderer 103 is busy, so only accept_any lets it be chosen.
    EXPECT_EQ(chosen.process_id, 103);
    // One list call, then the full select, scene_xml and release sequence for the only renderer in
    // range.
    EXPECT_EQ(query.calls, (Calls{"list_instances", "select 103", "scene_xml", "release"}));
}

}  // namespace
