#pragma once
// `drivetown` / `drivetown play`: the game with its window.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace dt {

struct GameWindowOptions;
struct PlayOptions;

// `adjust`, when given, changes the window's options before the game starts (drivetown demo).
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::function<void(const PlayOptions&, GameWindowOptions&)>& adjust = nullptr);

} // namespace dt
