// The cameras of an export as the scene-file writer writes them, what a view
// that cannot be read gives, and the inverse of rigid transforms.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "creo_plugin/AnsiCut.h"
#include "creo_plugin/Cameras.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/RigidTransform.h"
#include "test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace {

using standin::toolkit::Allocation;
using standin::toolkit::Matrix;
using standin::toolkit::session;

// A view turned a quarter about z and moved, as Creo keeps views.
Matrix quarterTurnMoved() { return Matrix{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {40, -25, 300, 1}}}; }

// Tilted about x by the angle whose cosine is 0.6, scaled by 2.
Matrix tiltedScaled() { return Matrix{{{2, 0, 0, 0}, {0, 1.2, 1.6, 0}, {0, -1.6, 1.2, 0}, {5, 6, 7, 1}}}; }

// Fixture for the camera export. The destructor runs after each test body and checks that every
// allocation the session handed out was freed and that no misuse was recorded. bracket_ is a fresh
// part in millimetres for each test.
class Cameras : public testing_support::PluginTest {
protected:
    ~Cameras() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }

    // The scene file of an export that sends only the model's cameras.
    std::string exportedCameras(ProMdl model) {
        return scene_test::writeScene([&](nox::noxSceneapi_oo& wrapper) {
            // The cameras are written inside a group named 'bracket'. sceneWrapper is set only
            // while exportCameras runs and is cleared before the wrapper goes away.
            wrapper.get_api()->set_format_flags(2);
            wrapper.begin_group("bracket");
            getPluginState()->sceneWrapper = &wrapper;
            exportCameras(*getPluginState(), model);
            getPluginState()->sceneWrapper = nullptr;
            wrapper.end_group();
        });
    }

    // The cameras sent, by name, and the transform each was given.
    std::vector<std::string> recordedCameras(ProMdl model) {
        scene_test::RecordingFactory factory;
        nox::noxSceneapi_oo wrapper(&factory);
        factory.scene.calls.clear();
        getPluginState()->sceneWrapper = &wrapper;
        exportCameras(*getPluginState(), model);
        getPluginState()->sceneWrapper = nullptr;
        std::vector<std::string> sent;
        // rfind at position 0 is a prefix test. Keeping only begin_camera and transform calls
        // leaves each camera as a pair: its name, then its transform.
        for (const std::string& call : factory.scene.calls) {
            if (call.rfind("begin_camera ", 0) == 0 || call.rfind("transform ", 0) == 0) {
                sent.push_back(call);
            }
        }
        return sent;
    }

    ProMdl bracket_ = session().addPart(L"BRACKET", L"mm");
};

TEST_F(Cameras, AModelWithoutSavedViewsGetsTheShownViewOnly) {
    session().setCurrentView(bracket_, quarterTurnMoved());
    testing_support::expectMatchesGolden(exportedCameras(bracket_), "cameras_no_saved_view.vlb");
}

TEST_F(Cameras, SavedViewsFollowTheShownViewInCreoOrder) {
    session().setCurrentView(bracket_, quarterTurnMoved());
    session().addView(bracket_, L"FRONT", standin::toolkit::identityMatrix());
    session().addView(bracket_, L"TOP", tiltedScaled());
    testing_support::expectMatchesGolden(exportedCameras(bracket_), "cameras_front_top.vlb");
    // One lookup per saved view, FRONT then TOP; the shown view needs none.
    EXPECT_EQ(session().callCount("ProViewNameToView"), 2u);
}

TEST_F(Cameras, NoCameraWithoutAScene) {
    // No sceneWrapper is set, so exportCameras must stop before reading any view matrix.
    exportCameras(*getPluginState(), bracket_);
    EXPECT_EQ(session().callCount("ProViewMatrixGet"), 0u);
}

// Whatever cannot be read, no transform comes from unset memory nor from
// another view: a view that cannot be read keeps its camera, unturned.
TEST_F(Cameras, ViewsThatCannotBeReadKeepTheirCameraUnturned) {
    session().setCurrentView(bracket_, quarterTurnMoved());
    session().addView(bracket_, L"FRONT", quarterTurnMoved());
    session().addView(bracket_, L"TOP", quarterTurnMoved());
    const std::vector<std::string> all = recordedCameras(bracket_);
    ASSERT_EQ(all.size(), 6u);
    // All three views share one matrix, so the shown camera's transform is the turned one expected
    // of every readable view. The 6 entries are three cameras, each a name and a transform.
    const std::string turned = all[1];

    const std::string unturned = "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    struct Case {
        const char* what;
        const char* failing;
        std::vector<std::string> expected;
    };
    // Each case fails one call once; the expected lists show later calls of the same name
    // succeeding. A failing name list leaves only the shown camera, and a failing lookup of FRONT
    // still leaves TOP turned.
    const std::vector<Case> cases = {
        {"shown view unreadable", "ProViewMatrixGet",
         {"begin_camera 'Current Creo camera'", unturned, "begin_camera 'FRONT'", turned, "begin_camera 'TOP'", turned}},
        {"no saved view names", "ProViewNamesGet", {"begin_camera 'Current Creo camera'", turned}},
        {"first saved view not found", "ProViewNameToView",
         {"begin_camera 'Current Creo camera'", turned, "begin_camera 'FRONT'", unturned, "begin_camera 'TOP'",
          turned}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session().failCall(c.failing);
        EXPECT_EQ(recordedCameras(bracket_), c.expected);
    }

    // A count of 2 fails the shown view's read and then FRONT's, so only TOP keeps its turn.
    session().failCall("ProViewMatrixGet", 2);
    EXPECT_EQ(recordedCameras(bracket_),
              (std::vector<std::string>{"begin_camera 'Current Creo camera'", unturned, "begin_camera 'FRONT'", unturned,
                                        "begin_camera 'TOP'", turned}))
        << "a saved view whose matrix fails";
}

