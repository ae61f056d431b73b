/*
 * Plays tutorials read from JSON: the codec turns an object into a Tutorial, and the controller
 * shows its lines on a label. StartTutorial picks one by id and Show puts the current step on
 * screen; Update then counts real time and calls NextStep, which moves on or, after the last line,
 * calls EndTutorial. currentTutorial and currentStep carry the state between these calls, and -1
 * in both means nothing runs.
 */
#include "engine/stock/TutorialController.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"

namespace dt {

namespace {

class TutorialCodec final : public ValueCodec {
public:
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override {
        if (!j.is_object()) {
            error = "expected a tutorial object {\"id\": ..., \"steps\": [...]}, got " + JsonKind(j);
            return false;
        }
        // Fields are read into a local first, so a failure halfway leaves the caller's value as it
        // was. A missing id stays 0.
        Tutorial t;
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string e;
            bool ok = true;
            if (it.key() == "id") ok = ReadValue(*it, t.id, ctx, e);
            else if (it.key() == "steps") ok = ReadValue(*it, t.steps, ctx, e);
            else {
                ok = false;
                e = "unknown tutorial field '" + it.key() + "'";
            }
            if (!ok) {
                error = it.key() + ": " + e;
                return false;
            }
        }
        *static_cast<Tutorial*>(value) = std::move(t);
        return true;
    }
    Json Write(const void* value) const override {
        const auto& t = *static_cast<const Tutorial*>(value);
        return Json{{"id", t.id}, {"steps", t.steps}};
    }
    void Copy(const void* from, void* to, const RemapFn&) const override {
        *static_cast<Tutorial*>(to) = *static_cast<const Tutorial*>(from);
    }
    bool OwnsAddress(const void*, const void*) const override { return false; }
};

} // namespace

const ValueCodec& CodecOf<Tutorial>::Get() {
    static const TutorialCodec codec;
    return codec;
}

void TutorialController::Describe(TypeBuilder<TutorialController>& type) {
    type.Field("tutorials", &TutorialController::tutorials);
    type.Field("label", &TutorialController::label, Required);
    type.Field("panel", &TutorialController::panel);
    type.Field("stepSeconds", &TutorialController::stepSeconds);
    type.Field("currentTutorial", &TutorialController::currentTutorial);
    type.Field("currentStep", &TutorialController::currentStep);
    type.Operation("StartFirstTutorial", &TutorialController::StartFirstTutorial);
    type.Operation("NextStep", &TutorialController::NextStep);
    type.Operation("EndTutorial", &TutorialController::EndTutorial);
}

DT_STATIC_RESET(TutorialController::Instance.Reset())

void TutorialController::OnCreate() { Instance = this; }

void TutorialController::OnDestroy() {
    // A later controller may have taken over Instance in its OnCreate; the check keeps this one
    // from clearing it.
    if (Instance == this) Instance.Reset();
}

// A tutorial without steps counts as not found, so a started one has a first step to show. With
// duplicate ids, the first that has steps wins.
const Tutorial* TutorialController::Find(int id) const {
    for (const Tutorial& t : tutorials)
        if (t.id == id && !t.steps.empty()) return &t;
    return nullptr;
}

void TutorialController::StartTutorial(int id) {
    if (!Find(id)) {
        Log::Warning(fmt::format("TutorialController on '{}': no tutorial with id {}", Path(), id));
        return;
    }
    currentTutorial = id;
    currentStep = 0;
    Show();
}

void TutorialController::NextStep() {
    const Tutorial* running = Find(currentTutorial);
    if (!running) return;
    // With two steps, currentStep 0 gives 1 >= 2, which is false, so step 1 follows; from there 2
    // >= 2 ends the tutorial.
    if (currentStep + 1 >= static_cast<int32_t>(running->steps.size())) {
        EndTutorial();
        return;
    }
    ++currentStep;
    Show();
}

void TutorialController::EndTutorial() {
    currentTutorial = -1;
    currentStep = -1;
    if (panel) panel->SetActive(false);
    label->SetText("");
}

void TutorialController::Update() {
    if (currentTutorial < 0) return;
    shownFor_ += Time::UnscaledDeltaTime();
    // With stepSeconds at zero or below the timer never advances, and a step stays until NextStep
    // is called from elsewhere.
    if (stepSeconds > 0.0f && shownFor_ >= stepSeconds) NextStep();
}

void TutorialController::Show() {
    // Restarting the clock here gives a step its full time even when NextStep was called early.
    shownFor_ = 0.0f;
    if (panel) panel->SetActive(true);
    const Tutorial* running = Find(currentTutorial);
    if (!running) return;
    label->SetText(At(running->steps, currentStep));
}

DT_REGISTER_COMPONENT(TutorialController)

} // namespace dt
