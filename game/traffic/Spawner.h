#pragma once
// Scatters copies of a pick-up template over the ground once, on its first tick: a square grid
// of `step` metres from the world origin up to sizeX along X and sizeZ along Z, leaving the two
// outermost rows and columns on each side empty. Each grid point casts a ray down from positionY
// (at most 100 m); where it hits, an item appears 2 m above the hit point, under `parent`.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Spawner : public Behaviour {
public:
    Ref<SceneObject> parent;          // where the items go
    SpawnTemplate prefabPickUpItem;   // the item to copy
    int32_t sizeX = 0;                // m along world X from the origin
    int32_t sizeZ = 0;                // m along world Z
    int32_t step = 0;                 // m between grid points
    int32_t positionY = 0;            // height the rays start from

    static void Describe(TypeBuilder<Spawner>& type);
    void Start() override;

    int32_t countStepsX = 0;
    int32_t countStepsZ = 0;
};

} // namespace dt
