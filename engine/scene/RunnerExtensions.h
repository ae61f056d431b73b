#pragma once
// Steps and expectation targets that engine modules add to the headless runner (`drivetown sim`).
//
// A script step is a JSON object with one key that names its kind ({"ad": "reward"}); a target
// is a string whose prefix names its reader ("ads:rewardedShown"). The runner's own steps and
// targets (frames, click, expect, "store:", "position:", ...) come first and cannot be replaced;
// a module registers the rest, usually from a static initialiser next to the service they drive:
//
//   static const bool registered = RunnerExtensions::AddStep("ad", [](RunnerStep& s) {
//       if (!s.step["ad"].is_string()) throw ScriptError("\"ad\" takes one of: reward, close, fail, nofill");
//       AdSimulator::Get().SetNextOutcome(...);
//   });
//   static const bool reads = RunnerExtensions::AddTarget("ads:", [](Engine& e, const std::string& name) {
//       return nlohmann::json(...);   // the value an expectation compares
//   });
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dt {

class Engine;

// Bad script input (an unknown name, a value of the wrong kind, a path that names no object):
// the run stops with exit code 2 and this message. Not for failed expectations.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a step handler gets.
struct RunnerStep {
    Engine& engine;
    const nlohmann::json& step;        // the whole step object, kind key included
    float frameDelta;                  // seconds per frame of this run (--dt)
    std::function<void(int)> runFrames;   // runs frames as the "frames" step does
};

using RunnerStepHandler = std::function<void(RunnerStep&)>;
// Reads the value of a target; `rest` is the target without its prefix. Throws ScriptError for
// a name it does not know.
using RunnerTargetReader = std::function<nlohmann::json(Engine& engine, const std::string& rest)>;

class RunnerExtensions {
public:
    // Registers the step kind `key`; false (and nothing changes) when it is already taken.
    static bool AddStep(const std::string& key, RunnerStepHandler handler);
    // Registers targets starting with `prefix` (include the separator: "ads:"); false when taken.
    static bool AddTarget(const std::string& prefix, RunnerTargetReader reader);

    static const RunnerStepHandler* FindStep(const std::string& key);
    // The reader whose prefix starts `target` (the longest one), with `rest` set to what follows.
    static const RunnerTargetReader* FindTarget(const std::string& target, std::string& rest);
    static std::vector<std::string> StepKeys();      // sorted
    static std::vector<std::string> TargetPrefixes();   // sorted

    // Takes out a registration (tests that add their own).
    static void RemoveStep(const std::string& key);
    static void RemoveTarget(const std::string& prefix);
};

} // namespace dt
