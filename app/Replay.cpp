/*
 * Writes a run out as JSON lines and turns such a file back into frames and events. While
 * recording, input seen by the observer and events handed in gather in pending_; BeforeFrame
 * writes them with the frame they precede and stops noting until AfterFrame is called. LoadReplay
 * rebuilds the same grouping, and ApplyReplayEvents acts on one group at a time. ReplayHeader and
 * ReplayMismatch are a pair: the second compares the version and scene hash that the first stored.
 */
#include "app/Replay.h"

#include "engine/core/JsonFile.h"

#include <filesystem>

#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/Version.h"
#include "engine/core/Assets.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/store/SaveStore.h"
#include "engine/ui/backend/CanvasSystem.h"
#include "engine/ui/backend/PointerRoute.h"

namespace dt {

using Json = nlohmann::json;

std::unique_ptr<ReplayRecorder> ReplayRecorder::Open(const std::string& path, const Json& header, std::string& error) {
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder());
    r->file_.open(path, std::ios::binary | std::ios::trunc);
    // The header is flushed at once so that the check below sees a failed write as well as a
    // failed open.
    if (r->file_) r->file_ << header.dump() << "\n" << std::flush;
    if (!r->file_) {
        error = "cannot write the replay '" + path + "'";
        return nullptr;
    }
    // The observer holds a raw pointer. Returning the unique_ptr does not move the recorder
    // itself, so the pointer stays good until the destructor takes the observer off.
    ReplayRecorder* self = r.get();
    Input::SetObserver([self](const std::string& name, bool isButton, float value) {
        if (!self->observing_) return;
        self->pending_.push_back(isButton ? Json::array({"b", name, value != 0.0f}) : Json::array({"a", name, value}));
    });
    return r;
}

ReplayRecorder::~ReplayRecorder() {
    // The observer goes first, since it points at this object and must not be called once the
    // members are gone.
    Input::SetObserver(nullptr);
    if (!pending_.empty()) file_ << Json{{"end", pending_}}.dump() << "\n" << std::flush;
}

void ReplayRecorder::Event(Json event) {
    // An event that arrives during a frame, or from inside another Dispatch, is dropped here
    // because observing_ is off.
    if (observing_) pending_.push_back(std::move(event));
}

void ReplayRecorder::BeforeFrame(float dt) {
    Json line = Json::array();
    // The delta is written when it differs from the previous one. Deltas of 0.5, 0.5 and 0.25 with
    // no events give the lines [0.5], [] and [0.25]; LoadReplay carries the last one forward in
    // the same way.
    if (!lastDt_ || *lastDt_ != dt) line.push_back(dt);
    lastDt_ = dt;
    for (auto& e : pending_) line.push_back(std::move(e));
    pending_ = Json::array();
    file_ << line.dump() << "\n" << std::flush;
    // What the game sets while the frame runs will be set again in playback, so noting it too
    // would apply it twice. AfterFrame must be called to resume.
    observing_ = false;
}

bool LoadReplay(const std::string& path, ReplayTape& tape, std::string& error) {
    // Read with the same bounds as every other input: a regular file of at most 64 MB.
    std::string why;
    const auto text = JsonFile::ReadText(path, why);
    if (!text) {
        error = "cannot read the replay '" + path + "': " + why;
        return false;
    }
    std::vector<std::string> lines;
    // Splits on newlines. A closing newline does not produce an empty last line, because the loop
    // ends once start reaches the size.
    for (size_t start = 0; start < text->size();) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    // Whether the last line had its newline (a killed recorder leaves it without).
    const bool lastComplete = text->empty() || text->back() == '\n';
    if (lines.empty()) {
        error = "'" + path + "' is empty, not a replay";
        return false;
    }
    // With exceptions turned off, bad JSON yields a discarded value. It is not an object, so the
    // test below stops before value() is called on it.
    tape.header = Json::parse(lines[0], nullptr, false);
    if (!tape.header.is_object() || tape.header.value("drivetownReplay", 0) != 1) {
        error = "'" + path + "' is not a drivetown replay";
        return false;
    }
    std::optional<float> dt;
    for (size_t i = 1; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        Json j = Json::parse(lines[i], nullptr, false);
        // The result is what LoadReplay returns: true for a cut-off last line, which keeps the
        // frames read so far, and false with a message for damage elsewhere.
        auto damaged = [&](const std::string& what) {
            if (last && !lastComplete) {
                tape.torn = true;   // the run was killed while writing this line: play up to it
                return true;
            }
            error = fmt::format("'{}' line {}: {}", path, i + 1, what);
            return false;
        };
        // The end line adds no frame; its events are kept apart for after the last one.
        if (j.is_object() && j.contains("end") && j["end"].is_array()) {
            tape.trailing = j["end"];
            continue;
        }
        if (!j.is_array()) return damaged("not a frame");
        ReplayFrame frame;
        size_t first = 0;
        if (!j.empty() && j[0].is_number()) {
            dt = j[0].get<float>();
            first = 1;
        }
        // The delta is remembered across lines, so this can fail only before a first number has
        // been seen.
        if (!dt) return damaged("the first frame has no delta");
        frame.dt = *dt;
        bool ok = true;
        for (size_t k = first; k < j.size(); ++k) {
            // Only the outer shape of an event is checked here. Its arguments are checked when
            // ApplyReplayEvents reads them.
            if (!j[k].is_array() || j[k].empty() || !j[k][0].is_string()) ok = false;
            else frame.events.push_back(j[k]);
        }
        if (!ok) return damaged("an event is not [kind, ...]");
        tape.frames.push_back(std::move(frame));
    }
    return true;
}

