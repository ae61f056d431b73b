#pragma once
// A link button: a click opens `andoidURL` with the system's handler for links (plain http and
// https links only). With `android` false the button hides itself on its first tick. Bind the
// button's onClick to "OnClick".
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class OpenUrl : public Behaviour {
public:
    std::string andoidURL;
    bool android = true;

    static void Describe(TypeBuilder<OpenUrl>& type);
    void Start() override;
    void OnClick();
};

} // namespace dt
