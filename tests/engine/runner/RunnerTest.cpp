// The headless runner end to end through RunSim / RunCheck / RunCommand, on small scenes in a
// temporary asset folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Checker.h"
#include "app/Commands.h"
#include "app/SimRunner.h"
#include "app/Targets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/RunnerExtensions.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/Scratch.h"

namespace dt {

// Records what the runner does to it.
class RunnerProbe : public Behaviour {
public:
    // The fields are public state for scripts and dumps: Describe publishes them under these
    // names, and the tests read them back as targets such as Probe:RunnerProbe.calls.
    int32_t calls = 0;
    int32_t syncs = 0;
    int32_t backPresses = 0;
    // Stays -1 until Start has run, a value the draw from 0 upward cannot give.
    int32_t rolled = -1;
    float steer = 0.0f;
    Ref<SceneObject> target;

    // The names given here are the ones that scene files and the set, expect and call steps use,
    // so renaming one breaks the scripts below.
    static void Describe(TypeBuilder<RunnerProbe>& type) {
        type.Field("calls", &RunnerProbe::calls);
        type.Field("syncs", &RunnerProbe::syncs);
        type.Field("backPresses", &RunnerProbe::backPresses);
        type.Field("rolled", &RunnerProbe::rolled);
        type.Field("steer", &RunnerProbe::steer);
        type.Field("target", &RunnerProbe::target);
        // Stays the first operation: the message test expects the list of operations to begin with
        // Poke.
        type.Operation("Poke", &RunnerProbe::Poke);
        type.Operation("SyncTransform", &RunnerProbe::SyncTransform);
        type.Operation("Beep", &RunnerProbe::Beep);
        type.Operation("Fault", &RunnerProbe::Fault);
        type.Operation("Slow", &RunnerProbe::Slow);
        type.Operation("LoadSecond", &RunnerProbe::LoadSecond);
    }
    // Draws exactly one number. The seed test compares Probe's value with the first draw after
    // seeding, so a second draw before this one would break it.
    void Start() override { rolled = Random::Range(0, 1000000); }
    void Update() override {
        steer = Input::GetAxis("steer");
        // True only in the frame where the button goes down, so a button held over many frames
        // counts once.
        if (Input::GetButtonDown("back")) ++backPresses;
    }
    void Poke() { ++calls; }
    // No script calls this by name. The count shows that the runner's move step calls the
    // operation itself, on the moved object and on those below it.
    void SyncTransform() { ++syncs; }
    // Needs an AudioSource on the same object. In the main scene Probe has one and Wheel does not.
    void Beep() { GetComponent<AudioSource>()->PlayOneShot(SoundClip::FromSamples("beep", std::vector<float>(64), 1, 8000)); }
    void Fault() { Log::Error("probe fault"); }
    void Slow() { Time::SetTimeScale(0.5f); }
    // The load is asynchronous, so a script has to run frames before the scene target shows the
    // new name.
    void LoadSecond() { SceneManager::Get().LoadAsync("Second"); }
};
DT_REGISTER_COMPONENT(RunnerProbe)

namespace {
namespace fs = std::filesystem;

// Wheel sits one unit along X below Probe, so a turn of the parent shows up in its world position.
// Btn's handler calls Poke on Probe, which makes a click visible in the same counter as a direct
// call.
const char* kMainScene = R"({"format": 1, "objects": [
  {"name": "Probe", "components": [{"type": "RunnerProbe"}, {"type": "AudioSource"}],
   "children": [{"name": "Wheel", "position": [1, 0, 0], "components": [{"type": "RunnerProbe"}]}]},
  {"name": "Label", "components": [{"type": "TextLabel", "text": "hi"}]},
  {"name": "Btn", "components": [{"type": "Button", "onClick": [{"target": "@Probe:RunnerProbe", "call": "Poke"}]},
                                  {"type": "Canvas"}]},
  {"name": "Hidden", "active": false}
]})";

struct Result {
    int code;
    std::string out, err;
};

