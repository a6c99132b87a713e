// Export of a synthetic solid of 10^6 triangles (1000 surfaces of 1000
// pre-baked triangles each, in five appearances) through the file route,
// against the scene-file writer alone writing the same mesh objects, both
// into one writer on a file in /dev/shm, in the same iterations.
//
// Counters: ratio = export throughput / writer-alone throughput (target at
// least 0.55); cpu_ratio = the same in the thread's processor time, steadier
// on a shared machine; peak_bytes = the most heap the export held above what existed
// before it (first export of a fresh plug-in state); surface_mesh_bytes and
// group_mesh_bytes = float mesh arrays of the largest surface and of the
// largest material group, which the scene interface takes in one piece.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "LightFactory.h"
#include "bench_support.h"
#include "noxScene_api_file.h"
#include "noxSceneapi_oo.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SolidExport.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/solid_fixtures.h"

namespace {

std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};

void noteAllocation(void* block) {
    if (block == nullptr) return;
    const long long now = heapNow += static_cast<long long>(malloc_usable_size(block));
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    noteAllocation(block);
    return block;
}
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    heapNow -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

constexpr int kSurfaces = 1000;
constexpr int kColumns = 25;
constexpr int kRows = 20;  // 1000 triangles per surface
constexpr int kMaterials = 5;

// Hands the bench's writer to the wrapper and keeps it.
class BorrowedWriter : public nox::LightFactory {
public:
    explicit BorrowedWriter(noxScene_api* api) : api_(api) {}
    noxScene_api* create() override { return api_; }
    void on_attach(nox::noxSceneapi_oo*) override {}
    void release() override {}

private:
    noxScene_api* api_;
};

// One scene call of a mesh object, kept to be sent again.
struct MeshCall {
    enum Kind { BeginObject, BeginGeometry, Array, EndGeometry, EndObject } kind;
    std::string name;
    int type = 0;
    std::vector<char> bytes;
    int count = 0;
};

// A writer to nowhere that keeps the mesh objects' calls.
class MeshRecorder : public noxScene_api_file {
public:
    MeshRecorder() : noxScene_api_file(nullptr, true) {}
    std::vector<MeshCall> calls;

    bool begin_object(const char* name, bool inline_object) override {
        calls.push_back({MeshCall::BeginObject, name, 0, {}, 0});
        return noxScene_api_file::begin_object(name, inline_object);
    }
    bool begin_geometry(const char* kind) override {
        calls.push_back({MeshCall::BeginGeometry, kind, 0, {}, 0});
        return noxScene_api_file::begin_geometry(kind);
    }
    bool set_parameter(const char* name, int type, const void* value) override {
        if ((type & noxScene_value_type::ARRAY) != 0 && !calls.empty()) {
            const auto* array = static_cast<const noxScene_array*>(value);
            const int element = type & ~noxScene_value_type::ARRAY;
            const std::size_t size = element == noxScene_value_type::FLOAT3 ? 12 : 4;
            const char* data = static_cast<const char*>(array->data);
            calls.push_back({MeshCall::Array, name, type, std::vector<char>(data, data + size * array->count),
                             array->count});
        }
        return noxScene_api_file::set_parameter(name, type, value);
    }
    void end_geometry() override {
        calls.push_back({MeshCall::EndGeometry, "", 0, {}, 0});
        noxScene_api_file::end_geometry();
    }
    void end_object() override {
        calls.push_back({MeshCall::EndObject, "", 0, {}, 0});
        noxScene_api_file::end_object();
    }
};

void replay(noxScene_api& api, const std::vector<MeshCall>& calls) {
    for (const MeshCall& call : calls) {
        switch (call.kind) {
            case MeshCall::BeginObject: api.begin_object(call.name.c_str(), true); break;
            case MeshCall::BeginGeometry: api.begin_geometry(call.name.c_str()); break;
            case MeshCall::Array: {
                const noxScene_array array{call.bytes.data(), call.count};
                api.set_parameter(call.name.c_str(), call.type, &array);
                break;
            }
            case MeshCall::EndGeometry: api.end_geometry(); break;
            case MeshCall::EndObject: api.end_object(); break;
        }
    }
}

void exportOnce(noxScene_api& api, ProMdl part) {
    BorrowedWriter factory(&api);
    nox::noxSceneapi_oo wrapper(&factory);
    PluginState& state = *getPluginState();
    state.settings.includeNURBS = false;
    state.sceneWrapper = &wrapper;
    ComponentPath top{};
    ProAsmcomppathInit(part, nullptr, 0, &top);
    exportSolid(state, part, top, top, "SYNTH", identityMatrix4(), true);
    state.sceneWrapper = nullptr;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SolidExport(benchmark::State& bench) {
    auto& session = standin::toolkit::session();
    session.reset();
    session.setQuietCallLog(true);
    releasePluginState();
    ProMdl part = standin::toolkit::addGridSolid(L"SYNTH", kSurfaces, kColumns, kRows, kMaterials);

    // The first export of a fresh state, to a writer that keeps nothing: its
    // peak heap. Then the mesh objects, for the writer alone.
    long long peak = 0;
    {
        noxScene_api_file nowhere(nullptr, true);
        getPluginState();
        const long long before = heapNow.load();
        heapPeak = before;
        exportOnce(nowhere, part);
        peak = heapPeak.load() - before;
    }
    MeshRecorder recorder;
    exportOnce(recorder, part);

    const std::string path = "/dev/shm/solid_export_bench_" + std::to_string(getpid()) + ".vlb";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        bench.SkipWithError("cannot open the output");
        return;
    }
    noxScene_api_file writer(file, true);
    writer.set_format_flags(noxScene_api_file::FORMAT_BINARY_ARRAYS);
    double exportTotal = 0, writerTotal = 0, exportCpu = 0, writerCpu = 0;
    long long iteration = 0;
    for (auto _ : bench) {
        double exportTime = 0, writerTime = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool exportTurn = (turn == 0) == (iteration % 2 == 0);
            std::fseek(file, 0, SEEK_SET);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = bench_support::threadSeconds();
            if (exportTurn) {
                exportOnce(writer, part);
            } else {
                replay(writer, recorder.calls);
            }
            std::fflush(file);
            (exportTurn ? exportTime : writerTime) = secondsSince(start);
            (exportTurn ? exportCpu : writerCpu) += bench_support::threadSeconds() - cpuStart;
        }
        bench.SetIterationTime(exportTime);
        exportTotal += exportTime;
        writerTotal += writerTime;
        ++iteration;
    }
    std::fclose(file);
    std::remove(path.c_str());

    const double vertices = (kColumns + 1.0) * (kRows + 1.0);
    const double triangles = 2.0 * kColumns * kRows;
    const double surfaceBytes = vertices * (3 + 3 + 2) * 4 + triangles * 3 * 4;
    bench.counters["ratio"] = writerTotal / exportTotal;
    bench.counters["cpu_ratio"] = writerCpu / exportCpu;
    bench.counters["triangles"] = triangles * kSurfaces;
    bench.counters["peak_bytes"] = static_cast<double>(peak);
    bench.counters["surface_mesh_bytes"] = surfaceBytes;
    bench.counters["group_mesh_bytes"] = surfaceBytes * ((kSurfaces + kMaterials - 1) / kMaterials);
    bench.counters["tessellation_calls"] = static_cast<double>(session.callCount("ProSurfaceTessellationGet"));
    session.reset();
    releasePluginState();
}

// With --benchmark_repetitions=N: the ratio's min, median and max over the runs.
BENCHMARK(BM_SolidExport)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Apply(bench_support::addMinAndMax);

}  // namespace
