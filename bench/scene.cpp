// Loading a level (the driving levels and the taxi level) built from shared templates, next to the raw JSON parse of the files
// that the load reads (the level and every template it instances, directly or through others).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"

namespace {
using namespace dt;

const char* const kLevels[] = {"DriveCollect", "DriveFuel", "DriveCheckpoints", "DriveFree", "Taxi"};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names of the shared templates that `def` instances, and those they instance in turn.
void CollectTemplates(const Json& def, std::set<std::string>& names) {
    if (def.is_array() || def.is_object()) {
        if (def.is_object())
            if (auto it = def.find("instance"); it != def.end() && it->is_string()) {
                const std::string name = it->get<std::string>().substr(1);
                if (names.insert(name).second)
                    CollectTemplates(Json::parse(ReadText(Assets::Root() + "/templates/" + name + ".json")), names);
            }
        for (const auto& v : def) CollectTemplates(v, names);
    }
}

// The texts of the level file and of every template file it uses.
std::vector<std::string> FilesRead(const std::string& level) {
    std::vector<std::string> texts{ReadText(Assets::Root() + "/scenes/" + level + ".json")};
    std::set<std::string> names;
    CollectTemplates(Json::parse(texts[0]), names);
    for (const auto& n : names) texts.push_back(ReadText(Assets::Root() + "/templates/" + n + ".json"));
    return texts;
}

double ParseSeconds(const std::vector<std::string>& texts) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& t : texts) benchmark::DoNotOptimize(Json::parse(t));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void BM_ParseLevelFiles(benchmark::State& state) {
    state.SetLabel(kLevels[state.range(0)]);
    const auto texts = FilesRead(kLevels[state.range(0)]);
    size_t bytes = 0;
    for (const auto& t : texts) bytes += t.size();
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(Json::parse(t));
    state.counters["files"] = static_cast<double>(texts.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseLevelFiles)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A whole load as the game does it: read and parse the files, expand the instances, build the
// objects, run their creation callbacks. `cold` forgets the cached templates first (the first
// load of a session); otherwise only the level file is read.
void LoadLevel(benchmark::State& state, bool cold) {
    Log::SetEcho(false);
    const char* level = kLevels[state.range(0)];
    state.SetLabel(level);
    const double parse = ParseSeconds(FilesRead(level));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        if (cold) SceneLoader::ClearTemplateCache();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!SceneManager::Get().LoadNow(level)) state.SkipWithError("the level did not load");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["parse_ms"] = parse * 1000;
    state.counters["load_per_parse"] = total / static_cast<double>(state.iterations()) / parse;
}

void BM_LoadLevelCold(benchmark::State& state) { LoadLevel(state, true); }
void BM_LoadLevelCached(benchmark::State& state) { LoadLevel(state, false); }
BENCHMARK(BM_LoadLevelCold)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLevelCached)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
