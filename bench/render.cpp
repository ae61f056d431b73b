// Frame cost of the GL renderer at 1280x720: a city-sized set of instanced boxes, the HUD
// overlay, and the driving levels themselves (engine frame, drawing and buffer swap). Run under
// Xvfb (or with SDL_VIDEODRIVER=offscreen); figures are frames per second of llvmpipe, not of a
// GPU.
//   ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" build/default/bench/bench_render
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/backend/CanvasSystem.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace {
// CPU seconds that the software renderer's worker threads have used so far (0 on a GPU driver).
double WorkerSeconds() {
    double total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    while (const dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        const std::string path = std::string("/proc/self/task/") + e->d_name + "/stat";
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) continue;
        char buf[1024] = {};
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = 0;
        const char* close = std::strrchr(buf, ')');
        if (!std::strstr(buf, "(llvmpipe") || !close) continue;
        unsigned long user = 0, system = 0;
        if (std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) == 2)
            total += static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    closedir(tasks);
    return total;
}

dt::Renderer* SharedRenderer() {
    static std::unique_ptr<dt::Renderer> renderer = [] {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        dt::WindowOptions options;
        options.title = "drivetown bench";
        // BENCH_SAMPLES=4 measures with 4x multisampling.
        if (const char* samples = std::getenv("BENCH_SAMPLES")) options.samples = std::atoi(samples);
        // BENCH_SIZE=WxH measures another window size (1280x720 by default).
        if (const char* size = std::getenv("BENCH_SIZE")) std::sscanf(size, "%dx%d", &options.width, &options.height);
        std::string error;
        auto r = dt::CreateGlRenderer(options, &error);
        if (!r) std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return r;
    }();
    return renderer.get();
}

dt::FrameSettings CitySettings() {
    dt::FrameSettings s;
    s.camera.position = {0, 8, -20};
    s.camera.rotation = glm::angleAxis(glm::radians(12.0f), glm::vec3(1, 0, 0));
    s.camera.farClip = 600.0f;
    s.fog = {true, {0.7f, 0.8f, 0.9f, 1.0f}, 0.008f};
    return s;
}

void DrawCity(dt::Renderer& r, int boxes, int materials) {
    for (int i = 0; i < boxes; ++i) {
        dt::MeshInstance m;
        m.mesh = dt::MeshKind::Box;
        const float x = static_cast<float>(i % 40 - 20) * 6.0f, z = static_cast<float>(i / 40) * 6.0f;
        const float h = 3.0f + static_cast<float>((i * 7) % 9);
        m.model = glm::scale(glm::translate(glm::mat4(1.0f), {x, h * 0.5f, z}), {4.0f, h, 4.0f});
        m.colour = {0.5f + 0.1f * static_cast<float>(i % 4), 0.55f, 0.5f, 1.0f};
        m.material.sortingOrder = static_cast<std::int16_t>(i % materials); // distinct materials
        r.DrawMesh(m);
    }
}

