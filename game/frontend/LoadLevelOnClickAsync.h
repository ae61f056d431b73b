#pragma once
// A level button: its click loads the scene `levelName` in the background, starts the loading
// label's dots and asks the ads facade for an interstitial, in that order. Bind the button's
// onClick to this behaviour's "OnClick".
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class LoadLevelOnClickAsync : public Behaviour {
public:
    std::string levelName;   // a scene of assets/scenes/; empty: the button does nothing

    static void Describe(TypeBuilder<LoadLevelOnClickAsync>& type);
    void OnClick();

private:
    Routine LoadNewLevel();
};

} // namespace dt
