#pragma once
// Shows short tutorials as UI text: each tutorial has an id and steps (lines of text) that show
// one after another, `stepSeconds` of real time each (the game may be paused meanwhile).
// Designer data:
//   "tutorials": [ {"id": 0, "steps": ["Hold W to drive", "Steer with A and D"]} ]
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class TextLabel;

struct Tutorial {
    int32_t id = 0;
    std::vector<std::string> steps;
};

DT_DECLARE_CODEC(Tutorial)

class TutorialController : public Behaviour {
public:
    static inline Ref<TutorialController> Instance;   // the controller of this scene, if any

    std::vector<Tutorial> tutorials;
    Ref<TextLabel> label;          // where the steps show
    Ref<SceneObject> panel;        // optional: shown while a tutorial runs
    float stepSeconds = 3.0f;
    int32_t currentTutorial = -1;  // read-only: id running, -1 for none
    int32_t currentStep = -1;      // read-only

    static void Describe(TypeBuilder<TutorialController>& type);
    // Whether the scene has a tutorial controller.
    static bool Exists() { return static_cast<bool>(Instance); }

    // Shows the first step of that tutorial (a warning when there is none with that id).
    void StartTutorial(int id);
    void StartFirstTutorial() { StartTutorial(0); }   // the tutorial with id 0
    void NextStep();
    void EndTutorial();
    bool IsRunning() const { return currentTutorial >= 0; }

    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show();
    const Tutorial* Find(int id) const;
    float shownFor_ = 0.0f;
};

} // namespace dt
