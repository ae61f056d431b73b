// Store writes and reads on a real file: one committed SetInt (WAL, synchronous NORMAL, the
// game's setting, and FULL for comparison), one AddInt and one GetInt.
#include "engine/store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store in a fresh temporary folder, removed afterwards.
struct TempStore {
    fs::path dir;
    std::unique_ptr<dt::KeyValueStore> store;

    explicit TempStore(dt::KeyValueStore::Sync sync) {
        std::string tmpl = (fs::temp_directory_path() / "dt-bench-store-XXXXXX").string();
        if (mkdtemp(tmpl.data())) {
            dir = tmpl;
            store = dt::KeyValueStore::Open((dir / "save.db").string(), sync);
        }
    }
    ~TempStore() {
        store.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
};

void BM_SetInt(benchmark::State& state) {
    const auto sync = state.range(0) ? dt::KeyValueStore::Sync::Full : dt::KeyValueStore::Sync::Normal;
    TempStore t(sync);
    if (!t.store) {
        state.SkipWithError("could not open a store in the temp folder");
        return;
    }
    int32_t value = 0;
    for (auto _ : state) t.store->SetInt("shopcurrency", value++ & 0xffff);
    state.SetLabel(sync == dt::KeyValueStore::Sync::Full ? "synchronous=FULL" : "synchronous=NORMAL");
}
BENCHMARK(BM_SetInt)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The balance's read-modify-write: read and write in one transaction.
void BM_AddInt(benchmark::State& state) {
    TempStore t(dt::KeyValueStore::Sync::Normal);
    if (!t.store) {
        state.SkipWithError("could not open a store in the temp folder");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(t.store->AddInt("shopcurrency", 1));
}
BENCHMARK(BM_AddInt)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    TempStore t(dt::KeyValueStore::Sync::Normal);
    if (!t.store) {
        state.SkipWithError("could not open a store in the temp folder");
        return;
    }
    for (int i = 0; i < 100; ++i) t.store->SetInt("lockitem_" + std::to_string(i), i);
    t.store->SetInt("shopcurrency", 300);
    for (auto _ : state) benchmark::DoNotOptimize(t.store->GetInt("shopcurrency"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
