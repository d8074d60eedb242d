// The cost of the persistent store's reads and committed writes, on a file in the temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/log/Log.h"
#include "platform/prefs/KeyValueStore.h"

namespace {

// Times reads, single writes, batched writes and opening of a key-value store kept in a file. Each
// benchmark builds a StoreFixture, which fills the store with 1,000 integers before timing starts
// and deletes its folder afterwards. The process id in the folder name keeps simultaneous runs
// apart.
std::string BenchPath() {
    auto dir = std::filesystem::temp_directory_path() / ("salon_store_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / "store.db").string();
}

struct StoreFixture {
    StoreFixture() {
        platform::Log::SetConsole(false);
        path = BenchPath();
        store.Open(path);
        for (int i = 0; i < 1000; ++i) store.SetInt("key" + std::to_string(i), i);
    }
    ~StoreFixture() {
        // Closed first, so the file is no longer open when its folder is removed.
        store.Close();
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
    std::string path;
    platform::KeyValueStore store;
};

void BM_GetInt(benchmark::State& state) {
    StoreFixture fixture;
    const std::string key = "key500";
    for (auto _ : state) benchmark::DoNotOptimize(fixture.store.GetInt(key));
}
BENCHMARK(BM_GetInt);

// One commit per call.
void BM_SetInt(benchmark::State& state) {
    StoreFixture fixture;
    int32_t i = 0;
    // The value changes on every call, so no write repeats the stored one.
    for (auto _ : state) fixture.store.SetInt("key500", ++i);
}
BENCHMARK(BM_SetInt);

// Ten values in one commit: a whole record saved at once.
void BM_BatchOfTen(benchmark::State& state) {
    StoreFixture fixture;
    int32_t i = 0;
    for (auto _ : state) {
        fixture.store.Batch([&] {
            for (int k = 0; k < 10; ++k) fixture.store.SetInt("key" + std::to_string(k), ++i);
        });
    }
}
BENCHMARK(BM_BatchOfTen);

void BM_OpenThousandKeys(benchmark::State& state) {
    StoreFixture fixture;
    // Leaves the loop's local store, destroyed after each pass, as the only one on the file.
    fixture.store.Close();
    for (auto _ : state) {
        platform::KeyValueStore store;
        benchmark::DoNotOptimize(store.Open(fixture.path));
    }
}
BENCHMARK(BM_OpenThousandKeys);

}  // namespace