// Gives each test a scratch asset folder with two scenes, Main and Second, and removes it
// afterwards. Script writes the steps to a file and goes through Sim, which runs the simulator in
// this process and captures both streams. ReadDump, Object and Component then look into the dump
// file that a run wrote.
class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        dir = dt::test::ScratchDir("runner");
        fs::create_directories(dir / "scenes");
        Write("scenes/Main.json", kMainScene);
        Write("scenes/Second.json", R"({"format": 1, "objects": [{"name": "Other"}]})");
    }
    ~RunnerTest() override { fs::remove_all(dir); }

    // Returns the full path, so a call can stand directly in an argument list. The temporary
    // stream has closed the file by then.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Adds the asset folder after the caller's arguments, so tests need not pass it.
    Result Sim(std::vector<std::string> args) {
        args.insert(args.end(), {"--assets", dir.string()});
        std::ostringstream out, err;
        const int code = RunSim(args, out, err);
        return {code, out.str(), err.str()};
    }
    // Runs `script` on the Main scene.
    Result Script(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--scene", "Main", "--script", Write("script.json", script)};
        args.insert(args.end(), extra.begin(), extra.end());
        return Sim(args);
    }
    Json ReadDump(const std::string& name = "dump.json") {
        std::ifstream in(dir / name);
        return Json::parse(in);
    }
    // Returns a reference into the dump, so the dump must outlive it. An unknown path is recorded
    // as a test failure and gives a null value.
    static const Json& Object(const Json& dump, const std::string& path) {
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        static const Json none;
        ADD_FAILURE() << "no object " << path << " in the dump";
        return none;
    }
    // Returns a copy of the first component of that type on the object.
    static Json Component(const Json& dump, const std::string& path, const std::string& type) {
        for (const auto& c : Object(dump, path)["components"])
            if (c["type"] == type) return c;
        ADD_FAILURE() << "no " << type << " on " << path;
        return {};
    }

    fs::path dir;
};

TEST_F(RunnerTest, EveryStepKindActsOnTheScene) {
    const Result r = Script(R"([
        {"frames": 2},
        {"click": "Btn"},
        {"call": "Probe:RunnerProbe.Poke"},
        {"set": "Label:TextLabel.text", "value": "set"},
        {"set": "Probe:RunnerProbe.target", "value": "@Label"},
        {"input": {"steer": -0.5, "back": true}},
        {"frames": 1},
        {"input": {"back": false}},
        {"seconds": 0.5},
        {"move": "Probe", "position": [1, 2, 3], "rotation": [0, 90, 0]},
        {"activate": "Hidden", "value": true},
        {"store": "coins", "value": 300},
        {"store": "name", "value": "Ann"},
        {"store": "gone", "value": 5},
        {"store": "gone", "value": null}
    ])", {"--dump", (dir / "dump.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // Half a second makes 30 frames at the default step, and 2 + 1 + 30 = 33. Move, activate and
    // store steps take no frames.
    EXPECT_EQ(r.out, "ok: 15 steps, 0 expectations held, 33 frames\n");

    const Json d = ReadDump();
    EXPECT_EQ(d["frame"], 33);
    const Json probe = Component(d, "Probe", "RunnerProbe");
    EXPECT_EQ(probe["calls"], 2);   // the click and the call
    EXPECT_EQ(probe["target"], "@Label");
    // The later input step names only the back button, so the axis keeps its value through the
    // remaining frames.
    EXPECT_EQ(probe["steer"], -0.5);
    EXPECT_EQ(probe["backPresses"], 1);   // held over many frames, pressed once
    EXPECT_EQ(probe["syncs"], 1);
    EXPECT_EQ(Component(d, "Probe/Wheel", "RunnerProbe")["syncs"], 1);   // bodies below move too
    EXPECT_EQ(Component(d, "Label", "TextLabel")["text"], "set");
    const Json& moved = Object(d, "Probe");
    EXPECT_TRUE(SameValue(moved["position"], Json::array({1, 2, 3}))) << moved["position"];
    EXPECT_NEAR(moved["rotation"][1].get<double>(), 90.0, 1e-3);
    // A quarter turn about Y takes the wheel's offset (1, 0, 0) to (0, 0, -1). Added to the
    // parent's (1, 2, 3) that gives z = 2, so the dump holds world positions, not local ones.
    EXPECT_NEAR(Object(d, "Probe/Wheel")["position"][2].get<double>(), 2.0, 1e-4);   // child turned with it
    EXPECT_EQ(Object(d, "Hidden")["active"], true);
    // Storing null removes the key, so the entry that was first set to 5 is absent here.
    EXPECT_EQ(d["store"], Json::parse(R"({"coins": 300, "name": "Ann"})"));
}

