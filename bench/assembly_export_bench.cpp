// The plug-in's export of large assemblies, each figure against a baseline
// measured in the same run.
//
//   BM_ExportAssembly/1000   a full Export of 1000 components against the
//                            scene-file writer alone writing the same groups,
//                            transforms and meshes (read back from the export),
//                            the two in alternating turns of each iteration;
//                            counters: ratio = export time / writer time
//                            (target at most 2), cpu_ratio = the same in the
//                            thread's processor time (steadier on a shared
//                            machine), and
//                            the bytes of both
//   BM_UpdateBytes/1000      the bytes an Update sends after one part (placed
//                            once) was edited, over the bytes of a full send;
//                            counter: update_over_full (target at most 1/500)
//   BM_TraversalGrowth       Export of 10^2, 10^3 and 10^4 components of one
//                            small surface each, in the same iteration;
//                            counters: per-component time at each size and the
//                            ratios time(10^3)/time(10^2), time(10^4)/time(10^3)
//                            (linear growth: about 10)
//
// Scenes go to files in /dev/shm. The Update is the walk Update makes,
// written to a file instead of a renderer: the same statements without the
// transport.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "LightFactory.h"
#include "bench_support.h"
#include "noxScene_api.h"
#include "noxSceneapi_oo.h"
#include "creo_plugin/AssemblyTraversal.h"
#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "platform/renderer/scene_model.h"
#include "platform/toolkit/assembly_fixtures.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/solid_fixtures.h"

namespace {

using namespace standin::toolkit;
namespace vt = noxScene_value_type;

using bench_support::secondsOf;
using bench_support::shmPath;

double cpuSecondsOf(const std::function<void()>& work, double& wall) {
    const double start = bench_support::threadSeconds();
    wall += secondsOf(work);
    return bench_support::threadSeconds() - start;
}

std::size_t fileSize(const std::string& path) {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : static_cast<std::size_t>(size);
}

PluginState& freshState() {
    releasePluginState();
    PluginState& state = *getPluginState();
    state.settings.includeNURBS = false;
    return state;
}

void exportTo(PluginState& state, const std::string& path) {
    state.setExportPath(std::wstring(path.begin(), path.end()));
    exportToSceneFile(state);
}

template <typename T>
void sendArray(noxScene_api& api, const char* name, int code, const std::vector<T>& values, std::size_t count) {
    const noxScene_array array{values.data(), static_cast<std::int32_t>(count)};
    api.set_parameter(name, vt::ARRAY | code, &array);
}

// The writer alone: the groups, flags, transforms and meshes of a scene.
void writeGroup(nox::noxSceneapi_oo& wrapper, const renderer::Group& group) {
    noxScene_api& api = *wrapper.get_api();
    wrapper.begin_group(group.name);
    if (group.hasFlags) api.set_flags(group.flags);
    for (const renderer::Group& child : group.groups) writeGroup(wrapper, child);
    for (const renderer::Object& object : group.objects) {
        api.begin_object(object.name.c_str(), true);
        api.begin_geometry("triangles");
        const renderer::Mesh& mesh = object.mesh;
        sendArray(api, "vertices", vt::FLOAT3, mesh.vertices, mesh.vertices.size() / 3);
        if (!mesh.normals.empty()) sendArray(api, "normals", vt::FLOAT3, mesh.normals, mesh.normals.size() / 3);
        if (!mesh.uvs.empty()) sendArray(api, "uv_tex", vt::FLOAT, mesh.uvs, mesh.uvs.size());
        sendArray(api, "triangles", vt::INT, mesh.triangles, mesh.triangles.size());
        api.end_geometry();
        api.end_object();
    }
    api.transform(group.transform.data());
    wrapper.end_group();
}

void writeAlone(const renderer::Scene& scene, const std::string& path) {
    nox::LightFileFactory factory(path);
    nox::noxSceneapi_oo wrapper(&factory);
    wrapper.get_api()->set_format_flags(2);
    for (const renderer::Group& group : scene.root.groups) writeGroup(wrapper, group);
}

void BM_ExportAssembly(benchmark::State& bench) {
    session().reset();
    session().setQuietCallLog(true);
    GeneratedAssembly assembly = addGeneratedAssembly(L"GEN", static_cast<int>(bench.range(0)), 10, 5, 6, 8);
    session().setCurrent(assembly.top);
    PluginState& state = freshState();
    const std::string exported = shmPath("export.vlb");
    const std::string alone = shmPath("alone.vlb");
    exportTo(state, exported);
    renderer::Scene scene;
    renderer::ReadError error;
    if (!renderer::readSceneFile(exported, scene, error)) bench.SkipWithError(error.message().c_str());
    double exportSeconds = 0;
    double writerSeconds = 0;
    double exportCpu = 0;
    double writerCpu = 0;
    bool exportFirst = true;  // turns alternate, so neither profits from the other's warm caches
    for (auto _ : bench) {
        if (!exportFirst) writerCpu += cpuSecondsOf([&] { writeAlone(scene, alone); }, writerSeconds);
        exportCpu += cpuSecondsOf([&] { exportTo(state, exported); }, exportSeconds);
        if (exportFirst) writerCpu += cpuSecondsOf([&] { writeAlone(scene, alone); }, writerSeconds);
        exportFirst = !exportFirst;
    }
    if (!bench.error_occurred()) {  // a skipped run measured nothing to divide
        bench.counters["ratio"] = exportSeconds / writerSeconds;
        bench.counters["cpu_ratio"] = exportCpu / writerCpu;
    }
    bench.counters["export_bytes"] = static_cast<double>(fileSize(exported));
    bench.counters["writer_bytes"] = static_cast<double>(fileSize(alone));
    std::remove(exported.c_str());
    std::remove(alone.c_str());
    releasePluginState();
    session().reset();
}
// With --benchmark_repetitions=N: the ratio's min, median and max over the runs.
BENCHMARK(BM_ExportAssembly)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench_support::addMinAndMax);

