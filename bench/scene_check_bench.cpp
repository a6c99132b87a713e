// The stand-in renderer's check of a stored scene against the host's own
// streaming summary of the same file, measured in the same run.
//
//   BM_StoredSceneCheck/2000  the scene the plug-in exports of the host's
//                             `--model large 2000` (about 82 MB): the check
//                             as the renderer's child makes it (read back,
//                             preview drawn) and the summary the host prints
//                             after each export, in alternating turns of
//                             each iteration; counters: ratio = check time /
//                             summary time (the check also holds the whole
//                             scene and draws it: a few), read_ratio = the
//                             read back alone / summary time, check_s and
//                             summary_s per run, scene_bytes
//
// The scene and its picture go to files in /dev/shm.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "platform/host/sample_assembly.h"
#include "platform/host/scene_summary.h"
#include "platform/renderer/scene_check.h"
#include "platform/renderer/scene_model.h"
#include "platform/toolkit/session.h"

namespace {

using standin::toolkit::session;

using bench_support::secondsOf;
using bench_support::shmPath;

// The host's large model with its default parts (8 surfaces of 8 x 8 cells),
// exported with the plug-in's default settings.
void exportLargeModel(int components, const std::string& path) {
    session().reset();
    session().setQuietCallLog(true);
    const host::BuiltModels built = host::buildLargeAssembly(session(), components, 8, 8);
    session().setCurrent(built.top);
    releasePluginState();
    PluginState& state = *getPluginState();
    state.setExportPath(std::wstring(path.begin(), path.end()));
    exportToSceneFile(state);
    releasePluginState();
    session().reset();
}

void BM_StoredSceneCheck(benchmark::State& bench) {
    const std::string scene = shmPath("stored.txt");
    const std::string picture = shmPath("stored.png");
    exportLargeModel(static_cast<int>(bench.range(0)), scene);
    std::error_code failed;
    const auto bytes = std::filesystem::file_size(scene, failed);
    if (failed || bytes == 0) bench.SkipWithError("no scene exported");
    double checkSeconds = 0;
    double readSeconds = 0;
    double summarySeconds = 0;
    bool checkFirst = true;  // turns alternate, so neither profits from the other's warm caches
    for (auto _ : bench) {
        const auto summarize = [&] {
            if (!host::summarizeSceneFile(scene).read) bench.SkipWithError("the summary does not read the scene");
        };
        if (!checkFirst) summarySeconds += secondsOf(summarize);
        checkSeconds += secondsOf([&] {
            if (!renderer::checkStoredScene(scene, picture).readsBack) bench.SkipWithError("the check fails");
        });
        readSeconds += secondsOf([&] {
            renderer::Scene read;
            renderer::ReadError error;
            if (!renderer::readSceneFile(scene, read, error)) bench.SkipWithError(error.message().c_str());
        });
        if (checkFirst) summarySeconds += secondsOf(summarize);
        checkFirst = !checkFirst;
    }
    if (!bench.error_occurred()) {  // a skipped run measured nothing to divide
        bench.counters["ratio"] = checkSeconds / summarySeconds;
        bench.counters["read_ratio"] = readSeconds / summarySeconds;
        bench.counters["check_s"] = checkSeconds / static_cast<double>(bench.iterations());
        bench.counters["summary_s"] = summarySeconds / static_cast<double>(bench.iterations());
    }
    bench.counters["scene_bytes"] = static_cast<double>(bytes);
    std::remove(scene.c_str());
    std::remove(picture.c_str());
}
BENCHMARK(BM_StoredSceneCheck)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
