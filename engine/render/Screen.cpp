/*
 * Keeps the screen's size and sleep time-out in one function-local state, built on first use, that
 * the getters and setters share.
 */
#include "engine/render/Screen.h"

#include "engine/core/Statics.h"

#include <algorithm>

namespace dt {
namespace {
struct ScreenState {
    int width = 1280;
    int height = 720;
    int sleepTimeout = Screen::SystemSetting;
};
ScreenState& State() {
    static ScreenState s;
    return s;
}
} // namespace

DT_STATIC_RESET(State() = ScreenState{})

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }

void Screen::SetSize(int width, int height) {
    // A size of 0 x 0 is stored as 1 x 1, so callers can divide by either side.
    State().width = std::max(width, 1);
    State().height = std::max(height, 1);
}

int Screen::SleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { State().sleepTimeout = value; }

} // namespace dt