void BM_InstancedCity(benchmark::State& state) {
    dt::Renderer* r = SharedRenderer();
    if (!r) { state.SkipWithError("no GL renderer"); return; }
    const int boxes = static_cast<int>(state.range(0)), materials = static_cast<int>(state.range(1));
    for (auto _ : state) {
        r->BeginFrame(CitySettings());
        DrawCity(*r, boxes, materials);
        r->EndFrame();
        r->Present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = r->Stats().drawCalls;
}
BENCHMARK(BM_InstancedCity)->Args({2000, 1})->Args({2000, 20})->Args({500, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HudOverlay(benchmark::State& state) {
    dt::Renderer* r = SharedRenderer();
    if (!r) { state.SkipWithError("no GL renderer"); return; }
    for (auto _ : state) {
        r->BeginFrame(CitySettings());
        for (int i = 0; i < 40; ++i) {
            dt::OverlayQuad q;
            q.position = {static_cast<float>(20 + (i % 10) * 120), static_cast<float>(20 + (i / 10) * 60)};
            q.size = {100, 40};
            q.colour = {0, 0, 0, 0.5f};
            r->DrawOverlay(q);
            r->DrawText("Distance 1234 m", q.position, {20.0f});
        }
        r->EndFrame();
        r->Present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = r->Stats().drawCalls;
}
// What blob shadows would cost instead of the shadow map: the city with a soft dark spot on the
// ground under each of `range(0)` cars and props (blended quads, one draw call).
void BM_BlobShadows(benchmark::State& state) {
    dt::Renderer* r = SharedRenderer();
    if (!r) { state.SkipWithError("no GL renderer"); return; }
    const int blobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        r->BeginFrame(CitySettings());
        DrawCity(*r, 1000, 10);
        for (int i = 0; i < blobs; ++i) {
            dt::MeshInstance m;
            m.mesh = dt::MeshKind::Quad;
            m.material.blend = dt::BlendMode::Transparent;
            m.material.unlit = true;
            const float x = static_cast<float>(i % 20 - 10) * 3.0f + 3.0f, z = static_cast<float>(i / 20) * 12.0f;
            m.model = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {x, 0.02f, z}), glm::radians(90.0f), glm::vec3(1, 0, 0)),
                                 {2.2f, 4.6f, 1.0f});
            m.colour = {0, 0, 0, 0.45f};
            r->DrawMesh(m);
        }
        r->EndFrame();
        r->Present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = r->Stats().drawCalls;
}
BENCHMARK(BM_BlobShadows)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_HudOverlay)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the level's own camera switch (the dashboard's camera button): to the other view.
bool SwitchView(dt::Engine& engine) {
    for (dt::SceneObject* o : engine.Objects())
        for (const auto& c : o->Components())
            if (const dt::TypeInfo* type = c->Type())
                for (const char* name : {"ChengeCameraState", "SwitchCamera"})
                    if (const auto* op = type->FindOperation(name); op && op->call) {
                        op->call(*c);
                        return true;
                    }
    return false;
}

// The screen's anti-aliasing of the driving-level frames (BM_DrivingLevelAntiAliased sets it).
dt::AntiAliasing benchAntiAliasing = dt::AntiAliasing::Off;

const char* const kLevels[] = {"DriveFree", "DriveCollect", "DriveFuel", "DriveCheckpoints", "Taxi"};

