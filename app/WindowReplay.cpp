/*
 * Records a game played in a window and plays a recording back in one. RecordWindowRun hangs
 * callbacks on the window options; they share one recorder through `holder`, which stays empty
 * until `started` opens it. ReplayInWindow restores the header's settings, then feeds the window
 * one recorded frame at a time and can dump the final state.
 */
#include "app/WindowReplay.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "app/SimRunner.h"
#include "engine/adsdk/AdSdkConfig.h"
#include "engine/platform/WallClock.h"
#include "engine/render/Screen.h"
#include "engine/scene/StateDump.h"

namespace dt {

using Json = nlohmann::json;

void RecordWindowRun(GameWindowOptions& w, const std::string& path, std::shared_ptr<std::unique_ptr<ReplayRecorder>> holder,
                     std::ostream& err) {
    // The seed is settled here so that the header can name the one in use.
    if (!w.seed) w.seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) & 0x7fffffffffffull;
    if (!WallClock::IsSet()) WallClock::Set(WallClock::NowUtc());
    const int64_t start = WallClock::NowUtc();
    const char* tz = std::getenv("TZ");
    w.waitForLoads = true;
    // Copied by value because the callback runs after this function has returned. `err` is
    // captured by reference and must outlive the window run.
    const GameWindowOptions settings = w;
    w.tap.started = [holder, path, settings, start, tz = std::string(tz ? tz : ""), &err](Engine& engine) {
        Json header = ReplayHeader("play", settings.scene);
        header["seed"] = *settings.seed;
        header["size"] = {Screen::Width(), Screen::Height()};
        header["cameras"] = settings.fakeCameras.value_or(0);
        header["now"] = WallClock::FormatUtc(start);
        header["tz"] = tz;
        header["adsConfig"] = AdSdkConfig::PathOverride();
        header["store"] = StoreContents(engine);
        std::string error;
        *holder = ReplayRecorder::Open(path, header, error);
        if (!*holder) err << "drivetown: " << error << "; playing without recording\n";
    };
    w.tap.pointer = [holder](long long id, float x, float y, bool down, const std::function<void()>& route) {
        // `route` has to be reached with or without a recorder; otherwise a failed recording would
        // swallow the player's input.
        if (*holder) (*holder)->Dispatch(Json::array({"p", id, x, y, down}), route);
        else route();
    };
    w.tap.released = [holder] {
        if (*holder) (*holder)->Event(Json::array({"r"}));
    };
    w.tap.resized = [holder](int width, int height) {
        if (*holder) (*holder)->Event(Json::array({"z", width, height}));
    };
    w.tap.beforeFrame = [holder](float delta) {
        if (*holder) (*holder)->BeforeFrame(delta);
    };
    w.tap.afterFrame = [holder] {
        if (*holder) (*holder)->AfterFrame();
    };
    w.tap.finished = [holder](Engine&) { holder->reset(); };
}

int ReplayInWindow(const ReplayTape& tape, const std::string& dump, std::ostream& out, std::ostream& err) {
    const Json& h = tape.header;
    GameWindowOptions w;
    w.scene = h.value("scene", "");
    w.seed = h.value("seed", uint64_t{1});
    if (h.contains("size") && h["size"].is_array() && h["size"].size() == 2) {
        w.width = h["size"][0].get<int>();
        w.height = h["size"][1].get<int>();
    }
    // A sim recording sets the camera count even when it is 0; a window recording with 0 leaves it
    // unset.
    if (h.value("cameras", 0) > 0 || h.value("source", "") == "sim") w.fakeCameras = h.value("cameras", 0);
    w.noSave = true;
    w.waitForLoads = true;
    w.mute = true;   // the virtual mixer, as in the recorded run's game logic
    AdSdkConfig::SetPath(h.value("adsConfig", ""));
    if (const std::string tz = h.value("tz", ""); !tz.empty()) WallClock::SetTimeZone(tz);
    int64_t start = 0;
    if (WallClock::ParseUtc(h.value("now", ""), start)) WallClock::Set(start);
    // Used only for steps after the last frame, which have no frame length of their own.
    const float firstDt = h.value("dt", 1.0f / 60.0f);
    // This and the callbacks below capture locals by reference, which holds because RunGameWindow
    // returns before they go out of scope.
    w.tap.started = [&h, &w](Engine& engine) {
        Screen::SetSize(w.width, w.height);   // the recorded screen, whatever the window got
        FillStore(engine, h.value("store", Json::object()));
    };
    size_t next = 0;
    bool endApplied = false;
    // Returns the next frame's length, or nullopt at the end. With two frames, the third call
    // applies the trailing events; `endApplied` keeps a fourth from applying them again.
    w.feed = [&](Engine& engine) -> std::optional<float> {
        if (next >= tape.frames.size()) {
            if (!endApplied) ApplyReplayEvents(engine, tape.trailing, [&](const Json& step) { PlayRecordedStep(engine, step, firstDt); });
            endApplied = true;
            return std::nullopt;
        }
        const ReplayFrame& frame = tape.frames[next++];
        ApplyReplayEvents(engine, frame.events, [&](const Json& step) { PlayRecordedStep(engine, step, frame.dt); });
        return frame.dt;
    };
    bool dumpFailed = false;
    // The dump needs the live engine, so it is written here, and a failure is kept in `dumpFailed`
    // until the window run has returned.
    w.tap.finished = [&](Engine& engine) {
        if (dump.empty()) return;
        std::ofstream f(dump, std::ios::binary | std::ios::trunc);
        if (f) f << DumpState(engine).dump(2) << "\n";
        dumpFailed = !f;
    };
    const int code = RunGameWindow(w, out, err);
    if (dumpFailed) {
        err << "drivetown replay: cannot write the dump '" << dump << "'\n";
        return 2;
    }
    if (code == kWindowOk) out << "drivetown replay: played " << tape.frames.size() << " frames\n";
    return code;
}

} // namespace dt
