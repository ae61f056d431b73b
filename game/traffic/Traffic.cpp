/*
 * Publishes itself as the current traffic holder and hands out random car templates. OnCreate sets
 * Instance before it checks the list, so routes still find a holder whose templates are faulty,
 * and learn from HasBotPrefabs not to spawn.
 */
#include "game/traffic/Traffic.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Statics.h"
#include "engine/core/DesignerData.h"

namespace dt {

void Traffic::Describe(TypeBuilder<Traffic>& type) {
    type.Field("isEnable", &Traffic::isEnable)
        .Field("debugModeWaypoint", &Traffic::debugModeWaypoint)
        .Field("botsPrefabs", &Traffic::botsPrefabs, RequiredNonEmpty);
}
DT_REGISTER_COMPONENT(Traffic)
DT_STATIC_RESET(Traffic::Instance.Reset())

void Traffic::OnCreate() {
    Instance = this;
    if (botsPrefabs.empty())
        throw ConfigurationFault("field 'botsPrefabs' is empty (at least one AI car template); no route spawns a car");
    if (!HasBotPrefabs())
        throw ConfigurationFault("field 'botsPrefabs' has an entry that is not set (a spawn template); no route spawns a car");
}

// One unset entry makes the whole list unusable, because GetRandomBotPrefab picks an entry without
// looking at it. Callers test this before they ask for a template.
bool Traffic::HasBotPrefabs() const {
    return !botsPrefabs.empty() &&
           std::all_of(botsPrefabs.begin(), botsPrefabs.end(), [](const SpawnTemplate& t) { return bool(t); });
}

const SpawnTemplate& Traffic::GetRandomBotPrefab() {
    const int32_t count = static_cast<int32_t>(std::min<size_t>(botsPrefabs.size(), INT32_MAX));
    return At(botsPrefabs, Random::Range(0, count), "botsPrefabs");
}

} // namespace dt