TEST_F(RunnerTest, EachTargetReadsItsValue) {
    struct Case {
        // The setup holds whole steps and ends in a comma, because the expect step is appended
        // directly after it. The last string is how the failure message must show the actual
        // value.
        std::string setup, target, right, wrong, shown;
    };
    // A stored key that does not exist reads as null, not 0, and the log target counts matching
    // lines, so two equal errors give 2.
    const std::vector<Case> cases = {
        {"", "Label:TextLabel.text", R"("hi")", R"("ho")", R"(is "hi")"},
        {"", "active:Hidden", "false", "true", "is false"},
        {R"({"store": "coins", "value": 7},)", "store:coins", "7", "8", "is 7"},
        {R"({"store": "nick", "value": "Bo"},)", "store:nick", R"("Bo")", "null", R"(is "Bo")"},
        {"", "store:missing", "null", "0", "is null"},
        {R"({"call": "Probe:RunnerProbe.Slow"},)", "timeScale", "0.5", "1", "is 0.5"},
        {"", "scene", R"("Main")", R"("Second")", R"(is "Main")"},
        {R"({"call": "Probe:RunnerProbe.LoadSecond"}, {"frames": 2},)", "scene", R"("Second")", R"("Main")",
         R"(is "Second")"},
        {R"({"call": "Probe:RunnerProbe.Fault"}, {"call": "Probe:RunnerProbe.Fault"},)", "log:probe fault", "2", "1",
         "is 2"},
        {R"({"call": "Probe:RunnerProbe.Beep"},)", "played:beep", "1", "0", "is 1"},
        {"", "position:Probe/Wheel", "[1, 0, 0]", "[0, 0, 0]", "is [1, 0, 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " after " + c.setup);
        // Each target is tried with the right and with a wrong value, so an expectation that holds
        // for anything would be noticed too.
        const std::string step = R"({"expect": ")" + c.target + R"(", "equals": )";
        Result ok = Script("[" + c.setup + step + c.right + "}]");
        EXPECT_EQ(ok.code, 0) << ok.err;
        Result bad = Script("[" + c.setup + step + c.wrong + "}]");
        // Exit code 1 means that the script ran and an expectation did not hold. Input that makes
        // no sense gives 2.
        EXPECT_EQ(bad.code, 1) << bad.err;
        EXPECT_NE(bad.err.find(c.target + " " + c.shown + ", wanted"), std::string::npos) << bad.err;
    }
}

TEST_F(RunnerTest, ExitCodesAndMessages) {
    Write("scenes/Broken.json", R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "TextLabel", "txt": "x"}, {"type": "NoSuchType"}]}]})");
    struct Case {
        std::vector<std::string> args;   // --scene Main unless given
        std::string script;              // "" = no script
        int code;
        std::string message;
    };
    // Just one case ends with 1, the expectation that compares a readable field with another text.
    // Misspelt steps, keys, fields and objects give 2, so a typing mistake in a script cannot pass
    // for a failed expectation.
    const std::vector<Case> cases = {
        {{}, R"([{"frames": 1}, {"expect": "Label:TextLabel.text", "equals": "hi"}])", 0, ""},
        {{}, R"([{"frames": 1}, {"expect": "Label:TextLabel.text", "equals": "no"}])", 1,
         R"(step 2 failed: Label:TextLabel.text is "hi", wanted "no")"},
        {{"--scene", "Nope"}, "", 2, "'Nope' is not a known scene (scenes in "},
        {{"--scene", "missing/file.json"}, "", 2, "could not be loaded"},
        {{"--scene", "Broken"}, "", 2, "has 2 data errors"},
        {{}, R"([{"frames": 1},)", 2, "script.json: not valid JSON: parse error"},
        {{}, R"({"frames": 1})", 2, "a script is a JSON array of steps"},
        {{}, R"([{"frames": 1}, {"clik": "Btn"}])", 2, R"(step 2: unknown step "clik" (steps: )"},
        {{}, R"([{"click": "Btn", "set": "x"}])", 2, R"(one step to an object)"},
        {{}, R"([{"move": "Probe", "positon": [0, 0, 0]}])", 2, R"(step 1 (move): unknown key "positon")"},
        {{}, R"([{"frames": -1}])", 2, "step 1 (frames): \"frames\" must be a whole number"},
        {{}, R"([{"click": "Nobody"}])", 2, "step 1 (click): no object at 'Nobody'"},
        {{}, R"([{"click": "Label"}])", 2, "object 'Label' has no Button"},
        {{}, R"([{"expect": "active:Nobody", "equals": true}])", 2, "no object at 'Nobody'"},
        {{}, R"([{"expect": "Nobody:TextLabel.text", "equals": "x"}])", 2, "no object at 'Nobody'"},
        {{}, R"([{"expect": "Label:Slider.value", "equals": 1}])", 2, "object 'Label' has no Slider"},
        {{}, R"([{"expect": "Label:TextLabel.txt", "equals": 1}])", 2, "TextLabel has no field 'txt' (fields: text"},
        {{}, R"([{"expect": "Label:Nonsense.x", "equals": 1}])", 2, "no component type 'Nonsense'"},
        {{}, R"([{"expect": "wat", "equals": 1}])", 2, R"(unknown target "wat")"},
        {{}, R"([{"expect": "timeScale", "near": 1}])", 2, R"("near" needs a "tolerance")"},
        {{}, R"([{"call": "Probe:RunnerProbe.Nope"}])", 2, "RunnerProbe has no operation 'Nope' (operations: Poke"},
        {{}, R"([{"set": "Label:TextLabel.fontSize", "value": "big"}])", 2,
         "cannot set Label:TextLabel.fontSize: expected a whole number, got a string"},
        {{}, R"([{"set": "Label:TextLabel.opacity", "value": 1e300}])", 2, "is too large for a field"},
        {{}, R"([{"input": {"gas": 1}}])", 2, "unknown input 'gas' (axes: steer"},
        {{}, R"([{"store": "k", "value": 1.5}])", 2, "the stored value must be a whole number"},
        {{"--scene", "Main", "--dt", "0"}, "", 2, "--dt takes seconds per frame"},
        {{"--scene", "Main", "--frames", "1", "--seconds", "1"}, "", 2, "give --frames or --seconds, not both"},
        {{"--script", "x.json"}, "", 2, "--scene NAME_OR_FILE is required"},
        {{"--scene", "Main", "--bogus"}, "", 2, "unknown option '--bogus'"},
        {{"--scene", "Main", "--size", "1280"}, "", 2, "--size needs WIDTHxHEIGHT"},
        {{"--scene", "Main", "--cameras", "-1"}, "", 2, "--cameras takes a number of fake cameras from 0 to 8"},
        {{"--scene", "Main", "--cameras", "2", "--size", "720x1280"},
         R"([{"expect": "cameras:count", "equals": 2}, {"expect": "opened:https://x.org", "equals": 0}])", 0, ""},
        {{}, R"([{"cameraPermission": "maybe"}])", 2, "\"cameraPermission\" takes one of: grant, refuse, ask"},
        {{}, R"([{"expect": "fog:thick", "equals": 1}])", 2, "unknown target 'fog:thick'"},
    };
    for (const auto& c : cases) {
        // The default scene is used only when a case has no arguments of its own. That lets one
        // case leave out the scene and test that it is required.
        std::vector<std::string> args = c.args.empty() ? std::vector<std::string>{"--scene", "Main"} : c.args;
        if (!c.script.empty()) args.insert(args.end(), {"--script", Write("script.json", c.script)});
        SCOPED_TRACE(c.script.empty() ? args.back() : c.script);
        const Result r = Sim(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code == 0) {
            // A run that succeeds writes nothing to the error stream, and its output begins with
            // the ok line.
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind("ok: ", 0), 0u) << r.out;
        } else {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("drivetown sim: "), std::string::npos) << r.err;
        }
    }
}

