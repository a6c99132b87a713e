#pragma once
// Shared by the NURBS and trim-loop tests: a plug-in state whose scene
// wrapper records every call and keeps the values of the parameters sent,
// hand-made UV curves as curve records, and the rules the trim arrays obey.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/TrimLoop.h"
#include "platform/toolkit/fixtures_nurbs.h"
#include "tests/creo_plugin/test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace nurbs_test {

using standin::toolkit::CurveData;
using standin::toolkit::fixtures::UvPoint;

// Keeps, beside the recorded lines, the values of every parameter by name
// (the last one sent under a name wins).
class CapturingScene : public scene_test::RecordingScene {
public:
    std::map<std::string, std::vector<double>> doubles;
    std::map<std::string, std::vector<int>> ints;

    bool set_parameter(const char* name, int type, const void* value) override {
        namespace vt = noxScene_value_type;
        const std::string key = name != nullptr ? name : "";
        if (value != nullptr && type == (vt::ARRAY | vt::DOUBLE)) {
            const auto* array = static_cast<const noxScene_array*>(value);
            const auto* first = static_cast<const double*>(array->data);
            doubles[key].assign(first, first + array->count);
        } else if (value != nullptr && type == (vt::ARRAY | vt::INT)) {
            const auto* array = static_cast<const noxScene_array*>(value);
            const auto* first = static_cast<const std::int32_t*>(array->data);
            ints[key].assign(first, first + array->count);
        } else if (value != nullptr && type == vt::DOUBLE) {
            doubles[key] = {*static_cast<const double*>(value)};
        } else if (value != nullptr && type == vt::INT) {
            ints[key] = {*static_cast<const int*>(value)};
        }
        return RecordingScene::set_parameter(name, type, value);
    }

    // The recorded lines from the first that starts with `head` on.
    std::vector<std::string> from(const std::string& head) const {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].rfind(head, 0) == 0) return {calls.begin() + static_cast<std::ptrdiff_t>(i), calls.end()};
        }
        return {};
    }
};

class CapturingFactory : public nox::LightFactory {
public:
    noxScene_api* create() override { return &scene; }
    void on_attach(nox::noxSceneapi_oo*) override {}
    void release() override {}
    CapturingScene scene;
};

// A plug-in test with the state's scene wrapper over a capturing scene;
// every test ends with nothing held from the TOOLKIT and no misuse.
class NurbsTest : public testing_support::PluginTest {
protected:
    NurbsTest() : state(*getPluginState()), wrapper_(new nox::noxSceneapi_oo(&factory_)) {
        state.sceneWrapper = wrapper_.get();
        scene().calls.clear();
    }
    ~NurbsTest() override { state.sceneWrapper = nullptr; }

    void TearDown() override {
        auto& s = standin::toolkit::session();
        EXPECT_EQ(s.liveAllocationCount(), 0u) << "the TOOLKIT still holds allocations of the plug-in";
        EXPECT_TRUE(s.misuses().empty()) << (s.misuses().empty() ? "" : s.misuses().front());
    }

    CapturingScene& scene() { return factory_.scene; }
    standin::toolkit::Session& session() { return standin::toolkit::session(); }

    PluginState& state;

private:
    CapturingFactory factory_;
    std::unique_ptr<nox::noxSceneapi_oo> wrapper_;
};

// A curve record holding `data`, the caller's to release.
inline ProCurvedata* curveRecord(const CurveData& data) {
    ProCurvedata* curve = standin::toolkit::fixtures::newCurveRecord(data);
    EXPECT_NE(curve, nullptr);
    return curve;
}

inline ProCurvedata* lineRecord(UvPoint from, UvPoint to) {
    return curveRecord(standin::toolkit::fixtures::uvLine(from, to));
}

// What a curve record holds now.
inline CurveData curveOf(ProCurvedata* curve) {
    return standin::toolkit::session().ledger().findValue<pro_curvedata>(standin::toolkit::Allocation::CurveRecord, curve)->curve;
}

// First and last control point of every curve, as "u,v>u,v".
inline std::vector<std::string> endsOf(const TrimLoop& loop) {
    std::vector<std::string> ends;
    for (ProCurvedata* curve : loop) {
        const CurveData data = curveOf(curve);
        char text[128];
        std::snprintf(text, sizeof text, "%g,%g>%g,%g", data.points.front()[0], data.points.front()[1],
                      data.points.back()[0], data.points.back()[1]);
        ends.push_back(text);
    }
    return ends;
}

inline void release(TrimLoop& loop) {
    for (ProCurvedata* curve : loop) ProCurvedataMemoryFree(curve);
    loop.clear();
}

// The sums that tie the trim arrays together.
inline void expectConsistentTrimArrays(const MeshBuffers& b) {
    EXPECT_EQ(b.trimNedges.size(), b.trimInside.size());
    const long curves = std::accumulate(b.trimNedges.begin(), b.trimNedges.end(), 0L);
    EXPECT_EQ(static_cast<std::size_t>(curves), b.edgeOrder.size());
    EXPECT_EQ(b.edgeOrder.size(), b.edgeNknots.size());
    EXPECT_EQ(b.edgeOrder.size(), b.edgeMin.size());
    EXPECT_EQ(b.edgeOrder.size(), b.edgeMax.size());
    const long knots = std::accumulate(b.edgeNknots.begin(), b.edgeNknots.end(), 0L);
    EXPECT_EQ(static_cast<std::size_t>(knots), b.edgeKnot.size());
    EXPECT_EQ(b.edgeUvw.size() % 3, 0u);
}

}  // namespace nurbs_test
