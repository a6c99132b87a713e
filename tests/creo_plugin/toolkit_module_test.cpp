/*
 * Loads the probe library the way the host loads a plug-in, and checks that its toolkit calls
 * reach the same session the test drives. That means the same models, call log, failure injection,
 * registry and allocation ledger. The registry is cleared before and after each test so values do
 * not carry between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;

// These must match the exported probe functions' signatures exactly, since the cast in entry
// checks nothing.
typedef ProError (*ProbeCurrentModel)(ProName, int*);
typedef LSTATUS (*ProbeRegistryDword)(LPCWSTR, LPCWSTR, DWORD*);
typedef ProError (*ProbeAllocateArray)(ProArray*);

// A module loaded as Creo loads the plug-in: through LoadLibraryW, its
// entry points found with GetProcAddress.
class ToolkitModule : public testing_support::SessionTest {
protected:
    ToolkitModule() {
        module_ = LoadLibraryW(standin::fromUtf8(VELLORA_SESSION_PROBE).c_str());
        standin::registry().clear();
    }
    ~ToolkitModule() override {
        if (module_ != nullptr) FreeLibrary(module_);
        standin::registry().clear();
    }

    // Gives null when the export is missing, which each test asserts before calling.
    template <typename Function>
    Function entry(const char* name) {
        // Through the generic function type, which Windows' FARPROC is not.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    }

    HMODULE module_ = nullptr;
};

// Components 10 and 11 plus feature 12 make up the probe's feature count of 3.
TEST_F(ToolkitModule, SeesTheModelsOfTheSessionThatLoadedIt) {
    ASSERT_NE(module_, nullptr);
    auto probe = entry<ProbeCurrentModel>("probeCurrentModel");
    ASSERT_NE(probe, nullptr);
    ProMdl bracket = session().addPart(L"BRACKET", L"mm");
    ProMdl car = session().addAssembly(L"CAR");
    session().addComponent(car, 10, bracket);
    session().addComponent(car, 11, bracket);
    session().addFeature(car, 12);
    session().setCurrent(car);

    ProName name = L"";
    int features = -1;
    ASSERT_EQ(probe(name, &features), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::wstring(name), L"CAR");
    EXPECT_EQ(features, 3);
    // The module's calls land in the one call log.
    EXPECT_EQ(session().callsOf("ProMdlNameGet").size(), 1u);
    EXPECT_EQ(session().callsOf("ProSolidFeatVisit").at(0).arguments, "CAR");
}

// The failure armed here fires inside the module and leaves name as "kept". The next probe
// succeeds because only one failure was armed.
TEST_F(ToolkitModule, SharesTheFailureSwitchboard) {
    ASSERT_NE(module_, nullptr);
    auto probe = entry<ProbeCurrentModel>("probeCurrentModel");
    ASSERT_NE(probe, nullptr);
    session().setCurrent(session().addPart(L"BRACKET"));
    session().failCall("ProMdlCurrentGet", 1, PRO_TK_E_NOT_FOUND);
    ProName name = L"kept";
    int features = -1;
    EXPECT_EQ(probe(name, &features), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(std::wstring(name), L"kept");
    EXPECT_EQ(probe(name, &features), PRO_TK_NO_ERROR);
}

TEST_F(ToolkitModule, SharesTheRegistry) {
    ASSERT_NE(module_, nullptr);
    auto probe = entry<ProbeRegistryDword>("probeRegistryDword");
    ASSERT_NE(probe, nullptr);
    // A DWORD set by the test reads back through the module. An open-key count of 0 shows the
    // module closed every key it opened.
    standin::registry().setDword(HKEY_CURRENT_USER, L"Software\\Vellora", L"Port", 4242);
    DWORD value = 0;
    EXPECT_EQ(probe(L"Software\\Vellora", L"Port", &value), 0);
    EXPECT_EQ(value, 4242u);
    EXPECT_EQ(standin::registry().openKeyCount(), 0u);
}

// An array allocated inside the module is freed by the test without a misuse, so both sides share
// one allocation ledger.
TEST_F(ToolkitModule, WhatTheModuleAllocatesTheProgramReleases) {
    ASSERT_NE(module_, nullptr);
    auto probe = entry<ProbeAllocateArray>("probeAllocateArray");
    ASSERT_NE(probe, nullptr);
    ProArray array = nullptr;
    ASSERT_EQ(probe(&array), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().liveArrayCount(), 1u);
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
    EXPECT_TRUE(session().misuses().empty());
}

}  // namespace