// A level after Play (a taxi level is past the selection at once), from the camera it starts
// with (second argument 0: outside, but inside the cab in DriveFuel) or after the camera switch
// (1): the engine's frame (behaviours, physics, the render service) and the swap. Besides fps:
// frameMs (the engine's frame, issuing the draws), presentMs (the swap, waiting for the
// rasteriser) and workerMs (CPU time of llvmpipe's threads a frame: steadier than fps on a
// loaded machine). BENCH_SHOT=prefix writes the last frame to prefix-<level>-<view>.png;
// BENCH_TRACE prints the worker CPU of every ten measured frames.
void BM_DrivingLevel(benchmark::State& state) {
    const char* level = kLevels[state.range(0)];
    const bool switched = state.range(1) != 0;
    const bool shadows = state.range(2) != 0;
    state.SetLabel(std::string(level) + (switched ? " switched view" : " start view") + (shadows ? " shadow map" : ""));
    dt::Renderer* r = SharedRenderer();
    if (!r) { state.SkipWithError("no GL renderer"); return; }
    dt::Engine engine;
    dt::Screen::SetSize(r->DrawableSize().x, r->DrawableSize().y);
    dt::RenderSystem::Of(engine).SetRenderer(r);
    dt::CanvasSystem::Of(engine);
    if (!dt::SceneManager::Get().LoadNow(level)) { state.SkipWithError("level did not load"); return; }
    // Every frame is swapped as the game swaps it: frames drawn without a swap leave llvmpipe's
    // queued work to the first measured frames (up to 40x a normal frame's cost for 10 frames).
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(1.0f / 60.0f);
            r->Present();
        }
    };
    run(5);
    if (auto* play = engine.Find("UI/Select/Play")) play->GetComponent<dt::Button>()->Click();
    run(240); // past the countdown: driving
    // A selection screen still up would measure its card pictures, not the drive.
    if (auto* selection = engine.Find("UI/Select"); selection && selection->ActiveInHierarchy()) {
        state.SkipWithError("still on the selection screen after Play");
        return;
    }
    // BENCH_OFF=path,path... deactivates those objects after Play (to find what a frame costs).
    if (const char* off = std::getenv("BENCH_OFF")) {
        std::string list = off;
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t end = std::min(list.find(',', at), list.size());
            const std::string path = list.substr(at, end - at);
            if (auto* o = engine.Find(path)) o->SetActive(false);
            else std::fprintf(stderr, "BENCH_OFF: no %s\n", path.c_str());
            at = end + 1;
        }
    }
    if (switched && !SwitchView(engine)) { state.SkipWithError("no camera switch"); return; }
    dt::RenderSettings::SkyValues sky = dt::RenderSettings::Sky();
    sky.shadows = shadows;
    dt::RenderSettings::SetSky(sky);
    dt::RenderSystem::Of(engine).SetAntiAliasing(benchAntiAliasing);
    run(5);
    long long draws = 0;
    double frameUs = 0, presentUs = 0;
    const double workers0 = WorkerSeconds();
    const bool trace = std::getenv("BENCH_TRACE") != nullptr;
    long long traced = 0;
    double traceFrom = workers0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.Frame(1.0f / 60.0f);
        const auto t1 = std::chrono::steady_clock::now();
        r->Present();
        presentUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count();
        frameUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        draws += r->Stats().drawCalls;
        if (trace && ++traced % 10 == 0) {
            const double now = WorkerSeconds();
            std::fprintf(stderr, "frame %lld worker ms/frame %.1f\n", traced, (now - traceFrom) * 1000.0 / 10.0);
            traceFrom = now;
        }
    }
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["workerMs"] = (WorkerSeconds() - workers0) * 1000.0 / frames;
    state.counters["frameMs"] = frameUs / 1000.0 / frames;
    state.counters["presentMs"] = presentUs / 1000.0 / frames;
    if (const char* shot = std::getenv("BENCH_SHOT")) {
        engine.Frame(1.0f / 60.0f);
        dt::WritePng(std::string(shot) + "-" + level + (switched ? "-switched" : "-start") + ".png", r->ReadPixels());
        r->Present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = static_cast<double>(draws) / frames;
    state.counters["instances"] = r->Stats().instances;
    state.counters["triangles"] = static_cast<double>(r->Stats().triangles);
    state.counters["overlayQuads"] = r->Stats().overlayQuads;
    state.counters["textureMB"] = static_cast<double>(r->Stats().textureBytes) / 1048576.0;
    state.counters["meshMB"] = static_cast<double>(r->Stats().meshBytes) / 1048576.0;
    dt::RenderSystem::Of(engine).SetRenderer(nullptr);
}
BENCHMARK(BM_DrivingLevel)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {0}})->Args({0, 0, 1})->Args({2, 0, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The driving levels' outside view with each anti-aliasing, in one process so that the figures
// pair: arguments level (0-4), 0, 0 (the start view without the shadow map, as BM_DrivingLevel
// reads them), anti-aliasing (0 off, 1 FXAA, 2 4x multisampling).
void BM_DrivingLevelAntiAliased(benchmark::State& state) {
    static const char* const kModes[] = {"off", "FXAA", "4x multisampling"};
    const auto mode = std::clamp<std::int64_t>(state.range(3), 0, 2);
    benchAntiAliasing = static_cast<dt::AntiAliasing>(mode);
    BM_DrivingLevel(state);
    benchAntiAliasing = dt::AntiAliasing::Off;
    state.SetLabel(std::string(kLevels[state.range(0)]) + " anti-aliasing " + kModes[mode]);
}
BENCHMARK(BM_DrivingLevelAntiAliased)->ArgsProduct({{0, 1, 2, 3, 4}, {0}, {0}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
