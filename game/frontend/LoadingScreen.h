#pragma once
// The loading overlay: shown while the engine loads a scene (whoever started the load), hidden
// when none is loading. Its label shows `labelPerfix` and zero to three dots, one change every
// `labelUpdateTime` real seconds. With `dontDestroy` the first such loading screen serves every
// load of the game, and later ones destroy themselves. Put this behaviour on an object that
// stays active, with the overlay (`loadingScreen`) below it.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace dt {

class LoadingScreen : public Behaviour {
public:
    static inline Ref<LoadingScreen> Instance;
    bool dontDestroy = false;
    Ref<SceneObject> loadingScreen;
    Ref<TextLabel> loadingLabel;
    std::string labelPerfix = "Loading";
    float labelUpdateTime = 1.0f;   // real seconds between two dot steps
    bool isShown = false;

    static void Describe(TypeBuilder<LoadingScreen>& type);
    void OnCreate() override;
    void Update() override;

    void Show();
    void Hide();
    // One dot step; it starts the next step by name on this loading screen.
    Routine LabelUpdate();

    int32_t CurrentPoints() const { return currentPoints; }

private:
    int32_t currentPoints = 0;
    int32_t maxPoints = 3;
};

} // namespace dt
