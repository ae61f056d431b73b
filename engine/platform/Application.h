#pragma once
// The running program as the game sees it: a request to quit, which the window honours after
// the frame (headless runs log it and go on, so a script can check it).
namespace dt {

class Application {
public:
    static void Quit();
    static bool QuitRequested();
};

} // namespace dt
