#pragma once
// Replays: a run written down as its starting conditions and each frame's delta and input, so
// that playing the file back gives the same end state, bit for bit.
//
// The file is JSON lines. The first line is the header (program version, scene and a hash of
// its file, seed, screen, cameras, wall-clock start, time zone, advert settings, the save
// store's contents at the start). Each later line is one frame: a JSON array whose optional
// leading number is the frame's delta (left out while it stays the same) and whose other
// elements are the input events that came before that frame, in order:
//   ["a", axis, value]        an input axis set
//   ["b", button, held]       a button held or let go
//   ["s", step]               a sim script step that acts on the game (click, set, move, ad, ...)
//   ["p", id, x, y, down]     a pointer (mouse or finger) down or up at a pixel
//   ["r"]                     every pointer and control let go (the window lost focus)
//   ["z", width, height]      the screen changed size
// A last line {"end": [events]} holds events after the last frame. Every line is flushed as it
// is written, so a run that is killed still leaves a replay of the frames up to the kill.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dt {

class Engine;

struct ReplayFrame {
    float dt = 0.0f;
    nlohmann::json events = nlohmann::json::array();
};

struct ReplayTape {
    nlohmann::json header;
    std::vector<ReplayFrame> frames;
    nlohmann::json trailing = nlohmann::json::array();   // events after the last frame
    bool torn = false;                                    // the last line was cut off (a killed run)
};

class ReplayRecorder {
public:
    // Null with `error` when the file cannot be written. Starts observing the input.
    static std::unique_ptr<ReplayRecorder> Open(const std::string& path, const nlohmann::json& header, std::string& error);
    ~ReplayRecorder();   // writes the events after the last frame, stops observing

    void Event(nlohmann::json event);
    // Runs `dispatch` (a step, a pointer event) after noting `event`; the input changes it
    // makes itself are not noted, since the replayed event makes them again.
    template <class F>
    void Dispatch(nlohmann::json event, F&& dispatch) {
        Event(std::move(event));
        const bool was = observing_;
        observing_ = false;
        dispatch();
        observing_ = was;
    }
    // Writes the frame line; input changes during the frame (the game's own) are not noted.
    void BeforeFrame(float dt);
    void AfterFrame() { observing_ = true; }

private:
    ReplayRecorder() = default;
    std::ofstream file_;
    nlohmann::json pending_ = nlohmann::json::array();
    std::optional<float> lastDt_;
    bool observing_ = true;
};

// Reads a replay; false with `error` when it is not one or a line in the middle is damaged.
bool LoadReplay(const std::string& path, ReplayTape& tape, std::string& error);

// Applies the events that came before a frame, in order: input to Input, pointers through the
// advert overlay and the canvases, size changes to the screen; script steps go to `runStep`.
void ApplyReplayEvents(Engine& engine, const nlohmann::json& events, const std::function<void(const nlohmann::json& step)>& runStep);

// The save store's entries as a JSON object, and back into a store.
nlohmann::json StoreContents(Engine& engine);
void FillStore(Engine& engine, const nlohmann::json& contents);

// A short hash of a file's bytes (FNV-1a, 16 hex digits); "" when it cannot be read.
std::string FileHash(const std::string& path);
// The file of a scene argument (a name under the asset root, or a path); "" when unknown.
std::string SceneFile(const std::string& scene);
// The header fields that every replay has, for this program and the scene.
nlohmann::json ReplayHeader(const std::string& source, const std::string& scene);
// Why this program cannot play the tape back (another version, a changed scene); "" when it can.
std::string ReplayMismatch(const nlohmann::json& header);

} // namespace dt
