#pragma once
// The screen the game draws on: its size in pixels and whether it may sleep. The app shell
// keeps the size current (window resizes); headless runs see 1280 x 720.
namespace dt {

class Screen {
public:
    static constexpr int NeverSleep = -1;     // keep the display awake
    static constexpr int SystemSetting = -2;  // let the system's own time-out apply

    static int Width();
    static int Height();
    static void SetSize(int width, int height); // values below 1 are taken as 1

    // Seconds before the display may sleep, or NeverSleep / SystemSetting.
    static int SleepTimeout();
    static void SetSleepTimeout(int value);
};

} // namespace dt
