#pragma once
// The models the host opens: a small sample assembly that shows every kind
// of data the plug-in reads, and a generated assembly of any size.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/toolkit/session.h"

namespace host {

struct SampleFiles {
    std::filesystem::path folder;  // where the sample's texture and frame file go
};

// What a builder made: the top model, and every model by its name.
struct BuiltModels {
    ProMdl top = nullptr;
    std::vector<ProMdl> models;
};

// The sample assembly "SAMPLE" (mm): a cube part with two bodies, an exact
// bilinear surface per face with its trim loop, an appearance and a textured
// face; a plate part with its own appearance, placed twice; the stand-in's
// exact plate with a round hole as a washer on the cube; saved views, a
// simplified representation, a layer, and a frame file moving the cube
// (written into `files.folder` as "sample.fra", with the texture
// "sample_wood.png").
BuiltModels buildSampleAssembly(standin::toolkit::Session& session, const SampleFiles& files);

// "LARGE": `components` components in a square grid, each placing one of
// four parts made by the stand-in's exact grid solid: `surfaces` surfaces of
// `cells` x `cells` cells each (two triangles per cell) in three looks, each
// an exact trimmed patch as well.
BuiltModels buildLargeAssembly(standin::toolkit::Session& session, int components, int surfaces, int cells);

// Changes the named model as an edit in Creo would: its geometry moves and
// it gets a new version stamp.
void editModel(standin::toolkit::Session& session, ProMdl model);

}  // namespace host
