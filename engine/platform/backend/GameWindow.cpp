/*
 * Runs the game in a desktop window: opens the renderer, builds the engine with its save, sound,
 * input and platform services, loads the scene and loops until something asks it to stop. Each
 * pass handles window events, takes input from the devices or from a replay feed, advances the
 * engine by one delta, then presents and paces the frame. The optional tap callbacks observe input
 * and frames along the way. Order matters at both ends: the renderer is opened before the engine
 * and outlives it, and the save is opened before the scene loads.
 */
#include "engine/platform/GameWindow.h"
#include "engine/store/SaveStore.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/backend/OpenAlOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/backend/SdlInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceCameras.h"
#include "engine/platform/FakeCameraBackend.h"
#include "engine/platform/Links.h"
#include "engine/platform/backend/V4l2Cameras.h"
#include "engine/render/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/GlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/SaveProblemView.h"
#include "engine/ui/backend/AdOverlayView.h"
#include "engine/ui/backend/CanvasSystem.h"
#include "engine/ui/backend/PointerRoute.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace dt {
namespace {

// A slash or a ".json" ending marks a file; anything else is a scene name. The text ".json" alone
// has no stem and counts as a name.
bool IsPath(const std::string& scene) {
    return scene.find('/') != std::string::npos || (scene.size() > 5 && scene.compare(scene.size() - 5, 5, ".json") == 0);
}

// The device's cameras and the desktop's link handler, or fake cameras when asked for.
void UseDesktopPlatform(const GameWindowOptions& options) {
    if (options.fakeCameras) DeviceCameras::SetBackend(std::make_unique<FakeCameraBackend>(*options.fakeCameras));
    else DeviceCameras::SetBackend(MakeV4l2Cameras());
    Links::SetLauncher(MakeXdgOpenLauncher());
}

glm::ivec2 WindowSize(SDL_Window* w) {
    int x = 0, y = 0;
    SDL_GetWindowSize(w, &x, &y);
    return {x, y};
}

// Seconds per frame at the refresh rate of the window's display (60 Hz when it reports none).
double FramePeriod(SDL_Window* w) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(w);
    int hz = 60;
    // Rates under 24 Hz are treated as not reported. The cap keeps the wait meaningful on fast
    // displays: 144 Hz gives about 6.9 ms, while 360 Hz is held to 240, about 4.2 ms.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24) hz = mode.refresh_rate;
    return 1.0 / std::min(hz, 240);
}

// Asks whether to play without saving while another copy of the game holds the save; false
// when the player declines or no dialog can be shown.
bool AgreeToPlayWithoutSaving(SDL_Window* window) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Quit"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Play without saving"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.window = window;
    box.title = "Drivetown";
    box.message = "The save is in use by another copy of the game.\nPlay without saving? Nothing you earn will be kept.";
    box.numbuttons = 2;
    box.buttons = buttons;
    int chosen = 0;
    // chosen receives the button id, so only the explicit second button agrees; closing the box
    // counts as no.
    return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
}

// Opens the save for the window's engine; false (the message written) when the game must stop.
bool OpenSave(const GameWindowOptions& options, SDL_Window* window, Engine& engine, std::ostream& err) {
    // Returning true without setting a store lets the game go on with SaveStore left as the engine
    // made it. The agreed case below does the same.
    if (options.noSave) {
        Log::Info("Save: --no-save, nothing is saved in this session");
        return true;
    }
    const std::string savePath = options.save.empty() ? KeyValueStore::DefaultPath() : options.save;
    KeyValueStore::OpenFailure why;
    auto store = KeyValueStore::Open(savePath, options.durable ? KeyValueStore::Sync::Full : KeyValueStore::Sync::Normal, &why);
    if (store) {
        // The service takes over the store, which therefore closes when the engine is destroyed.
        engine.Service<SaveStore>().Set(std::move(store));
        return true;
    }
    // A save in use is the one failure the player may choose to play through; the others stop the
    // game with a message.
    if (why == KeyValueStore::OpenFailure::InUse) {
        if (AgreeToPlayWithoutSaving(window)) {
            Log::Warning("Save: the save is in use by another copy of the game; playing without saving");
            return true;
        }
        err << "drivetown: " << KeyValueStore::kInUseMessage << " ('" << savePath
            << "'); close it, or start with --no-save to play without saving\n";
        return false;
    }
    if (why == KeyValueStore::OpenFailure::Unreadable)
        err << "drivetown: the save file '" << savePath << "' cannot be read (disk error); it was left as it is\n";
    else
        err << "drivetown: cannot open the save file '" << savePath << "'\n";
    return false;
}

} // namespace

