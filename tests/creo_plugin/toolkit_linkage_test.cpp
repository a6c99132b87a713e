// The TOOLKIT calls have C linkage, as a C library's: a module finds them in
// the TOOLKIT library by their plain names.

#include <gtest/gtest.h>

#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"

namespace {

class ToolkitLinkage : public testing::TestWithParam<const char*> {
protected:
    ToolkitLinkage() : library_(LoadLibraryW(standin::fromUtf8(VELLORA_TOOLKIT_LIBRARY).c_str())) {}
    ~ToolkitLinkage() override {
        if (library_ != nullptr) FreeLibrary(library_);
    }

    HMODULE library_;
};

TEST_P(ToolkitLinkage, CallIsFoundByItsCName) {
    ASSERT_NE(library_, nullptr);
    EXPECT_NE(GetProcAddress(library_, GetParam()), nullptr);
}

// One call of each area, with each kind of result.
INSTANTIATE_TEST_SUITE_P(OneCallPerArea, ToolkitLinkage,
                         testing::Values("ProArrayAlloc", "tkWideToChar", "tkCharToWide", "ProMessageToBuffer",
                                         "ProMdlCurrentGet", "ProVerstampEqual", "ProAsmcomppathInit",
                                         "ProSolidFeatVisit", "ProSurfaceAppearancepropsGet", "ProViewMatrixGet",
                                         "ProSolidSimprepVisit", "ProSelect", "ProLayeritemLayersGet",
                                         "ProCmdActionAdd", "ProBsplinedataInit", "ProBsplinesrfdataGet",
                                         "ProPartToProIntfData", "ProUIDialogActivate", "ProFileSave",
                                         "ProSolidBodiesCollect", "ProFacetVerticesGet",
                                         "ProSurfaceTessellationGet", "ProLayerItemInit"));

}  // namespace
