// The pointer hit test (the window's pointer and the runner's click) on a canvas of buttons, and
// one frame of two time-gated reward buttons counting down.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/WallClock.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/backend/CanvasSystem.h"

using namespace dt;

namespace {

// Takes the scene's object list, wraps it in the loader's format 1 document and hands the caller
// sole ownership of the populated engine.
std::unique_ptr<Engine> Build(const Json& objects) {
    auto engine = std::make_unique<Engine>();
    std::vector<DataError> errors;
    SceneLoader::BuildScene(*engine, Json{{"format", 1}, {"objects", objects}}, "bench.json", errors);
    // Build errors do not stop the run: they go to stderr and the engine is returned anyway, so
    // check stderr before relying on the figures.
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    return engine;
}

// 20 x 10 buttons under one canvas, a blocker over the middle; the pixel hits the last button.
void BM_HitObject200Buttons(benchmark::State& state) {
    Json children = Json::array();
    // Columns and rows are 60 apart and the rects 50 wide, so neighbours leave a gap of 10. For
    // example, i = 199 is column 19, row 9, at (540, 240).
    for (int i = 0; i < 200; ++i)
        children.push_back({{"name", "B" + std::to_string(i)},
                            {"components", Json::array({{{"type", "UIRect"}, {"position", {-600 + 60 * (i % 20), -300 + 60 * (i / 20)}}, {"size", {50, 50}}},
                                                        {{"type", "Button"}}})}});
    children.push_back({{"name", "Cover"}, {"components", Json::array({{{"type", "UIRect"}, {"size", {300, 300}}}, {{"type", "PointerBlocker"}}})}});
    // A braced list whose items are all pairs starting with a string becomes a JSON object, so
    // Json::array is spelled out wherever a list is required.
    auto engine = Build(Json::array({{{"name", "UI"}, {"components", Json::array({{{"type", "Canvas"}}})}, {"children", children}}}));
    // Looked up once before the loop, which leaves only the hit test in the timing.
    CanvasSystem& canvases = CanvasSystem::Of(*engine);
    for (auto _ : state) benchmark::DoNotOptimize(canvases.HitObject({1240, 120}, {1280, 720}));
}
BENCHMARK(BM_HitObject200Buttons)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTwoRewardButtons(benchmark::State& state) {
    // The clock is pinned before the scene is built, so that construction and frames do not depend
    // on the date of the run.
    WallClock::Set(WallClock::FromCivil(2026, 12, 24, 10, 0, 0));
    Json objects = Json::array({{{"name", "Coins"}, {"components", Json::array({{{"type", "TextLabel"}}})}},
                                {{"name", "Economy"}, {"components", Json::array({{{"type", "RewardedVideoController"}, {"noLockItems", true},
                                                                                   {"currencyLabel", "@Coins:TextLabel"}, {"rewardAmountLabel", "@Coins:TextLabel"}}})}}});
    // References start with the parent's name, so each button drives its own children:
    // "@Free/Timer:TextLabel" is the label on Timer under Free.
    for (const char* name : {"Free", "Video"})
        objects.push_back({{"name", name},
                           {"components", Json::array({{{"type", "TimeBasedItem"}, {"timeBetweenOperations", 1e9}, {"timeIndicator", std::string("@") + name + "/Bar:SpriteImage"},
                                                        {"availableEffect", std::string("@") + name + "/Glow"},
                                                        {"timerLabel", std::string("@") + name + "/Timer:TextLabel"}}})},
                           {"children", Json::array({{{"name", "Bar"}, {"components", Json::array({{{"type", "SpriteImage"}}})}},
                                                     {{"name", "Glow"}},
                                                     {{"name", "Timer"}, {"components", Json::array({{{"type", "TextLabel"}}})}}})}});
    auto engine = Build(objects);
    for (auto _ : state) engine->Frame(1.0f / 60.0f);
    // Reports the text that the frames left in the first timer. The path must match the names
    // built above, as neither lookup is checked for null.
    state.SetLabel(engine->Find("Free/Timer")->GetComponent<TextLabel>()->text);
    // The clock is set through static calls and would outlive this engine, so it is put back for
    // whatever runs next in the process.
    WallClock::UseSystem();
}
BENCHMARK(BM_FrameWithTwoRewardButtons)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
