/*
 * A click starts LoadNewLevel as a routine on this button; it requests the scene and, if a
 * LoadingScreen exists, also starts the dots and waits for the load.
 */
#include "game/frontend/LoadLevelOnClickAsync.h"

#include "engine/scene/SceneManager.h"
#include "game/ads/AdsManager.h"
#include "game/frontend/LoadingScreen.h"

namespace dt {

void LoadLevelOnClickAsync::Describe(TypeBuilder<LoadLevelOnClickAsync>& type) {
    type.Field("levelName", &LoadLevelOnClickAsync::levelName);
    type.Operation("OnClick", &LoadLevelOnClickAsync::OnClick);
}
DT_REGISTER_COMPONENT(LoadLevelOnClickAsync)

void LoadLevelOnClickAsync::OnClick() {
    if (levelName.empty()) return;
    StartRoutine(LoadNewLevel(), "LoadNewLevel");
    AdsManager::ShowInterstitial(false, nullptr);
}

Routine LoadLevelOnClickAsync::LoadNewLevel() {
    auto operation = SceneManager::Get().LoadAsync(levelName);
    // The loading screen is optional here: without one the routine ends right after requesting the
    // load.
    if (LoadingScreen* screen = LoadingScreen::Instance.Get()) {
        // The first dot step waits on this button, so it goes with the old scene.
        StartRoutine(screen->LabelUpdate(), "LabelUpdate");
        co_await WaitFor(operation);
    }
}

} // namespace dt
