#pragma once
// The game in a window: an SDL window with an OpenGL 3.3 context, the engine's frame run on the
// wall clock, the keyboard, mouse, touches, controllers and tilt as input, OpenAL for sound.
// Frames are paced to the display's refresh (60 Hz when vsync is not available), except in
// --stats runs, which measure the uncapped rate.
// While the window has lost focus the game stands still (no frames, sound paused); the display
// is kept awake unless the game sets Screen::SetSleepTimeout to something else.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace dt {

class Engine;

struct GameWindowOptions {
    std::string scene;                 // a scene name, or a file path (has '/' or ends in .json)
    std::string save;                  // the save file; empty: KeyValueStore::DefaultPath()
    bool durable = false;              // every save flushed to the disk (survives a power cut)
    bool noSave = false;               // play with an in-memory store: nothing is saved
    std::optional<std::uint64_t> seed; // random numbers; none: from the clock
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool mute = false;                 // no sound device at all
    std::string screenshot;            // set: render, write this PNG after `after` seconds, quit
    double after = 3.0;                // seconds of real time
    bool stats = false;                // print frames per second and draw calls on quit
    std::optional<int> fakeCameras;    // set: that many fake cameras instead of the device's
    // Called before every frame with the seconds of real time since the first one (tests and
    // benchmarks press buttons here).
    std::function<void(Engine&, double seconds)> everyFrame;
    // For replays. `tap` set: it is told each frame's delta and the pointer events (the route
    // call delivers one to the game), focus losses and size changes. `feed` set: it gives each
    // frame's delta and input in place of the clock and the devices; nullopt ends the run.
    struct Tap {
        std::function<void(Engine&)> started;    // the store is open, the scene not loaded yet
        std::function<void(Engine&)> finished;   // the last frame has run
        std::function<void(long long id, float x, float y, bool down, const std::function<void()>& route)> pointer;
        std::function<void()> released;
        std::function<void(int width, int height)> resized;
        std::function<void(float delta)> beforeFrame;
        std::function<void()> afterFrame;
    } tap;
    std::function<std::optional<float>(Engine&)> feed;
    // A scene load swaps in at the frame after it is asked for, however long the file takes to
    // read (replays need this: otherwise the swap frame depends on the worker thread's timing).
    bool waitForLoads = false;
};

// Exit codes of RunGameWindow.
inline constexpr int kWindowOk = 0;
inline constexpr int kWindowBadInput = 2;   // unknown scene, unreadable scene file, bad save path
inline constexpr int kWindowNoDisplay = 2;  // no display (or only the off-screen driver outside a
                                            // screenshot run) or no OpenGL 3.3: run headless instead

// Runs until the window closes (or the screenshot is written). Messages for the player go to
// `out` and `err`, one line each.
int RunGameWindow(const GameWindowOptions& options, std::ostream& out, std::ostream& err);

} // namespace dt
