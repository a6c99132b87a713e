/*
 * Covers the session's own bookkeeping. Models are found by handle and their names are capped at
 * 31 chars. ProAsmcomppathInit has bounds and writes only on success. Icons are recorded and
 * logged per command. An injected failure can last until reset.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;

using ToolkitSession = testing_support::SessionTest;

TEST_F(ToolkitSession, ModelsAreKnownByTheirHandles) {
    ProMdl part = session().addPart(L"BRACKET");
    ProMdl assembly = session().addAssembly(L"CAR");
    ASSERT_NE(session().findModel(part), nullptr);
    EXPECT_EQ(session().findModel(part)->name, L"BRACKET");
    EXPECT_EQ(session().findModel(part)->type, standin::toolkit::kPart);
    EXPECT_EQ(session().findModel(assembly)->type, standin::toolkit::kAssembly);
    // A pro_model never added to the session is not found.
    pro_model stranger;
    EXPECT_EQ(session().findModel(&stranger), nullptr);
    EXPECT_NO_THROW(session().addPart(std::wstring(31, L'n')));
    EXPECT_THROW(session().addPart(std::wstring(32, L'n')), std::invalid_argument);
}

// Counts from 0 through PRO_MAX_ASSEM_LEVEL are accepted, and slots past the count are zeroed. For
// example, count 1 gives slot 0 = 5 and 0 elsewhere. ids holds 26 entries, so the count-26 case
// reads valid memory and is refused by its count alone.
TEST_F(ToolkitSession, PathInitTakesUpToTwentyFiveLevels) {
    ProMdl top = session().addAssembly(L"TOP");
    const std::vector<int> ids(26, 5);
    struct Case {
        int count;
        ProError expected;
    };
    const Case cases[] = {{-1, PRO_TK_BAD_INPUTS}, {0, PRO_TK_NO_ERROR}, {1, PRO_TK_NO_ERROR},
                          {25, PRO_TK_NO_ERROR}, {26, PRO_TK_BAD_INPUTS}};
    for (const Case& c : cases) {
        ProAsmcomppath path;
        // -99 is a sentinel: the refused cases must leave it.
        path.table_num = -99;
        EXPECT_EQ(ProAsmcomppathInit(top, ids.data(), c.count, &path), c.expected) << c.count;
        if (c.expected == PRO_TK_NO_ERROR) {
            EXPECT_EQ(path.owner, top);
            EXPECT_EQ(path.table_num, c.count);
            for (int i = 0; i < PRO_MAX_ASSEM_LEVEL; ++i) {
                EXPECT_EQ(path.comp_id_table[i], i < c.count ? 5 : 0) << "level " << i;
            }
        } else {
            EXPECT_EQ(path.table_num, -99) << "nothing written on failure";
        }
    }
}

// A null owner is accepted and stored, but null ids pass only with a count of 0.
TEST_F(ToolkitSession, PathInitAcceptsNoOwnerButNeedsIds) {
    const int ids[] = {3, 7};
    ProAsmcomppath path;
    ASSERT_EQ(ProAsmcomppathInit(nullptr, ids, 2, &path), PRO_TK_NO_ERROR);
    EXPECT_EQ(path.owner, nullptr);
    EXPECT_EQ(ProAsmcomppathInit(nullptr, nullptr, 0, &path), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProAsmcomppathInit(nullptr, nullptr, 2, &path), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProAsmcomppathInit(nullptr, ids, 2, nullptr), PRO_TK_BAD_INPUTS);
    session().failCall("ProAsmcomppathInit", 1, PRO_TK_E_NOT_FOUND);
    path.table_num = -99;
    EXPECT_EQ(ProAsmcomppathInit(nullptr, ids, 2, &path), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(path.table_num, -99);
}

// Adding the same command name twice returns the same id. Icons accumulate in call order, while
// refused and failed calls record none. The five logged calls are two successes, the null command
// (logged as "(unknown command)"), the null icon and the injected failure.
TEST_F(ToolkitSession, IconsAreRecordedPerCommandAndLogged) {
    uiCmdCmdId render = session().addCommand("VL9_Plugin_Render");
    EXPECT_EQ(session().addCommand("VL9_Plugin_Render"), render);
    EXPECT_EQ(ProCmdIconSet(render, "vl_render.png"), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProCmdIconSet(render, "checked.png"), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().findCommand("VL9_Plugin_Render")->icons,
              (std::vector<std::string>{"vl_render.png", "checked.png"}));

    EXPECT_EQ(ProCmdIconSet(nullptr, "x.png"), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProCmdIconSet(render, nullptr), PRO_TK_BAD_INPUTS);
    session().failCall("ProCmdIconSet", 1, -42);
    EXPECT_EQ(ProCmdIconSet(render, "lost.png"), -42);
    EXPECT_EQ(session().findCommand(render)->icons.size(), 2u);

    const auto calls = session().callsOf("ProCmdIconSet");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].arguments, "VL9_Plugin_Render, vl_render.png");
    EXPECT_EQ(calls[2].arguments, "(unknown command), x.png");
    EXPECT_EQ(calls[4].result, -42);
}

// A count of -1 makes every call fail until reset. reset also drops the commands, so the command
// is added again before the last call.
TEST_F(ToolkitSession, EveryFailureCanLastUntilReset) {
    uiCmdCmdId command = session().addCommand("VL9_Plugin_Export");
    session().failCall("ProCmdIconSet", -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ProCmdIconSet(command, "a.png"), PRO_TK_GENERAL_ERROR);
    session().reset();
    command = session().addCommand("VL9_Plugin_Export");
    EXPECT_EQ(ProCmdIconSet(command, "a.png"), PRO_TK_NO_ERROR);
}

}  // namespace
