/*
 * Runs a scene without a window and reports the outcome as an exit code. The first RunSim turns
 * arguments into options; the second checks the inputs, resets process-wide state, opens the
 * store, sets the clock and loads the scene, in that order, because each stage relies on the state
 * set before it. Run then carries the engine, the options and an optional recorder through a tape,
 * the script steps and any closing frames. Waits, extensions and the autopilot all advance through
 * Run::Frame, which counts frames and shows them to the recorder. A failed expectation comes back
 * as a message, bad input as an exception, and RunSim maps each to its code.
 */
#include "app/SimRunner.h"
#include "engine/store/SaveStore.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>

#include "app/AssetRootScope.h"
#include "app/RunLimits.h"
#include "app/HeadlessPlatform.h"
#include "app/AutopilotDriver.h"
#include "app/PointerClick.h"
#include "app/Replay.h"
#include "app/SimClock.h"
#include "engine/adsdk/AdSdkConfig.h"
#include "engine/core/JsonFile.h"
#include "app/Script.h"
#include "app/Targets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Text.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/StateDump.h"
#include "engine/store/KeyValueStore.h"
#include "engine/platform/WallClock.h"
#include "engine/ui/Widgets.h"

namespace dt {
namespace {

constexpr const char* kPrefix = "drivetown sim: ";

// Resolves references in values that `set` writes: objects by path, shared templates by name.
class RunnerReadContext : public ReadContext {
public:
    explicit RunnerReadContext(Engine& engine) : engine_(engine) {}
    SceneObject* ResolveObject(const std::string& path, std::string& error) override {
        SceneObject* obj = engine_.Find(path);
        if (!obj) error = "no object at '" + path + "'";
        return obj;
    }
    // Copies the shared template into `out`. When loading fails, `out` is left untouched and the
    // message is the one the loader put in `error`.
    bool ResolveTemplate(const std::string& name, SpawnTemplate& out, std::string& error) override {
        auto tpl = SceneLoader::LoadSharedTemplate(name, error);
        if (!tpl) return false;
        out = *tpl;
        return true;
    }

private:
    Engine& engine_;
};

// Drives one engine through frames and steps. It owns none of what it is given, so the engine, the
// options and the recorder must outlive it. A null recorder means nothing is recorded.
class Run {
public:
    Run(Engine& engine, const SimOptions& options, ReplayRecorder* recorder)
        : engine_(engine), options_(options), recorder_(recorder) {}

    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame(options_.dt);
    }

    // The single place where a frame is run and counted, with the recorder's calls on either side
    // of the engine's. Tape playback passes each recorded frame's own length here instead of
    // options_.dt.
    void Frame(float dt) {
        if (recorder_) recorder_->BeforeFrame(dt);
        engine_.Frame(dt);
        if (recorder_) recorder_->AfterFrame();
        ++frames_;
    }

    // Runs a step; one that acts on the game (not a wait, a check or held input, which the
    // recorder sees as input) goes into the replay.
    std::optional<std::string> Record(const Step& s) {
        // The autopilot step is excluded because its taps are dispatched one by one while it
        // plays; recording the step as well would play them twice. Waits need no entry of their
        // own, since Frame reports their frames.
        const bool acts = s.kind != StepKind::Frames && s.kind != StepKind::Seconds && s.kind != StepKind::Expect &&
                          s.kind != StepKind::Input && s.key != "autopilot";
        if (!recorder_ || !acts) return Do(s);
        std::optional<std::string> result;
        // The callback returns nothing, so the step's result is carried out through the captured
        // variable. The event is the pair "s" and the step's JSON, the same form Autopilot writes
        // for its taps.
        recorder_->Dispatch(Json::array({"s", s.json}), [&] { result = Do(s); });
        return result;
    }

    // Plays back the events that came before a recorded frame.
    void Replay(const Json& events) {
        ApplyReplayEvents(engine_, events, [this](const Json& step) { DoRecorded(step); });
    }

    // Frames whose unscaled time adds up to `seconds` (the last one may overshoot by less than
    // one frame).
    void Seconds(double seconds) {
        // A negative count means the wait exceeds the frame limit. It is tested before the count
        // is narrowed to int for Frames.
        const long long n = FramesFor(seconds, options_.dt);
        if (n < 0)
            throw ScriptError(fmt::format("{} seconds at --dt {} make more than {} frames", seconds, options_.dt, kMaxRunFrames));
        Frames(static_cast<int>(n));
    }