// The at() and get() calls throw when an argument is missing or has the wrong type, and events
// earlier in the list have been applied by then.
void ApplyReplayEvents(Engine& engine, const Json& events, const std::function<void(const Json& step)>& runStep) {
    for (const Json& e : events) {
        const std::string kind = e.at(0).get<std::string>();
        if (kind == "a") {
            Input::SetAxis(e.at(1).get<std::string>(), e.at(2).get<float>());
        } else if (kind == "b") {
            Input::SetButton(e.at(1).get<std::string>(), e.at(2).get<bool>());
        } else if (kind == "s") {
            runStep(e.at(1));
        } else if (kind == "p") {
            // The size is read afresh for each pointer event, because a "z" event earlier in the
            // same list may have changed it.
            const glm::vec2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
            RoutePointer(engine, e.at(1).get<long long>(), {e.at(2).get<float>(), e.at(3).get<float>()}, e.at(4).get<bool>(), screen);
        } else if (kind == "r") {
            CanvasSystem::Of(engine).ReleaseAll();
        } else if (kind == "z") {
            Screen::SetSize(e.at(1).get<int>(), e.at(2).get<int>());
        } else {
            throw std::runtime_error("unknown event '" + kind + "'");
        }
    }
}

Json StoreContents(Engine& engine) {
    Json out = Json::object();
    for (const auto& e : SaveStore::Of(engine).Entries()) out[e.key] = e.isInt ? Json(e.intValue) : Json(e.stringValue);
    return out;
}

// Keys already in the store but absent from the contents are left alone, and values other than
// strings and whole numbers are skipped.
void FillStore(Engine& engine, const Json& contents) {
    auto& store = SaveStore::Of(engine);
    for (const auto& [key, value] : contents.items()) {
        if (value.is_string()) store.SetString(key, value.get<std::string>());
        else if (value.is_number_integer()) store.SetInt(key, value.get<int32_t>());
    }
}

std::string FileHash(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "";
    uint64_t h = 14695981039346656037ull;
    char buffer[8192];
    // The last read usually comes up short and fails, yet its bytes still count. For 10000 bytes
    // the first read gives 8192 and the second fails with 1808 in the buffer, which are hashed
    // before the break.
    while (f.read(buffer, sizeof buffer) || f.gcount() > 0) {
        for (std::streamsize i = 0; i < f.gcount(); ++i) {
            // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of
            // the hash.
            h ^= static_cast<unsigned char>(buffer[i]);
            h *= 1099511628211ull;
        }
        if (!f) break;
    }
    return fmt::format("{:016x}", h);
}

std::string SceneFile(const std::string& scene) {
    if (IsScenePath(scene)) return scene;
    // Scene names are plain: anything that could climb out of the scenes folder is no scene.
    if (scene.empty() || scene.find_first_of("/\\") != std::string::npos || scene[0] == '.') return "";
    const auto path = Assets::Resolve("scenes", scene + ".json");
    return path ? *path : "";
}

// HeadlessOptions also reads keys such as "seed" and "size", which are not set here and have to be
// added by the caller.
Json ReplayHeader(const std::string& source, const std::string& scene) {
    return Json{{"drivetownReplay", 1},
                {"source", source},
                {"version", ProgramVersion()},
                {"scene", scene},
                {"sceneHash", FileHash(SceneFile(scene))}};
}

std::string ReplayMismatch(const Json& header) {
    const std::string version = header.value("version", "");
    if (version != ProgramVersion())
        return fmt::format("it was recorded by drivetown {}, and this is drivetown {}", version.empty() ? "(no version)" : version,
                           ProgramVersion());
    const std::string scene = header.value("scene", "");
    const std::string file = SceneFile(scene);
    const std::string hash = FileHash(file);
    // An empty hash means that no file was found or that it could not be opened. Testing it first
    // keeps a recording whose own stored hash is empty from matching.
    if (hash.empty()) return fmt::format("it was recorded on the scene '{}', which is not here", scene);
    if (hash != header.value("sceneHash", ""))
        return fmt::format("it was recorded on another version of the scene '{}': {} has changed since", scene, file);
    return "";
}

} // namespace dt
