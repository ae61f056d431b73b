#pragma once
// The runner's "click": presses a button the way a pointer would, at the centre of its
// rectangle and through the window's hit test, so that a covered button is not pressed.
#include <optional>
#include <string>

namespace dt {

class Engine;

// nullopt when the button under the pointer was the one named and it was pressed and released;
// else why not ("covered by 'UI/Select/ShopLock'"). Throws ScriptError when `path` names no
// object or one without a Button.
std::optional<std::string> ClickLikePointer(Engine& engine, const std::string& path);

} // namespace dt