    // Runs one step; a failed expectation returns its message.
    std::optional<std::string> Do(const Step& s) {
        switch (s.kind) {
        case StepKind::Frames: Frames(s.frames); break;
        case StepKind::Seconds: Seconds(s.seconds); break;
        case StepKind::Click:
            // A refused click is returned like a failed expectation, so RunSim ends with SimFailed
            // and not with SimBadInput.
            if (auto refused = ClickLikePointer(engine_, s.path)) return *refused;
            break;
        case StepKind::Call: {
            Component& c = RequireComponent(engine_, s.member);
            // Stays default-constructed when the value is not a boolean, number or string, for
            // instance null. Numbers are passed on as float.
            OperationArg arg;
            if (s.value.is_boolean()) arg = OperationArg::Flag(s.value.get<bool>());
            else if (s.value.is_number()) arg = OperationArg::Number(s.value.get<float>());
            else if (s.value.is_string()) arg = OperationArg::Text(s.value.get<std::string>());
            Engine::CallOperation(c, s.member.member, arg);
            break;
        }
        case StepKind::Set: Set(s.member, s.value); break;
        case StepKind::Input:
            for (const auto& [name, value] : s.axes) Input::SetAxis(name, value);
            for (const auto& [name, held] : s.buttons) Input::SetButton(name, held);
            break;
        case StepKind::Move: Move(s); break;
        case StepKind::Activate: RequireObject(engine_, s.path).SetActive(s.value.get<bool>()); break;
        case StepKind::Store:
            // A string is stored as text and null deletes the key; whatever remains must convert
            // to a 32-bit integer.
            if (s.value.is_string()) SaveStore::Of(engine_).SetString(s.path, s.value.get<std::string>());
            else if (s.value.is_null()) SaveStore::Of(engine_).DeleteKey(s.path);
            else SaveStore::Of(engine_).SetInt(s.path, s.value.get<int32_t>());
            break;
        case StepKind::Expect: {
            // Counted before the target is read, so an expectation that fails or throws counts
            // too. The summary prints this number only after a pass, when all of them held.
            ++expectations_;
            const Json actual = ReadTarget(engine_, s.expect.target);
            // Judge's message begins with "is", so the target's own text goes in front to make a
            // sentence: "<target> is 3, wanted at least 5".
            if (auto failure = Judge(actual, s.expect)) return s.expect.target.text + " " + *failure;
            break;
        }
        case StepKind::Extension: {
            if (s.key == "autopilot") {
                const Json& v = s.json["autopilot"];
                // The type is checked first because get<double> would throw a JSON error on a
                // string. A non-number becomes -1, the same negative marker FramesFor gives for
                // too long a span, and ends in the message below.
                const long long n = v.is_number() ? FramesFor(v.get<double>(), options_.dt) : -1;
                if (!v.is_number() || v.get<double>() <= 0.0 || n < 0)
                    throw ScriptError("\"autopilot\" takes the most seconds to play, a number above 0");
                Autopilot(n);
                break;
            }
            // The handler gets its frames through this Run, so the frames it asks for are counted
            // and recorded like those of any wait.
            RunnerStep step{engine_, s.json, options_.dt, [this](int n) { Frames(n < 0 ? 0 : n); }};
            (*s.handler)(step);
            break;
        }
        }
        return std::nullopt;
    }

    // The autopilot plays up to `frames` frames; its taps go into the replay as clicks and its
    // controls as input, so a replay needs no autopilot.
    void Autopilot(long long frames) {
        // Taps go straight to the recorder and not through Record, as there is no parsed Step for
        // them. With or without a recorder a refused tap is ignored and the autopilot plays on.
        auto tap = [this](const std::string& path) {
            const Json click = Json::array({"s", Json{{"click", path}}});
            if (recorder_) recorder_->Dispatch(click, [&] { ClickLikePointer(engine_, path); });
            else ClickLikePointer(engine_, path);
        };
        // Frames are run through the callback, so each one passes the recorder separately and the
        // controls set in between can be seen as input.
        DriveWithAutopilot(engine_, options_.dt, frames, tap, [this] { Frame(options_.dt); });
    }

    // A recorded step again; a refused click did nothing then either.
    void DoRecorded(const Json& step) { Do(ParseScript(Json::array({step})).front()); }

