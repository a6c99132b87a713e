// The plug-in DLL as it ships, loaded as Creo loads it: beside a TOOLKIT
// library with the C calls alone it starts and stops, and it reaches Object
// TOOLKIT only through the module of assembly looks, found beside itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "creo_plugin/AssemblyLookCall.h"
#include "platform/toolkit/assembly_fixtures.h"
#include "platform/toolkit/scripted_user.h"
#include "platform/toolkit/session.h"
#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"
#include "tests/fixtures/scratch.h"

namespace {

using standin::toolkit::session;
namespace fs = std::filesystem;

const wchar_t* const kObjectToolkitLibrary = L"libotk_standin.dll";

// The plug-in loaded from a file, started and stopped through its exports.
class LoadedPlugin {
public:
    explicit LoadedPlugin(const fs::path& file) : module_(LoadLibraryW(file.wstring().c_str())) {
        if (module_ == nullptr) return;
        initialize_ = reinterpret_cast<Initialize>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "user_initialize")));
        terminate_ = reinterpret_cast<Terminate>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "user_terminate")));
    }
    ~LoadedPlugin() { unload(); }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool loaded() const { return initialize_ != nullptr && terminate_ != nullptr; }
    int initialize() { return initialize_(nullptr, nullptr, nullptr, nullptr, nullptr); }
    void terminate() { terminate_(); }
    bool unload() {
        if (module_ == nullptr) return false;
        const bool freed = FreeLibrary(module_) != 0;
        module_ = nullptr;
        return freed;
    }

private:
    using Initialize = int (*)(void*, void*, void*, void*, void*);
    using Terminate = void (*)();
    HMODULE module_;
    Initialize initialize_ = nullptr;
    Terminate terminate_ = nullptr;
};

bool moduleLoaded(const wchar_t* name) { return GetModuleHandleW(name) != nullptr; }

// A fresh session, and a fresh folder as the current directory, where the
// plug-in keeps its settings file.
class ShippedPlugin : public ::testing::Test {
protected:
    ShippedPlugin() : previous_(fs::current_path()) {
        session().reset();
        fs::current_path(testing_support::fsPath(work_.path()));
    }
    ~ShippedPlugin() override {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        EXPECT_TRUE(session().misuses().empty()) << session().misuses().front();
        session().reset();
    }

    testing_support::ScratchDir work_;
    fs::path previous_;
};

TEST_F(ShippedPlugin, StartsAndStopsBesideTheToolkitCCallsAlone) {
    LoadedPlugin plugin(testing_support::fsPath(VELLORA_PLUGIN_DLL));
    ASSERT_TRUE(plugin.loaded());
    EXPECT_EQ(plugin.initialize(), 0);
    std::vector<std::string> names;
    for (const ui_cmd_command* command : session().commands()) names.push_back(command->name);
    EXPECT_EQ(names, (std::vector<std::string>{"VL9_Manual_Selection", "VL9_Automatic_Selection",
                                               "VL9_Plugin_Settings", "VL9_Plugin_Render", "VL9_Plugin_Export",
                                               "VL9_Plugin_Update"}));
    EXPECT_FALSE(moduleLoaded(kObjectToolkitLibrary)) << "Object TOOLKIT is not needed to load";
    EXPECT_FALSE(moduleLoaded(VELLORA_LOOK_MODULE_NAME)) << "loaded only when a look is read";
    plugin.terminate();
    EXPECT_TRUE(plugin.unload());
}

// Export of the two-level car, whose first BRACKET shows an assembly's look
// on its surface 1; the second shows the surface's own look there. Scene
// files name a material by model and label, in lower case.
class ShippedLooks : public ShippedPlugin {
protected:
    ShippedLooks() {
        session().setTextFolder(VELLORA_RESOURCES);
        const standin::toolkit::TwoLevelAssembly car = standin::toolkit::addTwoLevelAssembly();
        standin::toolkit::VisibleLook look;
        look.appearance = standin::toolkit::VisibleLook::Look{0.7, {0.2, 0.4, 0.6}, L"Car_Paint"};
        session().setVisibleLook({11}, *session().findModel(car.bracket)->surfaces.find(1), look);
        session().setCurrent(car.car);
    }

