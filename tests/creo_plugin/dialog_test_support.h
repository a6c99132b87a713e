#pragma once
// Shared by the tests of the plug-in's dialogs: texts from the project's
// message file, a current model, and checks that every test ends with
// nothing held, no misuse and a script that fitted.

#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/dialog_engine.h"
#include "platform/toolkit/dialog_snapshot.h"
#include "platform/toolkit/scripted_user.h"
#include "platform/toolkit/session.h"
#include "test_support.h"

namespace testing_support {

class DialogTest : public PluginTest {
protected:
    DialogTest() {
        session().setTextFolder(resourcePath("").string());
        session().setCurrent(session().addPart(L"BRACKET"));
    }
    ~DialogTest() override {
        EXPECT_EQ(session().live(standin::toolkit::Allocation::WideString), 0u);
        EXPECT_EQ(session().live(standin::toolkit::Allocation::StringArray), 0u);
        EXPECT_TRUE(session().misuses().empty()) << session().misuses().front();
        if (expectScriptFits_) {
            EXPECT_TRUE(user().problems().empty()) << user().problems().front();
            EXPECT_EQ(user().pendingEvents(), 0u);
            EXPECT_EQ(user().pendingAnswers(), 0u);
        }
    }

    static standin::toolkit::Session& session() { return standin::toolkit::session(); }
    static standin::toolkit::ScriptedUser& user() { return session().user(); }
    static void noCurrentModel() { session().setCurrent(nullptr); }

    // The dialog as it was when the plug-in destroyed it.
    static std::string snapshotOf(const std::string& dialog) {
        const standin::toolkit::Dialog* last = session().dialogs().last(dialog);
        return last == nullptr ? "(no dialog " + dialog + ")" : standin::toolkit::snapshotDialog(*last);
    }

    // The calls logged from the first call of `from` to the first call of
    // `to` after it, both included, one per line.
    static std::string callsBetween(const std::string& from, const std::string& to) {
        std::string text;
        bool inside = false;
        for (const auto& call : session().calls()) {
            inside = inside || call.function == from;
            if (!inside) continue;
            text += call.function + "(" + call.arguments + ") = " + std::to_string(call.result) + "\n";
            if (call.function == to) break;
        }
        return text;
    }

    static std::size_t countOf(const std::string& function) { return session().callsOf(function).size(); }

    // For tests that script a misfit on purpose and check the report.
    void allowScriptProblems() { expectScriptFits_ = false; }

private:
    bool expectScriptFits_ = true;
};

}  // namespace testing_support