    long long FramesRun() const { return frames_; }
    int Expectations() const { return expectations_; }

private:
    void Set(const MemberPath& m, const Json& value) {
        Component& c = RequireComponent(engine_, m);
        // "enabled" on a behaviour goes through SetEnabled and is handled before the field lookup.
        // ReadField in Targets.cpp makes the same exception, so a script reads back what it set;
        // keep the two in step.
        if (m.member == "enabled" && c.IsBehaviour()) {
            if (!value.is_boolean()) throw ScriptError("cannot set " + m.ToString() + ": expected true or false");
            static_cast<Behaviour&>(c).SetEnabled(value.get<bool>());
            return;
        }
        // A component may have no type information; it is then treated as having no fields and
        // gives the same error as an unknown name.
        const FieldInfo* field = c.Type() ? c.Type()->FindField(m.member) : nullptr;
        if (!field) throw ScriptError(c.TypeName() + " on '" + m.path + "' has no field '" + m.member + "'");
        RunnerReadContext ctx(engine_);
        std::string error;
        if (!field->Read(c, value, ctx, error)) throw ScriptError("cannot set " + m.ToString() + ": " + error);
        // Reached only after the value was accepted, so a rejected one does not trigger the
        // component's reaction to edited fields.
        c.FieldsEdited();
    }

    // Places the object, then lets components that mirror the transform elsewhere (physics
    // bodies) take the new placement through their "SyncTransform" operation.
    void Move(const Step& s) {
        SceneObject& obj = RequireObject(engine_, s.path);
        Transform& t = obj.GetTransform();
        // Position and rotation are independent: one that the step leaves out keeps its present
        // value.
        if (s.position) t.SetPosition(*s.position);
        if (s.rotation) t.SetEulerAngles(*s.rotation);
        // Collects the object and all its descendants, level by level. An object with children A
        // and B, where A has a child C, gives object, A, B, C. The loop goes by index because
        // push_back may reallocate the vector while it is being walked.
        std::vector<SceneObject*> tree{&obj};
        for (size_t i = 0; i < tree.size(); ++i)
            for (Transform* child : tree[i]->GetTransform().Children()) tree.push_back(&child->Object());
        for (SceneObject* o : tree) {
            // The components are gathered before any operation is called, so the walk over
            // Components() is over by the time component code runs.
            std::vector<Component*> syncing;
            for (const auto& c : o->Components())
                if (c->Type() && c->Type()->FindOperation("SyncTransform")) syncing.push_back(c.get());
            for (Component* c : syncing) Engine::CallOperation(*c, "SyncTransform");
        }
    }

    Engine& engine_;
    const SimOptions& options_;
    // Not owned, and null when the run is not recorded. RunSim destroys the recorder before it
    // prints the summary; from then on only the counters may be used.
    ReplayRecorder* recorder_;
    long long frames_ = 0;
    int expectations_ = 0;
};

// Accepts a scene only when it loads without a single data error: one that loads with errors still
// ends the run. Each error gets its own line before the summary line.
bool LoadInitialScene(const SimOptions& o, std::ostream& err) {
    auto& scenes = SceneManager::Get();
    std::vector<DataError> errors;
    bool loaded;
    // A path is loaded directly as a file. A name is first looked up, so that a misspelt one can
    // be answered with the list of known scenes.
    if (IsScenePath(o.scene)) {
        loaded = scenes.LoadFile(o.scene, &errors);
    } else {
        if (!scenes.HasScene(o.scene)) {
            std::string known;
            for (const auto& n : scenes.SceneNames()) known += (known.empty() ? "" : ", ") + n;
            err << kPrefix << "'" << Printable(o.scene) << "' is not a known scene (scenes in " << Assets::Root()
                << "/scenes: " << (known.empty() ? "none" : known) << ")\n";
            return false;
        }
        loaded = scenes.LoadNow(o.scene, &errors);
    }
    for (const auto& e : errors) err << e.ToString() << "\n";
    if (!loaded || !errors.empty()) {
        err << kPrefix << "the scene '" << Printable(o.scene) << "' "
            << (loaded ? "has " + std::to_string(errors.size()) + " data error" + (errors.size() == 1 ? "" : "s")
                       : std::string("could not be loaded"))
            << "\n";
        return false;
    }
    return true;
}

// The --save store for the run; false (the message written) when the run cannot use it.
bool OpenSave(const SimOptions& o, Engine& engine, std::ostream& err) {
    // No --save is a success: the run goes on without a store being opened here.
    if (o.save.empty()) return true;
    KeyValueStore::OpenFailure why;
    auto store = KeyValueStore::Open(o.save, o.durable ? KeyValueStore::Sync::Full : KeyValueStore::Sync::Normal, &why);
    if (!store) {
        err << kPrefix << "cannot open the store '" << Printable(o.save) << "'"
            << (why == KeyValueStore::OpenFailure::InUse        ? std::string(": ") + KeyValueStore::kInUseMessage
                : why == KeyValueStore::OpenFailure::Unreadable ? ": it cannot be read (disk error); it was left as it is"
                                                                : "")
            << "\n";
        return false;
    }
    // The service takes ownership of the opened store. This has to come before the scene loads and
    // before a tape's store contents are filled in, as both may use it.
    engine.Service<SaveStore>().Set(std::move(store));
    return true;
}

bool WriteDump(Engine& engine, const std::string& path, std::ostream& err) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // The stream is tested twice: here to skip the write when the file did not open, and below to
    // report that case together with a stream that went bad while writing.
    if (f) f << DumpState(engine).dump(2) << "\n";
    if (!f) {
        err << kPrefix << "cannot write the dump '" << Printable(path) << "'\n";
        return false;
    }
    return true;
}

} // namespace

