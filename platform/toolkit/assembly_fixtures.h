#pragma once
// Ready-made assemblies for tests, the host and benchmarks: a two-level
// assembly that exercises every rule of the walk, and a generator of large
// assemblies of nested sub-assemblies placing a few parts many times.

#include <string>

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {

// "CAR" (mm), feature by feature:
//   11, 12  BRACKET placed twice (two surfaces, two looks)
//   13      sub-assembly AXLE: a surface of its own, and 21 WHEEL
//   14      LAMP, on the layer "HIDDEN" whose display status hides it
//   15      SPARE, which the representation "NO_SPARE" leaves out
//   16      a datum feature, no component
// The representation "NO_SPARE" (id 4, default action 2, the only one) hides
// 15. Every placement moves its component along x, so each one stands apart.
struct TwoLevelAssembly {
    ProMdl car = nullptr;
    ProMdl axle = nullptr;
    ProMdl bracket = nullptr;
    ProMdl wheel = nullptr;
    ProMdl lamp = nullptr;
    ProMdl spare = nullptr;
};
TwoLevelAssembly addTwoLevelAssembly();

// The frame file of the fixture: three frames moving BRACKET (11) and
// WHEEL (13 21).
std::string twoLevelFrameFile();

// An assembly of `components` component occurrences in all: sub-assemblies
// of `fanout` parts each (the sub-assembly counts as one occurrence), and
// whatever is left placed directly; the parts are `distinctParts` grid
// solids of `surfaces` surfaces of `cells` x `cells` cells, placed again
// and again. Names are "GEN" plus a number.
struct GeneratedAssembly {
    ProMdl top = nullptr;
    std::vector<ProMdl> parts;
    int occurrences = 0;
};
GeneratedAssembly addGeneratedAssembly(const std::wstring& name, int components, int fanout = 10,
                                       int distinctParts = 5, int surfaces = 2, int cells = 2);

}  // namespace toolkit
}  // namespace standin
