// What ending a scene file safely costs: the file factory's whole open,
// write and close over an existing file (a new file made beside it with the
// file's access, put on the disk, the earlier file moved to a backup name
// while the new one takes its place, the backup removed), against the least
// a safe replace needs: fopen of a file beside, fwrite, fflush and fsync,
// fclose and rename, of the same bytes, measured in the same iterations.
//
//   BM_ReplaceScene/<bytes>/<sink>   sink 0 = a file in /dev/shm (memory),
//                                    1 = a file in /tmp (the disk's page cache)
//
// Counters: ratio = factory seconds / baseline seconds (1 is the floor).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "LightFactory.h"
#include "bench_support.h"
#include "noxScene_api.h"

namespace {

std::string targetPath(int64_t sink) {
    return sink == 0 ? bench_support::shmPath("replace.vlb")
                     : "/tmp/vellora_bench_" + std::to_string(getpid()) + "_replace.vlb";
}

void writeWithFactory(const std::string& path, const std::string& payload) {
    nox::LightFileFactory factory(path);
    factory.create()->write_text(payload.c_str());
    factory.release();
}

void writeAndRename(const std::string& path, const std::string& payload) {
    const std::string beside = path + ".baseline";
    FILE* file = std::fopen(beside.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(payload.data(), 1, payload.size(), file);
    std::fflush(file);
    fsync(fileno(file));
    std::fclose(file);
    std::rename(beside.c_str(), path.c_str());
}

void BM_ReplaceScene(benchmark::State& state) {
    const std::string payload(static_cast<size_t>(state.range(0)), 'x');
    const std::string path = targetPath(state.range(1));
    writeAndRename(path, payload);
    double factorySeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        factorySeconds += bench_support::secondsOf([&] { writeWithFactory(path, payload); });
        baselineSeconds += bench_support::secondsOf([&] { writeAndRename(path, payload); });
    }
    std::remove(path.c_str());
    if (baselineSeconds > 0) state.counters["ratio"] = factorySeconds / baselineSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_ReplaceScene)
    ->ArgsProduct({{4 << 10, 4 << 20}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench_support::addMinAndMax);

}  // namespace
