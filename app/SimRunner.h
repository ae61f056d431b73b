#pragma once
// `drivetown sim`: runs a scene headless under a script (docs/sim.md).
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"

namespace dt {

enum SimExit { SimPassed = 0, SimFailed = 1, SimBadInput = 2 };

// `args` are the arguments after "sim". The run's report goes to `out` (the summary line) and
// `err` (bad input, the failed expectation); engine log lines go to the log as usual.
int RunSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// With a tape, the run plays back its frames and events instead of a script (drivetown replay).
struct ReplayTape;
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err, const ReplayTape* tape = nullptr);

// Runs one recorded script step (a replay's "s" event) on a running game with frames of `dt`.
class Engine;
void PlayRecordedStep(Engine& engine, const nlohmann::json& step, float dt);

} // namespace dt