// Uses a throwaway Run without a recorder, so playback records nothing and its counters are
// dropped. Only `dt` is filled in, since the steps take their frame length from the options.
// Exceptions from the step reach the caller.
void PlayRecordedStep(Engine& engine, const Json& step, float dt) {
    SimOptions options;
    options.dt = dt;
    Run(engine, options, nullptr).DoRecorded(step);
}

int RunSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SimOptions options;
    std::string error;
    if (!ParseSimOptions(args, options, error)) {
        err << kPrefix << Printable(error) << " (drivetown sim --help)\n";
        return SimBadInput;
    }
    if (options.help) {
        out << SimUsage();
        return SimPassed;
    }
    return RunSim(options, out, err);
}

int RunSim(const SimOptions& o, std::ostream& out, std::ostream& err, const ReplayTape* tape) {
    // Lives until the function returns, so the asset root stays in force for loading, the run and
    // the dump.
    AssetRootScope assets(o.assets);
    if (!assets.Ok()) {
        err << kPrefix << "--assets '" << Printable(o.assets) << "' is not a folder\n";
        return SimBadInput;
    }
    if (!o.adsConfig.empty() && !JsonFile::IsRegularFile(o.adsConfig)) {
        err << kPrefix << "--ads-config '" << Printable(o.adsConfig) << "' is not a file\n";
        return SimBadInput;
    }
    std::vector<Step> steps;
    try {
        // The whole script is parsed before any state is reset or any scene loaded, so a malformed
        // last step stops the run before its first.
        if (!o.script.empty()) steps = LoadScript(o.script);
    } catch (const ScriptError& e) {
        err << kPrefix << Printable(o.script) << ": " << Printable(e.what()) << "\n";
        return SimBadInput;
    }
    // Waits are also checked up front: an overlong one in step 9 is reported before steps 1 to 8
    // have run. Steps are numbered from 1 in messages.
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].kind == StepKind::Seconds && FramesFor(steps[i].seconds, o.dt) < 0) {
            err << kPrefix << Printable(o.script) << ": step " << i + 1 << " (seconds): " << steps[i].seconds << " seconds at --dt "
                << o.dt << " make more than " << kMaxRunFrames << " frames\n";
            return SimBadInput;
        }

    // A fresh process state: the run depends on nothing but its inputs.
    Log::Clear();
    Statics::ResetAll();
    AdSdkConfig::SetPath(o.adsConfig);   // after the reset, which clears it
    UseHeadlessPlatform(o.display);
    Input::Reset();
    // Seeded before the engine exists and the scene loads, so numbers drawn during loading repeat
    // with the same seed too.
    Random::Seed(o.seed);
    // Declared before the recorder and the run, and therefore destroyed after both of them.
    Engine engine;
    if (!OpenSave(o, engine, err)) return SimBadInput;
    if (std::string clockError; !ApplySimClock(o, clockError)) {
        err << kPrefix << clockError << "\n";
        return SimBadInput;
    }
    // A tape brings the store contents its recording started with. They go in before the scene
    // loads, so the scene finds them in place.
    if (tape) FillStore(engine, tape->header.value("store", Json::object()));
    // Taken before the scene loads, because loading may already write to the store; a replay has
    // to start from the contents as they were before that.
    const Json startStore = o.record.empty() ? Json() : StoreContents(engine);
    // A recorded run reads no clock but its own: "--now system" starts it at the computer's time.
    if (!o.record.empty() && !WallClock::IsSet()) WallClock::Set(WallClock::NowUtc());
    const int64_t startInstant = WallClock::NowUtc();
    SceneManager::Get().SetWaitForWorker(true);
    if (!LoadInitialScene(o, err)) return SimBadInput;

    // Opened only once the scene has loaded, but its header carries the store and the instant
    // captured before loading.
    std::unique_ptr<ReplayRecorder> recorder;
    if (!o.record.empty()) {
        Json header = ReplayHeader("sim", o.scene);
        header["seed"] = o.seed;
        header["dt"] = o.dt;
        header["size"] = {o.display.width, o.display.height};
        header["cameras"] = o.display.cameras;
        header["now"] = WallClock::FormatUtc(startInstant);
        header["tz"] = o.tz;
        header["adsConfig"] = o.adsConfig;
        header["store"] = startStore;
        std::string recordError;
        recorder = ReplayRecorder::Open(o.record, header, recordError);
        if (!recorder) {
            err << kPrefix << Printable(recordError) << "\n";
            return SimBadInput;
        }
    }

    Run run(engine, o, recorder.get());
    if (tape) {
        try {
            // The events of a frame are applied before the frame runs, with the length it had when
            // recorded. Events after the last frame are kept in `trailing` and have no frame to
            // follow them.
            for (const ReplayFrame& frame : tape->frames) {
                run.Replay(frame.events);
                run.Frame(frame.dt);
            }
            run.Replay(tape->trailing);
        } catch (const std::exception& e) {
            err << kPrefix << "the replay does not fit this run: " << Printable(e.what()) << "\n";
            return SimBadInput;
        }
    }
    int code = SimPassed;
    const std::string where = o.script.empty() ? std::string() : Printable(o.script) + ": ";
    // Stops at the first step that does not pass, as `code` then differs from SimPassed. A
    // returned message gives SimFailed, while an exception gives SimBadInput.
    for (size_t i = 0; i < steps.size() && code == SimPassed; ++i) {
        const std::string label = "step " + std::to_string(i + 1) + " (" + steps[i].key + ")";
        try {
            if (auto failure = run.Record(steps[i])) {
                err << kPrefix << where << "step " << i + 1 << " failed: " << Printable(*failure) << "\n";
                code = SimFailed;
            }
        } catch (const ScriptError& e) {
            err << kPrefix << where << label << ": " << Printable(e.what()) << "\n";
            code = SimBadInput;
        } catch (const std::exception& e) {
            err << kPrefix << where << label << ": unexpected error: " << Printable(e.what()) << "\n";
            code = SimBadInput;
        }
    }
    if (code == SimPassed) {
        // A frame count wins over a number of seconds, and the autopilot falls back to
        // kAutopilotSeconds when neither is given. Without the autopilot and without either
        // option, no frames are added after the script.
        if (o.autopilot) run.Autopilot(o.frames ? *o.frames : FramesFor(o.seconds ? *o.seconds : kAutopilotSeconds, o.dt));
        else if (o.frames) run.Frames(*o.frames);
        else if (o.seconds) run.Seconds(*o.seconds);
    }
    recorder.reset();          // the events after the last frame go in before the file closes
    Log::FlushRepeats(true);   // the dump shows every repeat counted so far
    // Written after a failed step as well, showing the state at the failure. A dump that cannot be
    // written replaces the earlier code, even SimFailed, with SimBadInput.
    if (!o.dump.empty() && !WriteDump(engine, o.dump, err)) code = SimBadInput;
    if (code == SimPassed && tape)
        out << "ok: replayed " << run.FramesRun() << " frame" << (run.FramesRun() == 1 ? "" : "s") << "\n";
    else if (code == SimPassed)
        out << "ok: " << steps.size() << " step" << (steps.size() == 1 ? "" : "s") << ", " << run.Expectations()
            << " expectation" << (run.Expectations() == 1 ? "" : "s") << " held, " << run.FramesRun() << " frame"
            << (run.FramesRun() == 1 ? "" : "s") << "\n";
    return code;
}

} // namespace dt