    // The scene file's bytes; empty when the export wrote none.
    std::string exportScene(LoadedPlugin& plugin) {
        const std::string scene = (fs::path(work_.path()) / "scene.vlb").string();
        session().user().answerSave(PRO_TK_NO_ERROR, testing_support::widen(scene));
        session().user().press("ExportFinished", "ExportOk");
        EXPECT_EQ(plugin.initialize(), 0);
        EXPECT_EQ(session().invokeCommand("VL9_Plugin_Export"), 0);
        EXPECT_TRUE(session().user().problems().empty()) << session().user().problems().front();
        return testing_support::readFile(scene);
    }

    // The plug-in copied into a folder of its own, with the module beside
    // it or not.
    fs::path pluginIn(const std::string& folderName, const char* lookModule) {
        const fs::path folder = fs::path(work_.path()) / folderName;
        fs::create_directories(folder);
        fs::copy_file(testing_support::fsPath(VELLORA_PLUGIN_DLL), folder / "vellora_creo_plugin.dll");
        if (lookModule != nullptr) {
            fs::copy_file(testing_support::fsPath(lookModule), folder / VELLORA_LOOK_MODULE_NAME);
        }
        return folder / "vellora_creo_plugin.dll";
    }
};

TEST_F(ShippedLooks, TheAssemblysLookComesFromTheModuleBesideThePlugin) {
    LoadedPlugin plugin(pluginIn("plugin", VELLORA_LOOK_MODULE));
    ASSERT_TRUE(plugin.loaded());
    const std::string scene = exportScene(plugin);
    EXPECT_NE(scene.find("\"bracket:car_paint:"), std::string::npos);
    EXPECT_NE(scene.find("\"bracket:look0:"), std::string::npos) << "the other BRACKET keeps its own";
    EXPECT_TRUE(moduleLoaded(VELLORA_LOOK_MODULE_NAME)) << "kept while the plug-in runs";
    plugin.terminate();
    EXPECT_FALSE(moduleLoaded(VELLORA_LOOK_MODULE_NAME)) << "freed when the plug-in stops";
    EXPECT_TRUE(plugin.unload());
    EXPECT_EQ(session().live(standin::toolkit::Allocation::OtkReference), 0u);
}

// Without the module, or without its entry, every surface keeps its own
// look and the export goes on; a module in the current directory is never
// taken.
struct MissingModule {
    const char* what;
    const char* besidePlugin;
    const char* inCurrentDirectory;
};

void PrintTo(const MissingModule& c, std::ostream* out) { *out << c.what; }

class ShippedLooksWithout : public ShippedLooks, public ::testing::WithParamInterface<MissingModule> {};

TEST_P(ShippedLooksWithout, SurfacesKeepTheirOwnLook) {
    const MissingModule& c = GetParam();
    SCOPED_TRACE(c.what);
    if (c.inCurrentDirectory != nullptr) {
        fs::copy_file(testing_support::fsPath(c.inCurrentDirectory), fs::current_path() / VELLORA_LOOK_MODULE_NAME);
    }
    LoadedPlugin plugin(pluginIn("plugin", c.besidePlugin));
    ASSERT_TRUE(plugin.loaded());
    const std::string scene = exportScene(plugin);
    EXPECT_EQ(scene.find("\"bracket:car_paint:"), std::string::npos);
    EXPECT_NE(scene.find("\"bracket:look0:"), std::string::npos) << "the export went on";
    EXPECT_FALSE(moduleLoaded(VELLORA_LOOK_MODULE_NAME));
    plugin.terminate();
    EXPECT_TRUE(plugin.unload());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShippedLooksWithout,
                         ::testing::Values(MissingModule{"no module", nullptr, nullptr},
                                           MissingModule{"a module without the entry", VELLORA_MODULE_WITHOUT_ENTRY,
                                                         nullptr},
                                           MissingModule{"the module only in the current directory", nullptr,
                                                         VELLORA_LOOK_MODULE}));

}  // namespace
