/*
 * Shows a panel while the scene manager is loading and animates dots behind its label. Update
 * polls the manager and calls Show or Hide when the state changes; LabelUpdate adds one dot per
 * step and restarts itself until Hide stops it.
 */
#include "game/frontend/LoadingScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/Statics.h"
#include "engine/scene/SceneManager.h"

namespace dt {

void LoadingScreen::Describe(TypeBuilder<LoadingScreen>& type) {
    type.Field("dontDestroy", &LoadingScreen::dontDestroy)
        .Field("loadingScreen", &LoadingScreen::loadingScreen, Required)
        .Field("loadingLabel", &LoadingScreen::loadingLabel, Required)
        .Field("labelPerfix", &LoadingScreen::labelPerfix)
        .Field("labelUpdateTime", &LoadingScreen::labelUpdateTime)
        .Field("isShown", &LoadingScreen::isShown);
    type.Operation("Show", &LoadingScreen::Show).Operation("Hide", &LoadingScreen::Hide);
    type.RoutineOperation("LabelUpdate", &LoadingScreen::LabelUpdate);
}
DT_REGISTER_COMPONENT(LoadingScreen)
DT_STATIC_RESET(LoadingScreen::Instance.Reset())

void LoadingScreen::OnCreate() {
    Engine& engine = Object().GetEngine();
    if (dontDestroy) {
        engine.KeepAcrossLoads(&Object());
        if (Instance && Instance.Get() != this) engine.Destroy(&Object());
        else Instance = this;
    } else {
        Instance = this;
    }
    // Runs for a duplicate too, since the branch above does not return.
    loadingScreen->SetActive(false);
    loadingLabel->SetText(labelPerfix);
}

void LoadingScreen::Update() {
    const bool loading = SceneManager::Get().IsLoading();
    // Comparing with isShown limits the calls to changes; a Show made while nothing is loading is
    // undone on the next tick.
    if (loading && !isShown) Show();
    else if (!loading && isShown) Hide();
}

void LoadingScreen::Show() {
    loadingScreen->SetActive(true);
    isShown = true;
    loadingLabel->SetText(labelPerfix);
}

void LoadingScreen::Hide() {
    loadingScreen->SetActive(false);
    isShown = false;
    loadingLabel->SetText(labelPerfix);
    // Clears the count along with the text, so the next load starts its dots from the bare label.
    currentPoints = 0;
    StopRoutines("LabelUpdate");
}

Routine LoadingScreen::LabelUpdate() {
    // The first step runs on the clicked button, which may outlive this loading screen: the
    // step then finds it gone and ends.
    const Ref<LoadingScreen> self(this);
    co_await WaitRealtime(labelUpdateTime);
    if (!self) co_return;
    ++currentPoints;
    // If maxPoints were 3, the label would gain one, two, then three dots, and the fourth step
    // would return it to the bare prefix.
    if (currentPoints > maxPoints) {
        currentPoints = 0;
        loadingLabel->SetText(labelPerfix);
    } else {
        loadingLabel->SetText(loadingLabel->Text() + ".");
    }
    // Later steps run on this object under this name, which lets Hide stop them.
    StartRoutine("LabelUpdate");
}

} // namespace dt
