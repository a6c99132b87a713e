/*
 * Each model call finds its model through the session by handle. It refuses null or unknown
 * handles and null out-arguments, returns the injected code when a failure is armed, and logs
 * every call with its arguments and result. Out-arguments are seeded with sentinels so the tests
 * can tell whether a failing call wrote anything.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

using ToolkitModelCalls = testing_support::SessionTest;

// Without a current model both calls return bad context and leave their sentinels. After
// setCurrent(car, 2) they report car and mode 2.
TEST_F(ToolkitModelCalls, CurrentModelAndMode) {
    ProMdl model = reinterpret_cast<ProMdl>(0x1);
    ProMode mode = -99;
    EXPECT_EQ(ProMdlCurrentGet(&model), PRO_TK_BAD_CONTEXT);
    EXPECT_EQ(ProModeCurrentGet(&mode), PRO_TK_BAD_CONTEXT);
    EXPECT_EQ(model, reinterpret_cast<ProMdl>(0x1));
    EXPECT_EQ(mode, -99);

    ProMdl car = session().addAssembly(L"CAR");
    session().setCurrent(car, 2);
    EXPECT_EQ(ProMdlCurrentGet(&model), PRO_TK_NO_ERROR);
    EXPECT_EQ(model, car);
    EXPECT_EQ(ProModeCurrentGet(&mode), PRO_TK_NO_ERROR);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(ProMdlCurrentGet(nullptr), PRO_TK_BAD_INPUTS);
}

TEST_F(ToolkitModelCalls, NameTypeAndUnit) {
    // A 31-char name round-trips whole, and a model added with type 7 reports type 7 as given.
    ProMdl part = session().addPart(std::wstring(31, L'N'), L"micron");
    ProMdl odd = session().addModel(L"DRAWING", 7);
    ProName name = L"";
    ProMdlType type = 0;
    ASSERT_EQ(ProMdlNameGet(part, name), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::wstring(name), std::wstring(31, L'N'));
    ASSERT_EQ(ProMdlTypeGet(part, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, kPart);
    ASSERT_EQ(ProMdlTypeGet(odd, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, 7);

    ProUnitsystem system{};
    ProUnititem unit{};
    ASSERT_EQ(ProMdlPrincipalunitsystemGet(part, &system), PRO_TK_NO_ERROR);
    // Only the length unit type is found; type 1 is not.
    ASSERT_EQ(ProUnitsystemUnitGet(&system, PRO_UNITTYPE_LENGTH, &unit), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::wstring(unit.name), L"micron");
    EXPECT_EQ(ProUnitsystemUnitGet(&system, 1, &unit), PRO_TK_E_NOT_FOUND);

    // Clearing the unit makes the unit system not found. The system obtained earlier then no
    // longer yields a length unit either, so the unit is read from the model at call time, and
    // unit.name keeps "kept".
    session().setUnit(part, std::nullopt);
    EXPECT_EQ(ProMdlPrincipalunitsystemGet(part, &system), PRO_TK_E_NOT_FOUND);
    wcscpy(unit.name, L"kept");
    EXPECT_EQ(ProUnitsystemUnitGet(&system, PRO_UNITTYPE_LENGTH, &unit), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(std::wstring(unit.name), L"kept");
}

// Every model call: an injected failure, an unknown handle and a null
// out-argument each give their code and leave the out-argument alone.
TEST_F(ToolkitModelCalls, FailuresWriteNothingAndAreLogged) {
    // Each lambda sets out to -77 when its call left the out-argument alone, and to something else
    // when it wrote. ProMdlToModelitem's item starts with type -77 for the same reason.
    ProMdl part = session().addPart(L"P", L"mm");
    session().setCurrent(part);
    pro_model stranger;
    struct Case {
        const char* function;
        std::function<ProError(ProMdl, bool, int&)> call;  // the model, a null out-argument, the out value
    };
    const Case cases[] = {
        {"ProMdlTypeGet", [](ProMdl m, bool null, int& out) { return ProMdlTypeGet(m, null ? nullptr : &out); }},
        {"ProMdlNameGet", [](ProMdl m, bool null, int& out) {
             ProName name = L"kept";
             ProError r = ProMdlNameGet(m, null ? nullptr : name);
             out = std::wstring(name) == L"kept" ? -77 : 1;
             return r;
         }},
        {"ProMdlPrincipalunitsystemGet", [](ProMdl m, bool null, int& out) {
             ProUnitsystem s{reinterpret_cast<ProMdl>(0x1)};
             ProError r = ProMdlPrincipalunitsystemGet(m, null ? nullptr : &s);
             out = s.owner == reinterpret_cast<ProMdl>(0x1) ? -77 : 1;
             return r;
         }},
        {"ProMdlVerstampGet", [](ProMdl m, bool null, int& out) {
             ProVerstamp s = reinterpret_cast<ProVerstamp>(0x1);
             ProError r = ProMdlVerstampGet(m, null ? nullptr : &s);
             out = s == reinterpret_cast<ProVerstamp>(0x1) ? -77 : 1;
             return r;
         }},
        {"ProMdlToModelitem", [](ProMdl m, bool null, int& out) {
             ProModelitem item{-77, -77, nullptr};
             ProError r = ProMdlToModelitem(m, null ? nullptr : &item);
             out = item.type;
             return r;
         }},
    };
    for (const Case& c : cases) {
        int out = -77;
        // One failure with code -42 is armed. The five calls then meet, in order, the injected
        // failure, an unknown model, a null model, a null out-argument, and success. These give
        // the five logged entries, whose arguments read "P", "(unknown model)" and "(null model)".
        session().failCall(c.function, 1, -42);
        EXPECT_EQ(c.call(part, false, out), -42) << c.function;
        EXPECT_EQ(out, -77) << c.function;
        EXPECT_EQ(c.call(&stranger, false, out), PRO_TK_BAD_INPUTS) << c.function;
        EXPECT_EQ(out, -77) << c.function;
        EXPECT_EQ(c.call(nullptr, false, out), PRO_TK_BAD_INPUTS) << c.function;
        EXPECT_EQ(c.call(part, true, out), PRO_TK_BAD_INPUTS) << c.function;
        // The single armed failure was used up by the first call, so this call succeeds and must
        // write the out-argument.
        EXPECT_EQ(c.call(part, false, out), PRO_TK_NO_ERROR) << c.function;
        EXPECT_NE(out, -77) << c.function;
        const auto calls = session().callsOf(c.function);
        ASSERT_EQ(calls.size(), 5u) << c.function;
        EXPECT_EQ(calls[0].result, -42);
        EXPECT_EQ(calls[0].arguments, "P");
        EXPECT_EQ(calls[1].arguments, "(unknown model)");
        EXPECT_EQ(calls[2].arguments, "(null model)");
    }
    EXPECT_TRUE(session().misuses().empty());
}

// Two reads of an unchanged model give equal stamps, and different models give unequal ones. touch
// and builder edits such as addFeature give a new stamp, while earlier stamps still compare equal
// to each other. An injected failure makes ProVerstampEqual return the code -5 itself, with no
// misuse. Comparing with a stamp never handed out returns 0 and records one misuse.
TEST_F(ToolkitModelCalls, StampsCompareEqualUntilTheModelIsTouched) {
    ProMdl part = session().addPart(L"P");
    ProMdl other = session().addPart(L"Q");
    ProVerstamp first = nullptr;
    ProVerstamp again = nullptr;
    ProVerstamp otherStamp = nullptr;
    ASSERT_EQ(ProMdlVerstampGet(part, &first), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlVerstampGet(part, &again), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlVerstampGet(other, &otherStamp), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProVerstampEqual(first, again), 1);
    EXPECT_EQ(ProVerstampEqual(first, otherStamp), 0);

    session().touch(part);
    ProVerstamp after = nullptr;
    ASSERT_EQ(ProMdlVerstampGet(part, &after), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProVerstampEqual(first, after), 0);
    EXPECT_EQ(ProVerstampEqual(first, again), 1) << "old stamps stay valid";
    session().addFeature(part, 1);
    ProVerstamp edited = nullptr;
    ASSERT_EQ(ProMdlVerstampGet(part, &edited), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProVerstampEqual(after, edited), 0) << "a builder edit touches";

    session().failCall("ProVerstampEqual", 1, -5);
    EXPECT_EQ(ProVerstampEqual(first, again), -5);
    EXPECT_TRUE(session().misuses().empty());
    EXPECT_EQ(ProVerstampEqual(first, reinterpret_cast<ProVerstamp>(0x10)), 0);
    EXPECT_EQ(session().misuses().size(), 1u);
}

// The part's model item has type kPart and the part as owner, and its name is the model's name.
TEST_F(ToolkitModelCalls, ModelItemsAndTheirNames) {
    ProMdl part = session().addPart(L"BRACKET");
    session().addBody(part, 4, L"Main", {});
    session().addBody(part, 5, L"", {});
    session().addBody(part, 6, std::nullopt, {});
    ProModelitem item{};
    ASSERT_EQ(ProMdlToModelitem(part, &item), PRO_TK_NO_ERROR);
    EXPECT_EQ(item.type, kPart);
    EXPECT_EQ(item.owner, part);
    ProName name = L"";
    ASSERT_EQ(ProModelitemNameGet(&item, name), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::wstring(name), L"BRACKET");

    struct Case {
        int type, id;
        ProError expected;
        const wchar_t* name;
    };
    // Body 5 has an empty name, which is returned as a success. Body 6 has no name and gives a
    // general error. Id 4 exists only as a body, so asking for it as a feature is not found: the
    // item type is part of the lookup. Every failing case leaves "kept".
    const Case cases[] = {{kItemBody, 4, PRO_TK_NO_ERROR, L"Main"},
                          {kItemBody, 5, PRO_TK_NO_ERROR, L""},
                          {kItemBody, 6, PRO_TK_GENERAL_ERROR, L"kept"},
                          {kItemBody, 7, PRO_TK_BAD_INPUTS, L"kept"},
                          {kItemFeature, 4, PRO_TK_E_NOT_FOUND, L"kept"}};
    for (const Case& c : cases) {
        ProModelitem body{c.type, c.id, part};
        wcscpy(name, L"kept");
        EXPECT_EQ(ProModelitemNameGet(&body, name), c.expected) << c.id;
        EXPECT_EQ(std::wstring(name), c.name) << c.id;
    }
    // The logged arguments give the item's type and id numbers and then the model name.
    EXPECT_EQ(session().callsOf("ProModelitemNameGet").back().arguments, "item 3 4 of BRACKET");
}

}  // namespace