TEST_F(RunnerTest, SceneDataErrorsAreAllPrinted) {
    Write("scenes/Broken.json", R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "TextLabel", "txt": "x", "fontSize": "big"}]}]})");
    // The component has an unknown key and a value of the wrong type. Both must be reported, so
    // loading goes on after the first error. Each line names its place as a JSON pointer counted
    // from 0.
    const Result r = Sim({"--scene", "Broken"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Broken.json: /objects/0/components/0/txt: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Broken.json: /objects/0/components/0/fontSize: "), std::string::npos) << r.err;
}

TEST_F(RunnerTest, ExpectationComparisons) {
    struct Case {
        // The actual value is JSON text too, so a case can stand for null, a string or a list
        // without a scene that produces it.
        std::string actual, expectation;   // the expectation's keys after the target
        bool holds;
        std::string message;
    };
    // 0.1 kept as a float reads back as 0.10000000149011612, so equality has to allow for float
    // precision. For lists the tolerance applies to the straight distance: (3, 4, 0) is 5 from the
    // origin, so 5 passes and 4.9 does not. Lists of different length are never near each other.
    const std::vector<Case> cases = {
        {"1", R"("equals": 1.0)", true, ""},
        {"0.10000000149011612", R"("equals": 0.1)", true, ""},   // a float field holding 0.1
        {"0.1", R"("equals": 0.2)", false, "is 0.1, wanted 0.2"},
        {"[1, 2]", R"("equals": [1.0, 2])", true, ""},
        {R"("1")", R"("equals": 1)", false, R"(is "1", wanted 1)"},
        {"null", R"("equals": null)", true, ""},
        {"1.05", R"("near": 1, "tolerance": 0.1)", true, ""},
        {"[3, 4, 0]", R"("near": [0, 0, 0], "tolerance": 5)", true, ""},
        {"[3, 4, 0]", R"("near": [0, 0, 0], "tolerance": 4.9)", false,
         "is [3, 4, 0], wanted near [0, 0, 0] (within 4.9); off by 5"},
        {"[3, 4]", R"("near": [0, 0, 0], "tolerance": 9)", false, "wanted near"},
        {R"("x")", R"("near": 1, "tolerance": 9)", false, R"(is "x")"},
        {"5", R"("atLeast": 5)", true, ""},
        {"4", R"("atLeast": 5)", false, "is 4, wanted at least 5"},
        {"null", R"("atMost": 5)", false, "is null, wanted at most 5"},
        {"6", R"("atLeast": 1, "atMost": 5)", false, "is 6, wanted at least 1 and at most 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actual + " " + c.expectation);
        // The target only makes the step complete. No scene runs here; the actual value goes
        // straight to Judge.
        const Json step = Json::parse(R"({"expect": "timeScale", )" + c.expectation + "}");
        const Expectation e = ParseScript(Json::array({step}))[0].expect;
        const auto failure = Judge(Json::parse(c.actual), e);
        // Judge returns a text only when the expectation fails, so an empty result means that it
        // holds.
        EXPECT_EQ(!failure.has_value(), c.holds);
        if (failure) {
            EXPECT_NE(failure->find(c.message), std::string::npos) << *failure;
        }
    }
}

TEST_F(RunnerTest, DumpIsWrittenAlsoWhenAnExpectationFails) {
    const Result r = Script(R"([{"store": "coins", "value": 3}, {"call": "Probe:RunnerProbe.Fault"}, {"frames": 4},
                               {"expect": "store:coins", "equals": 4}])",
                            {"--dump", (dir / "dump.json").string()});
    ASSERT_EQ(r.code, 1) << r.err;
    // The dump must show the state that the failing step met: four frames run, 3 coins stored and
    // the error in the log.
    const Json d = ReadDump();
    EXPECT_EQ(d["scene"], "Main");
    EXPECT_EQ(d["frame"], 4);
    EXPECT_EQ(d["timeScale"], 1.0);
    EXPECT_EQ(d["store"], Json::parse(R"({"coins": 3})"));
    EXPECT_EQ(d["log"], Json::parse(R"([{"level": "error", "text": "probe fault"}])"));
    EXPECT_EQ(Object(d, "Probe/Wheel")["active"], true);
    EXPECT_EQ(Object(d, "Btn")["components"][0]["type"], "Button");
}

