#pragma once
// A vehicle card's figures, read from the car's settings when the card first shows: top speed
// (km/h), acceleration from standstill (m/s^2, engine force over mass) and grip (the tyres'
// friction), one line in `figures`.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

class VehicleCard : public Behaviour {
public:
    Ref<VehicleController> car;
    Ref<TextLabel> figures;

    static void Describe(TypeBuilder<VehicleCard>& type);
    void Start() override;

    // "TOP 101 km/h   ACCEL 4.3 m/s²   GRIP 2.0"
    static std::string FiguresOf(const VehicleController& car);
};

} // namespace dt