// The walk of one Update into a file, after the stamps of a full send.
void walkInto(PluginState& state, ProMdl model, const std::string& path) {
    nox::LightFileFactory factory(path);
    nox::noxSceneapi_oo wrapper(&factory);
    state.sceneWrapper = &wrapper;
    SimprepActionMap actions;
    TraversalFrame root;
    root.simprepActionsRef = &actions;
    wrapper.begin_group("GEN");
    exportModelTree(state, model, 5, root, "GEN");
    wrapper.end_group();
    state.sceneWrapper = nullptr;
}

void BM_UpdateBytes(benchmark::State& bench) {
    session().reset();
    session().setQuietCallLog(true);
    const int components = static_cast<int>(bench.range(0));
    GeneratedAssembly assembly = addGeneratedAssembly(L"GEN", components - 1, 10, 5, 6, 8);
    ProMdl edited = addGridSolid(L"EDITED", 6, 8, 8, 2);
    session().addComponent(assembly.top, 100000, edited);
    session().setCurrent(assembly.top);
    PluginState& state = freshState();
    const std::string full = shmPath("full.vlb");
    const std::string update = shmPath("update.vlb");
    for (auto _ : bench) {
        state.versionStamps.clear();
        state.updateInProgress = false;
        walkInto(state, assembly.top, full);
        session().touch(edited);
        state.updateInProgress = true;
        walkInto(state, assembly.top, update);
        state.updateInProgress = false;
    }
    const double fullBytes = static_cast<double>(fileSize(full));
    const double updateBytes = static_cast<double>(fileSize(update));
    bench.counters["full_bytes"] = fullBytes;
    bench.counters["update_bytes"] = updateBytes;
    bench.counters["update_over_full"] = updateBytes / fullBytes;
    bench.counters["full_over_update"] = fullBytes / updateBytes;
    std::remove(full.c_str());
    std::remove(update.c_str());
    releasePluginState();
    session().reset();
}
BENCHMARK(BM_UpdateBytes)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TraversalGrowth(benchmark::State& bench) {
    session().reset();
    session().setQuietCallLog(true);
    const int sizes[] = {100, 1000, 10000};
    ProMdl tops[3];
    for (int i = 0; i < 3; ++i) {
        tops[i] = addGeneratedAssembly(L"GEN" + std::to_wstring(i), sizes[i], 10, 5, 1, 1).top;
    }
    PluginState& state = freshState();
    const std::string path = shmPath("growth.vlb");
    double seconds[3] = {0, 0, 0};
    for (auto _ : bench) {
        for (int i = 0; i < 3; ++i) {
            session().setCurrent(tops[i]);
            seconds[i] += secondsOf([&] { exportTo(state, path); });
        }
    }
    const double runs = static_cast<double>(bench.iterations());
    for (int i = 0; i < 3; ++i) {
        bench.counters["us_per_component_" + std::to_string(sizes[i])] = seconds[i] / runs / sizes[i] * 1e6;
    }
    bench.counters["ratio_1000_over_100"] = seconds[1] / seconds[0];
    bench.counters["ratio_10000_over_1000"] = seconds[2] / seconds[1];
    std::remove(path.c_str());
    releasePluginState();
    session().reset();
}
BENCHMARK(BM_TraversalGrowth)->Unit(benchmark::kMillisecond);

}  // namespace