TEST_F(Cameras, AMatrixWithoutScaleGivesAnUnturnedCamera) {
    Matrix flat = quarterTurnMoved();
    // A zero first row has no length, so there is no scale to take out, and the camera gets the
    // identity transform.
    flat[0] = {0, 0, 0, 0};
    session().setCurrentView(bracket_, flat);
    EXPECT_EQ(recordedCameras(bracket_), (std::vector<std::string>{"begin_camera 'Current Creo camera'",
                                                                    "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"}));
}

// A line holds 80 characters, and the ANSI code page gives one byte each:
// every name Creo hands over arrives whole in the 128 bytes of a camera
// name. The cut of longer text is the converter's, shown below.
TEST_F(Cameras, ViewNamesOfEveryLengthCreoHoldsArriveWhole) {
    // PRO_LINE_SIZE - 1 characters is the longest name that leaves room for the terminator.
    const std::wstring longest(PRO_LINE_SIZE - 1, L'V');
    session().addView(bracket_, longest, standin::toolkit::identityMatrix());
    session().addView(bracket_, L"\u00c9L\u00c9VATION", standin::toolkit::identityMatrix());
    const std::vector<std::string> sent = recordedCameras(bracket_);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2], "begin_camera '" + std::string(PRO_LINE_SIZE - 1, 'V') + "'");
    EXPECT_EQ(sent[4], "begin_camera '\xc9L\xc9VATION'") << "Windows-1252";
}

// ------------------------------------------------------------ names cut

TEST(AnsiCut, NamesLongerThanTheBufferAreCutOnAWholeCharacter) {
    // Text is cut to bytes - 1 characters followed by a terminator. 128 or 500 characters in 128
    // bytes give 127, 3 bytes give "ab", and 1 byte gives only the terminator. Each character
    // outside the code page becomes one '?'.
    struct Case {
        std::wstring text;
        int bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::wstring(127, L'a'), 128, std::string(127, 'a')},
        {std::wstring(128, L'a'), 128, std::string(127, 'a')},
        {std::wstring(500, L'b'), 128, std::string(127, 'b')},
        {L"FRONT", 128, "FRONT"},
        {L"", 128, ""},
        {L"\u4e2d\u6587", 128, "??"},
        {L"abc", 1, ""},
        {L"abc", 3, "ab"},
        // A pair of surrogates across the cut goes whole or not at all.
        {std::wstring(126, L'a') + wchar_t(0xD83D) + wchar_t(0xDE00), 128, std::string(126, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Eight spare '#' bytes past the given size show any write beyond it.
        std::vector<char> out(static_cast<std::size_t>(c.bytes) + 8, '#');
        wideToAnsiCut(c.text.c_str(), out.data(), c.bytes);
        EXPECT_EQ(std::string(out.data()), c.expected);
        EXPECT_EQ(out[static_cast<std::size_t>(c.bytes)], '#') << "nothing written past the buffer";
    }
    char out[4] = {'x', 'x', 'x', 'x'};
    wideToAnsiCut(nullptr, out, 4);
    // Null text still gets the terminator, so the buffer reads as empty.
    EXPECT_EQ(out[0], '\0');
}

// -------------------------------------------------------------- inverse

Matrix4 product(const Matrix4& a, const Matrix4& b) {
    // Plain row-by-column product: p[r][c] is the sum over k of a[r][k] × b[k][c]. p is zeroed
    // first so the sums start from 0.
    Matrix4 p = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) p[r][c] += a[r][k] * b[k][c];
        }
    }
    return p;
}

TEST(RigidTransform, InversesOfPlacements) {
    struct Case {
        const char* what;
        Matrix4 in;
        Matrix4 inverse;
    };
    // Exact comparison holds because every expected value is exact in binary: the translation
    // negated, and 0.5 for a uniform scale of 2.
    const std::vector<Case> cases = {
        {"identity", identityMatrix4(), identityMatrix4()},
        {"translation", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}},
         {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}}}},
        {"uniform scale", {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}},
         {{{0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 out = {};
        EXPECT_TRUE(invertRigidTransform(c.in, out));
        EXPECT_EQ(out, c.inverse);
    }
}

TEST(RigidTransform, RotationAndTranslationTimesInverseIsTheIdentity) {
    // A turn of 0.7 radians about z plus a move. Sine and cosine round, so the product with the
    // inverse is checked against the identity within 1e-12 rather than exactly.
    const double a = 0.7;
    const Matrix4 in = {{{std::cos(a), std::sin(a), 0, 0}, {-std::sin(a), std::cos(a), 0, 0}, {0, 0, 1, 0}, {4, -5, 6, 1}}};
    Matrix4 out = {};
    ASSERT_TRUE(invertRigidTransform(in, out));
    const Matrix4 p = product(in, out);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[r][c], r == c ? 1.0 : 0.0, 1e-12) << r << "," << c;
    }
}

TEST(RigidTransform, ARowZeroWithoutLengthLeavesTheOutputAlone) {
    Matrix4 in = identityMatrix4();
    in[0] = {0, 0, 0, 1};
    // Filled with 9s so that any write on the failing path shows against the copy kept in before.
    Matrix4 out = {{{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}};
    const Matrix4 before = out;
    EXPECT_FALSE(invertRigidTransform(in, out));
    EXPECT_EQ(out, before);
}

}  // namespace