TEST_F(RunnerTest, OptionsSeedSaveFramesAndSceneFile) {
    // Predicts the draw that Start will make. This draw also moves the shared generator on, so the
    // run matches only if its seed option sets the generator again.
    Random::Seed(42);
    const int rolled = Random::Range(0, 1000000);
    // Start runs with the first frame, so without it the field would still be -1.
    Result r = Script(R"([{"frames": 1}, {"expect": "Probe:RunnerProbe.rolled", "equals": )" + std::to_string(rolled) +
                      "}]", {"--seed", "42"});
    EXPECT_EQ(r.code, 0) << r.err;

    // The fixture creates no save folder, so the run has to make it before it can write the file.
    const std::string save = (dir / "save" / "store.db").string();
    r = Script(R"([{"store": "coins", "value": 9}])", {"--save", save});
    ASSERT_EQ(r.code, 0) << r.err;
    // Opens the file from outside the runner, which shows that the value reached the disk and not
    // just the run's memory.
    EXPECT_EQ(KeyValueStore::Open(save)->GetInt("coins"), 9);
    r = Script(R"([{"expect": "store:coins", "equals": 9}])", {"--save", save});
    EXPECT_EQ(r.code, 0) << r.err;
    r = Script(R"([{"expect": "store:coins", "equals": null}])");   // in memory: fresh
    EXPECT_EQ(r.code, 0) << r.err;

    // --frames / --seconds run after the script, in frames of --dt.
    r = Sim({"--scene", "Main", "--frames", "5"});
    EXPECT_EQ(r.out, "ok: 0 steps, 0 expectations held, 5 frames\n");
    r = Script(R"([{"frames": 2}])", {"--seconds", "1", "--dt", "0.05"});
    // The script runs 2 frames, and one second at 0.05 adds 20 more.
    EXPECT_EQ(r.out, "ok: 1 step, 0 expectations held, 22 frames\n");

    const std::string file = Write("loose.json", R"({"format": 1, "objects": [{"name": "Solo"}]})");
    // A scene given as a file outside the scenes folder takes its name from the file name without
    // the ending.
    r = Sim({"--scene", file, "--script", Write("s.json", R"([{"expect": "scene", "equals": "loose"},
                                                             {"expect": "active:Solo", "equals": true}])")});
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(RunnerTest, ExtensionsAddStepsAndTargets) {
    int seen = 0;
    // The registry outlives this test and the handler refers to a local variable, so the step has
    // to be removed before the test ends.
    ASSERT_TRUE(RunnerExtensions::AddStep("probeStep", [&](RunnerStep& s) {
        if (!s.step["probeStep"].is_number_integer()) throw ScriptError("probeStep takes a count");
        seen = s.step["probeStep"].get<int>();
        s.runFrames(seen);
    }));
    // The handler gets the part of the target after the prefix: probe:hey passes on hey and reads
    // as hey!.
    ASSERT_TRUE(RunnerExtensions::AddTarget("probe:", [](Engine&, const std::string& rest) { return Json(rest + "!"); }));
    // A name already taken is refused, and the first handler stays in use, as the run below shows.
    EXPECT_FALSE(RunnerExtensions::AddStep("probeStep", [](RunnerStep&) {}));

    Result r = Script(R"([{"probeStep": 3}, {"expect": "probe:hey", "equals": "hey!"}])");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(seen, 3);
    // The 3 frames are those the handler itself asked for through runFrames.
    EXPECT_EQ(r.out, "ok: 2 steps, 1 expectation held, 3 frames\n");
    r = Script(R"([{"probeStep": "x"}])");
    EXPECT_EQ(r.code, 2);
    // The handler's ScriptError is turned into exit code 2 with the step's number and name in
    // front of its text.
    EXPECT_NE(r.err.find("step 1 (probeStep): probeStep takes a count"), std::string::npos) << r.err;
    r = Script(R"([{"nope": 1}])");
    EXPECT_NE(r.err.find("probeStep"), std::string::npos) << r.err;   // listed with the known steps

    RunnerExtensions::RemoveStep("probeStep");
    RunnerExtensions::RemoveTarget("probe:");
    // After removal the step is unknown again, so the run ends as bad input.
    EXPECT_EQ(Script(R"([{"probeStep": 3}])").code, 2);
}

TEST_F(RunnerTest, CheckReportsEveryProblem) {
    Write("scenes/Bad.json", R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "TextLabel", "txt": "x", "fontSize": "big"},
                                     {"type": "RunnerProbe", "target": "@Nowhere"}]}]})");
    // The scenes to check follow the asset option as plain arguments.
    auto check = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--assets", dir.string()});
        std::ostringstream out, err;
        const int code = RunCheck(args, out, err);
        return Result{code, out.str(), err.str()};
    };
    // A scene can be given by name or as a path to its file, and both count as scenes.
    Result r = check({"Main", (dir / "scenes" / "Second.json").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 2 scenes\n");

    r = check({"Bad", "Main", "Unknown"});
    EXPECT_EQ(r.code, 2);
    const std::string bad = (dir / "scenes" / "Bad.json").string();
    EXPECT_NE(r.err.find(bad + ": /objects/0/components/0/txt: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad + ": /objects/0/components/0/fontSize: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad + ": /objects/0/components/1/target: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Unknown: not a known scene"), std::string::npos) << r.err;
    // Two problems in the label, one reference to an object that does not exist and one unknown
    // scene make 4. Main is in order and adds none, so a bad scene before it does not stop the
    // check.
    EXPECT_NE(r.err.find("drivetown check: 4 problems"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(RunnerTest, CommandLineDispatch) {
    auto run = [](std::vector<std::string> args) {
        std::ostringstream out, err;
        const int code = RunCommand(args, out, err);
        return Result{code, out.str(), err.str()};
    };
    // The window itself is covered by the gui tests; here only what never opens one.
    const Result help = run({"play", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: drivetown"), std::string::npos);
    // These have to be refused while the arguments are read, before a window would open. The
    // second has no command word, so options are also checked when they come first.
    for (const auto& args : {std::vector<std::string>{"play", "--size", "10x10"}, std::vector<std::string>{"--bogus"},
                             std::vector<std::string>{"play", "--seed", "-3"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_NE(r.err.find("drivetown: "), std::string::npos);
    }
    EXPECT_EQ(run({"sim", "--scene", "Main", "--assets", dir.string()}).code, 0);
    EXPECT_EQ(run({"check", "--assets", dir.string(), "Main"}).code, 0);
    const Result bad = run({"simulate"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("unknown command 'simulate'"), std::string::npos);
    // An asset folder that does not exist is bad input even for a scene name that is known
    // elsewhere.
    EXPECT_EQ(run({"sim", "--scene", "Main", "--assets", (dir / "nope").string()}).code, 2);
}

} // namespace
TEST_F(RunnerTest, ClickPressesOnlyWhatAPointerAtTheButtonsCentreWouldHit) {
    // Cover comes after Under among the canvas's children and so lies over it. Its square is 300
    // wide and reaches 150 from the centre, which leaves the centres of Open at -300 and Stuck at
    // 300 clear. Inner is active itself, but its parent is not.
    Write("scenes/Ui.json", R"({"format": 1, "objects": [
      {"name": "Probe", "components": [{"type": "RunnerProbe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Open", "components": [{"type": "UIRect", "position": [-300, 0]},
          {"type": "Button", "onClick": [{"target": "@Probe:RunnerProbe", "call": "Poke"}]}]},
        {"name": "Under", "components": [{"type": "UIRect"},
          {"type": "Button", "onClick": [{"target": "@Probe:RunnerProbe", "call": "Poke"}]}]},
        {"name": "Cover", "components": [{"type": "UIRect", "size": [300, 300]}, {"type": "PointerBlocker"}]},
        {"name": "Off", "active": false, "children": [{"name": "Inner", "components": [{"type": "UIRect"},
          {"type": "Button", "onClick": [{"target": "@Probe:RunnerProbe", "call": "Poke"}]}]}]},
        {"name": "Stuck", "components": [{"type": "UIRect", "position": [300, 0]},
          {"type": "Button", "interactable": false}]}]}]})");
    struct Case {
        const char* path;
        int code;
        const char* message;
    };
    // A button that exists but cannot be pressed gives 1, like an expectation that does not hold.
    // An object without any Button is a mistake in the script and gives 2.
    const Case cases[] = {
        {"Canvas/Open", 0, ""},
        {"Canvas/Under", 1, "the button on 'Canvas/Under' is covered by 'Canvas/Cover'"},
        {"Canvas/Off/Inner", 1, "the button on 'Canvas/Off/Inner' is not on screen"},
        {"Canvas/Stuck", 1, "the button on 'Canvas/Stuck' does not take the pointer"},
        {"Probe", 2, "object 'Probe' has no Button"},
    };
    for (const Case& c : cases) {
        // The expectation after the click proves that Open's handler ran once. In the other cases
        // the run already ends at the click.
        const Result r = Sim({"--scene", "Ui", "--script",
                              Write("click.json", std::string(R"([{"frames": 1}, {"click": ")") + c.path +
                                                      R"("}, {"expect": "Probe:RunnerProbe.calls", "equals": 1}])")});
        EXPECT_EQ(r.code, c.code) << c.path << ": " << r.err;
        // An empty message is found at position 0, so the successful case passes this check as
        // well.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A direct call still reaches a covered button's operation.
    EXPECT_EQ(Sim({"--scene", "Ui", "--script", Write("call.json", R"([{"call": "Probe:RunnerProbe.Poke"},
        {"expect": "Probe:RunnerProbe.calls", "equals": 1}])")}).code, 0);
}

TEST_F(RunnerTest, TheWallClockStartsAtNowRunsWithTheFramesAndTheClockStepMovesIt) {
    // The step of 0.015625 is 1/64 and exact in binary, so 64 frames make one second without
    // rounding. Advancing 3599 more goes from 00:30:01 to 01:30:00 UTC, across the start of summer
    // time in Berlin at 01:00 UTC, and the offset changes from 3600 to 7200. Setting the clock can
    // change the zone as well, and a negative advance moves it back.
    Result r = Script(R"([
        {"expect": "clock:utc", "equals": "2026-03-29T00:30:00.0000000Z"},
        {"expect": "clock:offset", "equals": 3600},
        {"frames": 64},
        {"expect": "clock:utc", "equals": "2026-03-29T00:30:01.0000000Z"},
        {"clock": {"advance": 3599}},
        {"expect": "clock:utc", "equals": "2026-03-29T01:30:00.0000000Z"},
        {"expect": "clock:offset", "equals": 7200},
        {"clock": "2026-12-24T10:00:00Z", "tz": "UTC"},
        {"expect": "clock:offset", "equals": 0},
        {"clock": {"advance": -86400}},
        {"expect": "clock:utc", "equals": "2026-12-23T10:00:00.0000000Z"}
    ])", {"--now", "2026-03-29T00:30:00Z", "--tz", "Europe/Berlin", "--dt", "0.015625"});
    EXPECT_EQ(r.code, 0) << r.err;
    // A start time that is no instant and a zone that does not exist are refused even though the
    // script has no steps.
    EXPECT_EQ(Script("[]", {"--now", "yesterday"}).code, 2);
    EXPECT_EQ(Script("[]", {"--tz", "Mars/Olympus"}).code, 2);
    // The text has the right shape but names a thirteenth month, so the values are checked as well
    // as the format.
    r = Script(R"([{"clock": "2026-13-01T00:00:00Z"}])");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("\"clock\" takes an instant"), std::string::npos) << r.err;
}

} // namespace dt
