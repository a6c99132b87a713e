// Throughput of the scene-file writer on triangle meshes, against a raw
// fwrite of the very same bytes measured in the same iterations.
//
//   BM_BinaryMesh/<triangles>/<sink>  binary runs; sink 0 = a file in /dev/shm (memory),
//                                     1 = a file in /tmp (disk page cache), 2 = /dev/null
//   BM_TextMesh/<triangles>           the same mesh with binary arrays off, to /dev/null
//   BM_TextFloats/<triangles>         only its float arrays (vertices, normals) as text
//
// One writer serves all iterations, as one writer serves a whole export; each
// iteration writes one mesh object from the start of the stream.
// /dev/null moves no data: there the binary ratio only compares the writer's
// few extra calls with one write call, not throughput.
//
// Counters: ratio = writer throughput / raw fwrite throughput; raw_bytes_per_second;
// floats_per_second and values_per_second (all scalars) written by the writer.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "noxScene_api_file.h"

namespace {

namespace vt = noxScene_value_type;

// A grid of 1000 columns: two triangles per cell, about half as many
// vertices as triangles, as a tessellated surface has.
struct Mesh {
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<int32_t> triangles;
    int32_t vertex_count = 0;
    int32_t triangle_count = 0;
};

const Mesh& mesh_of(int64_t triangles) {
    static std::map<int64_t, std::unique_ptr<Mesh>> meshes;
    std::unique_ptr<Mesh>& slot = meshes[triangles];
    if (slot) return *slot;
    slot.reset(new Mesh);
    Mesh& m = *slot;
    const int32_t columns = 1000;
    const int32_t rows = static_cast<int32_t>(triangles / (2 * columns));
    m.vertex_count = (columns + 1) * (rows + 1);
    m.triangle_count = 2 * columns * rows;
    m.vertices.reserve(3 * static_cast<size_t>(m.vertex_count));
    m.normals.reserve(3 * static_cast<size_t>(m.vertex_count));
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c <= columns; ++c) {
            m.vertices.insert(m.vertices.end(), {c * 0.013f, r * 0.0071f, 0.25f * static_cast<float>(c % 7)});
            m.normals.insert(m.normals.end(), {0.0f, 0.6f, 0.8f});
        }
    }
    m.triangles.reserve(3 * static_cast<size_t>(m.triangle_count));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            m.triangles.insert(m.triangles.end(), {a, b, e, a, e, d});
        }
    }
    return m;
}

void write_arrays(noxScene_api& w, const Mesh& m, bool with_triangles) {
    const noxScene_array vertices{m.vertices.data(), m.vertex_count};
    w.set_parameter("vertices", vt::ARRAY | vt::FLOAT3, &vertices);
    const noxScene_array normals{m.normals.data(), m.vertex_count};
    w.set_parameter("normals", vt::ARRAY | vt::FLOAT3, &normals);
    if (with_triangles) {
        const noxScene_array triangles{m.triangles.data(), 3 * m.triangle_count};
        w.set_parameter("triangles", vt::ARRAY | vt::INT, &triangles);
    }
}

// One mesh object as the plug-in sends it: object, geometry, three arrays.
void write_mesh(noxScene_api_file& w, const Mesh& m, bool with_triangles) {
    w.begin_object("mesh", true);
    w.begin_geometry("triangles");
    write_arrays(w, m, with_triangles);
    w.end_geometry();
    w.end_object();
}

// The exact bytes the writer produces, for the raw baseline.
std::string image_of(const Mesh& m, bool binary, bool with_triangles) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    {
        noxScene_api_file w(memory, binary);
        w.set_format_flags(binary ? 2 : 0);
        write_mesh(w, m, with_triangles);
    }
    std::fclose(memory);
    std::string image(buffer, size);
    std::free(buffer);
    return image;
}

enum Sink { MEMORY_FILE = 0, DISK_FILE = 1, DEV_NULL = 2 };

struct Output {
    FILE* file = nullptr;
    std::string path;
    explicit Output(Sink sink) {
        const std::string name = "/scene_writer_bench_" + std::to_string(getpid()) + ".vlb";
        path = sink == DEV_NULL ? "/dev/null" : sink == MEMORY_FILE ? "/dev/shm" + name : "/tmp" + name;
        file = std::fopen(path.c_str(), "wb");
    }
    ~Output() {
        if (file) std::fclose(file);
        if (path != "/dev/null") std::remove(path.c_str());
    }
    void rewind() { std::fseek(file, 0, SEEK_SET); }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the writer and the raw fwrite of its bytes in the same iterations,
// alternating which goes first; the benchmark's own time is the writer's.
void measure(benchmark::State& state, const Mesh& m, bool binary, bool with_triangles, Sink sink) {
    const std::string image = image_of(m, binary, with_triangles);
    Output out(sink);
    if (!out.file) {
        state.SkipWithError("cannot open the output");
        return;
    }
    // The file's pages exist before the first timed write.
    std::fwrite(image.data(), 1, image.size(), out.file);
    std::fflush(out.file);
    noxScene_api_file w(out.file, binary);
    w.set_format_flags(binary ? 2 : 0);
    double writer_total = 0, raw_total = 0;
    int64_t iteration = 0;
    for (auto _ : state) {
        double writer_time = 0, raw_time = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool writer_turn = (turn == 0) == (iteration % 2 == 0);
            out.rewind();
            const auto start = std::chrono::steady_clock::now();
            if (writer_turn) {
                write_mesh(w, m, with_triangles);
            } else {
                std::fwrite(image.data(), 1, image.size(), out.file);
            }
            std::fflush(out.file);
            (writer_turn ? writer_time : raw_time) = seconds_since(start);
        }
        state.SetIterationTime(writer_time);
        writer_total += writer_time;
        raw_total += raw_time;
        ++iteration;
    }
    state.SetBytesProcessed(static_cast<int64_t>(image.size()) * state.iterations());
    state.counters["ratio"] = raw_total / writer_total;
    state.counters["raw_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(image.size()) * static_cast<double>(state.iterations()) / raw_total);
    state.counters["triangles"] = m.triangle_count;
    const double floats = 6.0 * m.vertex_count;
    const double values = floats + (with_triangles ? 3.0 * m.triangle_count : 0.0);
    state.counters["floats_per_second"] =
        benchmark::Counter(floats * static_cast<double>(state.iterations()) / writer_total);
    state.counters["values_per_second"] =
        benchmark::Counter(values * static_cast<double>(state.iterations()) / writer_total);
}

void BM_BinaryMesh(benchmark::State& state) {
    measure(state, mesh_of(state.range(0)), true, true, static_cast<Sink>(state.range(1)));
}

void BM_TextMesh(benchmark::State& state) { measure(state, mesh_of(state.range(0)), false, true, DEV_NULL); }

void BM_TextFloats(benchmark::State& state) { measure(state, mesh_of(state.range(0)), false, false, DEV_NULL); }

BENCHMARK(BM_BinaryMesh)
    ->ArgsProduct({{100000, 1000000, 10000000}, {MEMORY_FILE, DISK_FILE, DEV_NULL}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextMesh)->Arg(100000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFloats)->Arg(100000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
