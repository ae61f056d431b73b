#pragma once
// Paints a car from one of a few rows of its model's colour atlas: each car made (the traffic's
// copies of a template included) takes the next row of `rows`, so the traffic of one model comes
// in several colours. The choice draws no random numbers: the traffic's spawning stays as it was.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace dt {

class CarPaint : public Behaviour {
public:
    Ref<MeshRenderer> body;          // the renderer whose atlas row is set
    std::vector<int32_t> rows;       // atlas rows to take in turn; empty keeps the body's own
    int32_t rowCount = 8;            // rows in the atlas

    static void Describe(TypeBuilder<CarPaint>& type);
    void OnCreate() override;

    static inline int32_t made = 0;  // cars painted so far in this process
};

} // namespace dt
