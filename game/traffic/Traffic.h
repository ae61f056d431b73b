#pragma once
// The scene's traffic holder: the master switch for every route's spawning, the switch that keeps
// the waypoint markers visible, and the AI car templates that routes copy.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Traffic : public Behaviour {
public:
    static inline Ref<Traffic> Instance;

    bool isEnable = false;                   // while false no route counts its pause or spawns
    bool debugModeWaypoint = false;          // waypoint markers stay visible
    std::vector<SpawnTemplate> botsPrefabs;  // AI car templates, at least one

    static void Describe(TypeBuilder<Traffic>& type);
    void OnCreate() override;

    // One of botsPrefabs, chosen uniformly at random.
    const SpawnTemplate& GetRandomBotPrefab();
    // Whether there is a template to copy (the holder reports an empty list once, on creation).
    bool HasBotPrefabs() const;
};

} // namespace dt
