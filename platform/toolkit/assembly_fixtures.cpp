/*
 * Builds test assemblies in the global session. addTwoLevelAssembly makes four grid parts, an AXLE
 * subassembly holding WHEEL, and a CAR holding two brackets, the axle, the lamp and the spare,
 * together with two layers and one simplified representation. twoLevelFrameFile writes frame text
 * that addresses parts by the same component ids. addGeneratedAssembly reaches a requested
 * occurrence count with subassemblies of fixed fanout, then places the rest directly under the
 * top.
 */
#include "platform/toolkit/assembly_fixtures.h"

#include <stdexcept>

#include "platform/toolkit/solid_fixtures.h"

namespace standin {
namespace toolkit {
TwoLevelAssembly addTwoLevelAssembly() {
    Session& s = session();
    TwoLevelAssembly made;
    made.bracket = addGridSolid(L"BRACKET", 2, 1, 1, 2);
    made.wheel = addGridSolid(L"WHEEL", 1, 2, 1, 1);
    made.lamp = addGridSolid(L"LAMP", 1, 1, 1, 1);
    made.spare = addGridSolid(L"SPARE", 1, 1, 1, 1);

    made.axle = s.addAssembly(L"AXLE", L"mm");
    s.addFeature(made.axle, 1);
    // AXLE has a surface and tessellation of its own in addition to its WHEEL component.
    s.setTessellation(s.addSurface(made.axle, 1, 1), TessScript::mesh(gridMesh(1, 1, 2)));
    // Component id 21 is the wheel inside the axle, so the path (13 21) in the frame text means
    // CAR's component 13 and then AXLE's 21.
    s.addComponent(made.axle, 21, made.wheel, translationMatrix(0, 5));

    made.car = s.addAssembly(L"CAR", L"mm");
    s.addComponent(made.car, 11, made.bracket, translationMatrix(10));
    s.addComponent(made.car, 12, made.bracket, translationMatrix(20));
    s.addComponent(made.car, 13, made.axle, translationMatrix(30));
    s.addComponent(made.car, 14, made.lamp, translationMatrix(40));
    s.addComponent(made.car, 15, made.spare, translationMatrix(50));
    s.addFeature(made.car, 16);
    // HIDDEN lists feature 14, the lamp's component, and SHOWN lists 11 and 12, the two brackets.
    s.addLayer(made.car, L"HIDDEN", 2, {LayerItem{kItemFeature, 14}});
    s.addLayer(made.car, L"SHOWN", 1, {LayerItem{kItemFeature, 11}, LayerItem{kItemFeature, 12}});
    SimprepItem noSpare;
    // The item's path is the single id 15, CAR's spare component.
    noSpare.pathIds = {15};
    noSpare.pathSize = 1;
    noSpare.action.type = 3;
    s.addSimprep(made.car, 4, L"NO_SPARE", 2, {noSpare});
    return made;
}

std::string twoLevelFrameFile() {
    std::string text = "parts: 2\nframes: 3\n";
    for (int frame = 0; frame < 3; ++frame) {
        text += "MaFrame " + std::to_string(frame + 1) + "\n";
        // Across frames 1 to 3, the last three numbers of part 1's line are 10 0 0, 11 0 0 and 12
        // 0 0.
        text += "Part: 1 (11) 1 0 0 0 1 0 0 0 1 " + std::to_string(10 + frame) + " 0 0\n";
        // Part 2's last three numbers are 30 5 0, 30 7 0 and 30 9 0, one step of 2 per frame.
        text += "Part: 2 (13 21) 1 0 0 0 1 0 0 0 1 30 " + std::to_string(5 + 2 * frame) + " 0\n";
    }
    return text;
}

GeneratedAssembly addGeneratedAssembly(const std::wstring& name, int components, int fanout, int distinctParts,
                                       int surfaces, int cells) {
    // distinctParts 0 would leave no part to index and make the modulo below divide by zero.
    if (components < 0 || fanout < 1 || distinctParts < 1) throw std::invalid_argument("generated assembly sizes");
    Session& s = session();
    GeneratedAssembly made;
    for (int i = 0; i < distinctParts; ++i) {
        made.parts.push_back(addGridSolid(name + L"P" + std::to_wstring(i), surfaces, cells, cells, 2));
    }
    made.top = s.addAssembly(name, L"mm");
    int nextPart = 0;
    // Parts are used in turn, wrapping after the last, and each placement counts as one
    // occurrence.
    auto placePart = [&](ProMdl assembly, int featureId, double x, double y) {
        s.addComponent(assembly, featureId, made.parts[static_cast<std::size_t>(nextPart)], translationMatrix(x, y));
        nextPart = (nextPart + 1) % distinctParts;
        ++made.occurrences;
    };
    int featureId = 1;
    int subCount = 0;
    // A subassembly is added only while fanout + 1 occurrences still fit, counting its parts and
    // itself. With components 10 and fanout 3, occurrences go 0 to 4 to 8; then 2 < 4 stops the
    // loop.
    while (components - made.occurrences >= fanout + 1) {
        ProMdl sub = s.addAssembly(name + L"S" + std::to_wstring(subCount), L"mm");
        for (int j = 0; j < fanout; ++j) placePart(sub, j + 1, j * 2.0, 0);
        // Feature ids inside each subassembly restart at 1, while the top's ids keep increasing
        // across subassemblies and the direct parts after them.
        s.addComponent(made.top, featureId++, sub, translationMatrix(0, subCount * 3.0));
        ++made.occurrences;
        ++subCount;
    }
    while (made.occurrences < components) placePart(made.top, featureId++, made.occurrences * 2.0, -3);
    // The leftover occurrences, 2 in the example above, sit directly under the top at y -3, with x
    // equal to twice the occurrence count at placement.
    return made;
}

}  // namespace toolkit
}  // namespace standin