int RunGameWindow(const GameWindowOptions& options, std::ostream& out, std::ostream& err) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    // Screenshot and stats runs should not be held back by the display's refresh.
    wo.vsync = options.screenshot.empty() && !options.stats;
    std::string error;
    // Declared outside the engine's block, so the window and its drawing context are still there
    // while the engine's objects are destroyed.
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->Open(wo, error)) {
        err << "drivetown: no display for the game window (" << error << "); run it headless with: drivetown sim --scene "
            << (options.scene.empty() ? "NAME" : options.scene) << "\n";
        return kWindowNoDisplay;
    }
    // SDL falls back to an invisible off-screen window when there is no display; only a
    // screenshot run has any use for one.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        options.screenshot.empty() && driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
        err << "drivetown: no display for the game window (only the '" << driver
            << "' video driver); run it headless with: drivetown sim --scene "
            << (options.scene.empty() ? "NAME" : options.scene) << "\n";
        return kWindowNoDisplay;
    }
    Log::Info("Render: " + renderer->Description());
    // Without vsync (or where the driver ignores it) frames are paced to the display's refresh.
    const double framePeriod = FramePeriod(renderer->Window());

    int code = kWindowOk;
    {
        Engine engine;
        // A given seed makes the random sequence repeatable; otherwise the steady clock's current
        // count serves as one.
        if (options.seed) Random::Seed(*options.seed);
        else Random::Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        // Comes before the scene is loaded, so objects can find their saved values as they start.
        // No renderer has been handed to the engine yet, so this return has nothing to detach.
        if (!OpenSave(options, renderer->Window(), engine, err)) return kWindowBadInput;
        SaveProblemView::Of(engine);

        auto& rs = RenderSystem::Of(engine);
        // The engine gets a plain pointer and does not own the renderer. Both later ways out of
        // this block set it back to null.
        rs.SetRenderer(renderer.get());
        auto& canvas = CanvasSystem::Of(engine);
        auto& audio = AudioSystem::Get();
        if (options.mute) {
            Log::Info("Audio: muted (--mute), the game runs silent");
        } else if (auto output = OpenOpenAlOutput(&error)) {
            audio.SetOutput(std::move(output));
        } else {
            Log::Info("Audio: " + error + "; the game runs silent");
        }
        auto& adView = AdOverlayView::Of(engine);
        const auto& tap = options.tap;
        // With a pointer tap, the tap is given the event along with a function that delivers it
        // and decides when to call it. That function refers to the arguments of this call, so it
        // must run before the callback returns and must not be kept.
        SdlInput input([&engine, &renderer, &tap](long long id, glm::vec2 pixel, bool down) {
            auto route = [&] { RoutePointer(engine, id, pixel, down, glm::vec2(renderer->DrawableSize())); };
            if (tap.pointer) tap.pointer(id, pixel.x, pixel.y, down, route);
            else route();
        });
        input.OnPointerMove([&canvas, &adView](long long id, glm::vec2 pixel) {
            if (!adView.TakesInput()) canvas.PointerMove(id, pixel);
        });
        // The drawable size is in pixels and can differ from the window size on high-density
        // displays. It is set before the scene loads, so objects see the real size from the start.
        const glm::ivec2 drawable = renderer->DrawableSize();
        Screen::SetSize(drawable.x, drawable.y);
        Screen::SetSleepTimeout(Screen::NeverSleep);
        UseDesktopPlatform(options);
        if (tap.started) tap.started(engine);

        auto& scenes = SceneManager::Get();
        scenes.SetWaitForWorker(options.waitForLoads);
        std::vector<DataError> errors;
        // A failed load ends the run with the first error. Errors from a scene that did load are
        // only logged, and the game continues.
        const bool loaded = IsPath(options.scene) ? scenes.LoadFile(options.scene, &errors) : scenes.LoadNow(options.scene, &errors);
        if (!loaded) {
            err << "drivetown: cannot load scene '" << options.scene << "'";
            if (!errors.empty()) err << ": " << errors.front().ToString();
            err << "\n";
            rs.SetRenderer(nullptr);
            return kWindowBadInput;
        }
        for (const DataError& e : errors) Log::Error(e.ToString());

        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // The first frame's delta is measured from here, so scene loading time is not part of it.
        auto last = start;
        bool running = true, focused = true;
        long long frames = 0, drawCalls = 0;
        double frameSeconds = 0, presentSeconds = 0; // engine frame (render included), buffer swap
        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) running = false;
                if (e.type == SDL_WINDOWEVENT) {
                    // A replay keeps the screen it was recorded on: its pointers hit that layout.
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !options.feed) {
                        const glm::ivec2 d = renderer->DrawableSize();
                        Screen::SetSize(d.x, d.y);
                        if (tap.resized) tap.resized(d.x, d.y);
                    }
                    // A screenshot run never stops for focus: nobody is there to give it back.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && options.screenshot.empty()) {
                        focused = false;
                        // Sound stops, and held pointers and keys are let go, because their
                        // release events may go to another window. The tap hears of it first, and
                        // the focus press comes last, after everything held has been released.
                        audio.SetPaused(true);
                        if (tap.released) tap.released();
                        canvas.ReleaseAll();
                        input.ReleaseAll();
                        // Scenes that bind "focus" (the levels' pause) see it as one press.
                        Input::Tap("focus");
                    }
                    // Acts only after a recorded loss, so a focus event at start-up does not
                    // disturb the frame clock.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused) {
                        focused = true;
                        audio.SetPaused(false);
                        // Without this the whole time away would arrive as one delta: ten minutes
                        // in another window would advance the game by 600 seconds.
                        last = Clock::now();
                    }
                }
                // During a replay device events are dropped, so they cannot mix with the recorded
                // input.
                if (!options.feed) input.Handle(e, WindowSize(renderer->Window()), renderer->DrawableSize());
            }
            if (!running) break;
            if (!focused) {
                // No frames run without focus. A null event pointer leaves the event in the queue
                // for the poll loop above, and the 100 ms limit keeps the loop turning.
                SDL_WaitEventTimeout(nullptr, 100);
                continue;
            }
            // Looked at every frame, because the game can change the timeout while it runs.
            if (Screen::SleepTimeout() == Screen::NeverSleep) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();

            // A replay's input for this frame comes in where the devices' would.
            std::optional<float> fed;
            // The feed supplies this frame's input and returns its delta; an empty result means
            // the replay is over and ends the loop before another frame runs.
            if (options.feed && !(fed = options.feed(engine))) break;
            if (adView.TakesInput()) {
                // Nothing reaches the game while an advert is on screen.
                canvas.ReleaseAll();
                if (!options.feed) input.ReleaseAll();
            } else if (!options.feed) {
                input.Apply();
            }
            if (options.everyFrame) options.everyFrame(engine, std::chrono::duration<double>(Clock::now() - start).count());
            // Taken after input and the everyFrame callback. Their time still counts, since the
            // delta runs from the previous frame's reading to this one.
            const auto now = Clock::now();
            float delta = std::chrono::duration<float>(now - last).count();
            last = now;
            // A replay uses the recorded delta instead of the measured one, so the frame steps are
            // the same as in the recording. The tap below is told the value actually used.
            if (fed) delta = *fed;
            if (tap.beforeFrame) tap.beforeFrame(delta);
            engine.Frame(delta);
            if (tap.afterFrame) tap.afterFrame();
            frameSeconds += std::chrono::duration<double>(Clock::now() - now).count();
            ++frames;
            drawCalls += renderer->Stats().drawCalls;

            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            // The pixels are read before Present, because the back buffer's content is not defined
            // after a swap. A failed write changes the exit code, and either way this is the last
            // frame.
            if (!options.screenshot.empty() && elapsed >= options.after) {
                if (!WritePng(options.screenshot, renderer->ReadPixels())) code = kWindowBadInput;
                else out << "drivetown: wrote " << options.screenshot << "\n";
                running = false;
            }
            // A stats run ends by itself only when a positive time was given; with 0 it goes on
            // until the window is closed.
            if (options.stats && options.screenshot.empty() && options.after > 0 && elapsed >= options.after) running = false;
            // Only clears the flag, so the frame in which the game asked to quit is still shown.
            if (Application::QuitRequested()) running = false;
            const auto beforeSwap = Clock::now();
            renderer->Present();
            presentSeconds += std::chrono::duration<double>(Clock::now() - beforeSwap).count();
            // Stats runs skip the wait so that they measure how fast frames can be made.
            if (!options.stats) {
                // Vsync already held the frame when it took about a period; otherwise wait out the rest.
                const double spent = std::chrono::duration<double>(Clock::now() - now).count();
                // At 60 Hz a frame that took 10 ms has about 6.67 ms left; the cast cuts this to
                // 6, so the delay asked for never exceeds the remaining time.
                if (spent < framePeriod) SDL_Delay(static_cast<Uint32>((framePeriod - spent) * 1000.0));
            }
        }
        // Called while the engine and its scene are still alive, so the tap can read the final
        // state.
        if (tap.finished) tap.finished(engine);
        if (options.stats) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // The checks avoid dividing by zero when the loop ended before its first frame. Draw
            // calls per frame are a whole number, rounded down.
            out << "drivetown: " << frames << " frames in " << seconds << " s, " << (seconds > 0 ? frames / seconds : 0.0)
                << " fps, " << (frames ? drawCalls / frames : 0) << " draw calls a frame (last frame " << renderer->Stats().drawCalls
                << ", " << renderer->Stats().instances << " instances); per frame " << (frames ? 1000.0 * frameSeconds / frames : 0.0)
                << " ms engine and drawing, " << (frames ? 1000.0 * presentSeconds / frames : 0.0) << " ms showing it\n";
        }
        rs.SetRenderer(nullptr);
        // Input is reached through static calls and does not go away with the engine, so it is
        // reset by hand.
        Input::Reset();
    } // the engine goes first: objects, services (sound), then the store closes
    return code;
}

} // namespace dt
