// Throughput of the scene-file writer on triangle meshes, each figure against
// a baseline measured in the same iterations.
//
//   BM_BinaryMesh/<triangles>/<sink>  binary runs against a raw fwrite of the very same bytes;
//                                     sink 0 = a file in /dev/shm (memory), 1 = a file in /tmp
//                                     (disk page cache), 2 = /dev/null
//   BM_TextMesh/<triangles>           the same mesh with binary arrays off
//   BM_TextFloats/<triangles>         only its float arrays (vertices, normals) as text
//   BM_StreamedMatrices/<count>       matrices added one by one to a streamed text array
//
// Text goes to a file in /dev/shm, and is compared with the printf path: the
// same statements written with one fprintf per element, as the writer once
// wrote them (the bytes are checked to be identical before timing), and with
// a raw fwrite of the same bytes.
//
// One writer serves all iterations, as one writer serves a whole export; each
// iteration writes from the start of the stream.
// /dev/null moves no data: there the binary ratio only compares the writer's
// few extra calls with one write call, not throughput.
//
// Counters: ratio = writer throughput / raw fwrite throughput; for text also
// speedup = writer throughput / printf-path throughput; raw_bytes_per_second;
// floats_per_second and values_per_second (all scalars) written by the writer,
// printf_floats_per_second by the printf path.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The printf path: the statements write_mesh makes, indented as an export
// indents them, each element written with its own fprintf, as the writer
// formatted text arrays before it gathered numbers into runs.
void indent(FILE* out, int depth) { std::fprintf(out, "%*s", depth, ""); }

template <typename Element>
void printf_array(FILE* out, const char* name, int32_t count, Element element) {
    const int depth = 2;
    indent(out, depth);
    std::fprintf(out, "\"%s\"", name);
    std::fprintf(out, " ");
    std::fprintf(out, "[ ");
    for (int32_t i = 0; i < count; ++i) {
        element(static_cast<size_t>(i), i + 1 < count ? "," : " ");
        if (i != 0 && i % 8 == 0) {
            std::fprintf(out, "\n");
            indent(out, depth);
        }
    }
    std::fprintf(out, "] ");
    std::fprintf(out, ",\n");
}

void printf_float3_array(FILE* out, const char* name, const float* f, int32_t count) {
    printf_array(out, name, count, [&](size_t at, const char* after) {
        std::fprintf(out, "%g %g %g%s", f[3 * at], f[3 * at + 1], f[3 * at + 2], after);
    });
}

void printf_int_array(FILE* out, const char* name, const int32_t* n, int32_t count) {
    printf_array(out, name, count, [&](size_t at, const char* after) { std::fprintf(out, "%d%s", n[at], after); });
}

void printf_mesh(FILE* out, const Mesh& m, bool with_triangles) {
    std::fprintf(out, "object ");
    std::fprintf(out, "\"%s\"", "mesh");
    std::fprintf(out, " {\n");
    indent(out, 1);
    std::fprintf(out, "geometry ");
    std::fprintf(out, "\"%s\"", "triangles");
    std::fprintf(out, " {\n");
    printf_float3_array(out, "vertices", m.vertices.data(), m.vertex_count);
    printf_float3_array(out, "normals", m.normals.data(), m.vertex_count);
    if (with_triangles) printf_int_array(out, "triangles", m.triangles.data(), 3 * m.triangle_count);
    indent(out, 1);
    std::fprintf(out, "}\n");
    std::fprintf(out, "}\n");
}

// Matrices of a streamed array, six to a line.
std::vector<double> matrices_of(int64_t count) {
    std::vector<double> values(16 * static_cast<size_t>(count));
    for (size_t i = 0; i < values.size(); ++i) values[i] = (i % 5 == 0) ? 1.0 : 0.001 * static_cast<double>(i % 9973);
    return values;
}

void write_matrices(noxScene_api& w, const std::vector<double>& matrices) {
    w.begin_array("frames");
    for (size_t k = 0; k < matrices.size() / 16; ++k) w.add_array_element(vt::MATRIX, &matrices[16 * k]);
    w.end_array();
}

void printf_matrices(FILE* out, const std::vector<double>& matrices) {
    auto narrowed = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    std::fprintf(out, "\"%s\"", "frames");
    std::fprintf(out, " [\n");
    indent(out, 1);
    for (size_t k = 0; k < matrices.size() / 16; ++k) {
        if (k > 0) {
            if (k % 6 == 0) {
                std::fprintf(out, ",\n");
                indent(out, 1);
            } else {
                std::fprintf(out, ", ");
            }
        }
        const double* m = &matrices[16 * k];
        std::fprintf(out, "%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", narrowed(m[0]), narrowed(m[1]),
                     narrowed(m[2]), narrowed(m[3]), narrowed(m[4]), narrowed(m[5]), narrowed(m[6]), narrowed(m[7]),
                     narrowed(m[8]), narrowed(m[9]), narrowed(m[10]), narrowed(m[11]), narrowed(m[12]),
                     narrowed(m[13]), narrowed(m[14]), narrowed(m[15]));
    }
    std::fprintf(out, " ],\n");
}

// The bytes a way of writing produces into memory.
std::string image_of(const std::function<void(FILE*)>& write) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    write(memory);
    std::fclose(memory);
    std::string image(buffer, size);
    std::free(buffer);
    return image;
}

// One way of writing the same bytes, timed over all iterations.
struct Contender {
    std::function<void(FILE*)> write;
    double total = 0;
};

using SceneCalls = std::function<void(noxScene_api_file&)>;

void set_up(noxScene_api_file& w, bool binary) {
    w.set_format_flags(binary ? noxScene_api_file::FORMAT_BINARY_ARRAYS : 0);
}

