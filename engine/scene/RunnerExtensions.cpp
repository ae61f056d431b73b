/*
 * Keeps two maps, step key to handler and target prefix to reader, that modules fill and the
 * runner searches. The finders return pointers into the maps: they stay good while other entries
 * are added, but not after their own entry is removed.
 */
#include "engine/scene/RunnerExtensions.h"

#include <map>

namespace dt {
namespace {
// Built on first use: modules register from static initialisers in any order.
struct Registry {
    std::map<std::string, RunnerStepHandler> steps;
    std::map<std::string, RunnerTargetReader> targets;
};
Registry& R() {
    static Registry registry;
    return registry;
}
} // namespace

bool RunnerExtensions::AddStep(const std::string& key, RunnerStepHandler handler) {
    if (key.empty() || !handler) return false;
    // emplace leaves an existing entry alone and reports false, so the first registration wins.
    return R().steps.emplace(key, std::move(handler)).second;
}

bool RunnerExtensions::AddTarget(const std::string& prefix, RunnerTargetReader reader) {
    if (prefix.empty() || !reader) return false;
    return R().targets.emplace(prefix, std::move(reader)).second;
}

const RunnerStepHandler* RunnerExtensions::FindStep(const std::string& key) {
    auto it = R().steps.find(key);
    return it == R().steps.end() ? nullptr : &it->second;
}

// With "ads:" and "ads:re" registered, "ads:rewarded" picks the second and leaves "warded" in
// rest. Without a match, rest keeps its old value.
const RunnerTargetReader* RunnerExtensions::FindTarget(const std::string& target, std::string& rest) {
    const RunnerTargetReader* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, reader] : R().targets)
        if (prefix.size() > bestLength && target.compare(0, prefix.size(), prefix) == 0) {
            best = &reader;
            bestLength = prefix.size();
        }
    if (best) rest = target.substr(bestLength);
    return best;
}

// The map iterates in key order, which is what sorts the result.
std::vector<std::string> RunnerExtensions::StepKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, handler] : R().steps) keys.push_back(key);
    return keys;
}

std::vector<std::string> RunnerExtensions::TargetPrefixes() {
    std::vector<std::string> prefixes;
    for (const auto& [prefix, reader] : R().targets) prefixes.push_back(prefix);
    return prefixes;
}

void RunnerExtensions::RemoveStep(const std::string& key) { R().steps.erase(key); }
void RunnerExtensions::RemoveTarget(const std::string& prefix) { R().targets.erase(prefix); }

} // namespace dt
