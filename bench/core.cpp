// Frame dispatch and scene loading of the engine core, each next to its plain baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneLoader.h"

namespace {
using namespace dt;

class Spinner : public Behaviour {
public:
    float angle = 0;
    float speed = 1;
    void Update() override { angle += speed; }
    static void Describe(TypeBuilder<Spinner>& t) { t.Field("speed", &Spinner::speed); }
};
DT_REGISTER_COMPONENT(Spinner)

constexpr int kCount = 10000;

// Update dispatch through the engine's frame, only Update doing work.
void BM_EngineUpdateDispatch(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    for (int i = 0; i < kCount; ++i) engine.CreateObject("S")->AddComponent<Spinner>();
    engine.Frame(1.0f / 60.0f);   // Start for everyone
    for (auto _ : state) engine.Frame(0.0f);   // no fixed steps, no time: just the callbacks
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineUpdateDispatch);

// The same objects, a plain loop of virtual calls (Update, then LateUpdate, as a frame does).
void BM_PlainVirtualLoop(benchmark::State& state) {
    Engine engine;
    std::vector<Behaviour*> list;
    for (int i = 0; i < kCount; ++i) list.push_back(engine.CreateObject("S")->AddComponent<Spinner>());
    for (auto _ : state) {
        for (Behaviour* b : list) b->Update();
        for (Behaviour* b : list) b->LateUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop);

// A component with no callbacks, as most of a level's behaviours are (renderers, colliders).
class Idle : public Behaviour {
public:
    static void Describe(TypeBuilder<Idle>&) {}
};
DT_REGISTER_COMPONENT(Idle)

// A level's mix: one behaviour in four does work in Update, the rest override nothing. The engine
// frame is timed beside a bare loop of virtual Update calls on the working ones, alternately.
void BM_DispatchVsVirtualLoop(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    std::vector<Behaviour*> working;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        SceneObject* o = engine.CreateObject("S");
        if (i % 4 == 0) working.push_back(o->AddComponent<Spinner>());
        else o->AddComponent<Idle>();
    }
    engine.Frame(1.0f / 60.0f);
    auto timed = [](auto&& fn) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    auto frame = [&] { engine.Frame(0.0f); };
    auto bareLoop = [&] {
        for (Behaviour* b : working) b->Update();
        benchmark::ClobberMemory();
    };
    double engineSum = 0, bareSum = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        // Alternate which goes first, so neither always finds the objects warm in the cache.
        double e = 0, b = 0;
        if (engineFirst) {
            e = timed(frame);
            b = timed(bareLoop);
        } else {
            b = timed(bareLoop);
            e = timed(frame);
        }
        engineFirst = !engineFirst;
        engineSum += e;
        bareSum += b;
        state.SetIterationTime(e);
    }
    state.counters["bare_us"] = bareSum / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = engineSum / bareSum;
}
BENCHMARK(BM_DispatchVsVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::string SceneText() {
    Json objects = Json::array();
    for (int i = 0; i < kCount; ++i)
        objects.push_back({{"name", "O" + std::to_string(i)},
                           {"position", {i, 0, 0}},
                           {"components", Json::array({{{"type", "Spinner"}, {"speed", 2}}})}});
    return Json{{"format", 1}, {"objects", objects}}.dump();
}

void BM_ParseSceneJson(benchmark::State& state) {
    const std::string text = SceneText();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_ParseSceneJson)->Unit(benchmark::kMillisecond);

// Parse and build the 10,000 objects with their creation callbacks.
void BM_LoadScene(benchmark::State& state) {
    const std::string text = SceneText();
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        state.ResumeTiming();
        Json doc = Json::parse(text);
        std::vector<DataError> errors;
        SceneLoader::BuildScene(*engine, doc, "bench.json", errors);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