// The bytes the writer writes for the scene.
std::string writer_image(bool binary, const SceneCalls& scene) {
    return image_of([&](FILE* f) {
        noxScene_api_file w(f, binary);
        set_up(w, binary);
        scene(w);
    });
}

// The writer as a contender: one writer serves all iterations on a stream.
Contender writer_contender(bool binary, const SceneCalls& scene) {
    struct Writer {
        FILE* stream = nullptr;
        std::unique_ptr<noxScene_api_file> w;
    };
    auto writer = std::make_shared<Writer>();
    return {[writer, binary, scene](FILE* f) {
        if (f != writer->stream) {
            writer->w.reset(new noxScene_api_file(f, binary));
            set_up(*writer->w, binary);
            writer->stream = f;
        }
        scene(*writer->w);
    }};
}

// Times every contender in each iteration, rotating which goes first; the
// benchmark's own time is the first contender's.
bool time_side_by_side(benchmark::State& state, Sink sink, const std::string& image,
                       std::vector<Contender>& contenders) {
    Output out(sink);
    if (!out.file) {
        state.SkipWithError("cannot open the output");
        return false;
    }
    // The file's pages exist before the first timed write.
    std::fwrite(image.data(), 1, image.size(), out.file);
    std::fflush(out.file);
    int64_t iteration = 0;
    for (auto _ : state) {
        double first_time = 0;
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            const size_t which = (turn + static_cast<size_t>(iteration)) % contenders.size();
            out.rewind();
            const auto start = std::chrono::steady_clock::now();
            contenders[which].write(out.file);
            std::fflush(out.file);
            const double time = seconds_since(start);
            contenders[which].total += time;
            if (which == 0) first_time = time;
        }
        state.SetIterationTime(first_time);
        ++iteration;
    }
    state.SetBytesProcessed(static_cast<int64_t>(image.size()) * state.iterations());
    return true;
}

double per_second(double amount, benchmark::State& state, double total) {
    return amount * static_cast<double>(state.iterations()) / total;
}

void measure_binary(benchmark::State& state, const Mesh& m, Sink sink) {
    const SceneCalls scene = [&m](noxScene_api_file& w) { write_mesh(w, m, true); };
    const std::string image = writer_image(true, scene);
    std::vector<Contender> contenders = {
        writer_contender(true, scene),
        {[&](FILE* f) { std::fwrite(image.data(), 1, image.size(), f); }},
    };
    if (!time_side_by_side(state, sink, image, contenders)) return;
    const double writer = contenders[0].total, raw = contenders[1].total;
    state.counters["ratio"] = raw / writer;
    state.counters["raw_bytes_per_second"] = benchmark::Counter(per_second(static_cast<double>(image.size()), state, raw));
    state.counters["triangles"] = m.triangle_count;
    const double floats = 6.0 * m.vertex_count;
    state.counters["floats_per_second"] = benchmark::Counter(per_second(floats, state, writer));
    state.counters["values_per_second"] = benchmark::Counter(per_second(floats + 3.0 * m.triangle_count, state, writer));
}

// The writer against the printf path and a raw write of the same text.
void measure_text(benchmark::State& state, const SceneCalls& scene, const std::function<void(FILE*)>& printf_path,
                  double floats, double values) {
    const std::string image = writer_image(false, scene);
    if (image != image_of(printf_path)) {
        state.SkipWithError("the writer and the printf path wrote different bytes");
        return;
    }
    std::vector<Contender> contenders = {
        writer_contender(false, scene),
        {printf_path},
        {[&](FILE* f) { std::fwrite(image.data(), 1, image.size(), f); }},
    };
    if (!time_side_by_side(state, MEMORY_FILE, image, contenders)) return;
    const double writer = contenders[0].total, printf_time = contenders[1].total, raw = contenders[2].total;
    state.counters["speedup"] = printf_time / writer;
    state.counters["ratio"] = raw / writer;
    state.counters["raw_bytes_per_second"] = benchmark::Counter(per_second(static_cast<double>(image.size()), state, raw));
    state.counters["floats_per_second"] = benchmark::Counter(per_second(floats, state, writer));
    state.counters["printf_floats_per_second"] = benchmark::Counter(per_second(floats, state, printf_time));
    state.counters["values_per_second"] = benchmark::Counter(per_second(values, state, writer));
}

void BM_BinaryMesh(benchmark::State& state) {
    measure_binary(state, mesh_of(state.range(0)), static_cast<Sink>(state.range(1)));
}

void text_mesh(benchmark::State& state, bool with_triangles) {
    const Mesh& m = mesh_of(state.range(0));
    const double floats = 6.0 * m.vertex_count;
    measure_text(
        state, [&](noxScene_api_file& w) { write_mesh(w, m, with_triangles); },
        [&](FILE* f) { printf_mesh(f, m, with_triangles); }, floats,
        floats + (with_triangles ? 3.0 * m.triangle_count : 0.0));
    state.counters["triangles"] = m.triangle_count;
}

void BM_TextMesh(benchmark::State& state) { text_mesh(state, true); }

void BM_TextFloats(benchmark::State& state) { text_mesh(state, false); }

void BM_StreamedMatrices(benchmark::State& state) {
    const std::vector<double> matrices = matrices_of(state.range(0));
    const double floats = static_cast<double>(matrices.size());
    measure_text(
        state, [&](noxScene_api_file& w) { write_matrices(w, matrices); },
        [&](FILE* f) { printf_matrices(f, matrices); }, floats, floats);
}

BENCHMARK(BM_BinaryMesh)
    ->ArgsProduct({{100000, 1000000, 10000000}, {MEMORY_FILE, DISK_FILE, DEV_NULL}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextMesh)->Arg(100000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFloats)->Arg(100000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedMatrices)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
