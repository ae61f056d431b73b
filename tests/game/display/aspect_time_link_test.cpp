// CheckAspectRatio, TimeScale, OpenUrl and CallOnStart.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Links.h"
#include "engine/render/Screen.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/TimeScale.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Checks four small components through what they change outside themselves: which objects are
// active, the global time scale, the log and the links opened. Each test loads a scene and runs
// frames, since most of the effects come with the first tick rather than with loading. State that
// a component reads at that tick, such as the screen size, therefore has to be set before the
// first call to Frames.
class DisplayTest : public EngineTest {};

// A screen size in pixels and whether the wide set-up is expected for it.
struct Shape {
    int width, height;
    bool wide;
};

TEST_F(DisplayTest, AspectRatioPicksTheWideSetUpFrom16To10AndTheTabletOneBelow) {
    // 1.6 exactly (16:10) and wider are wide; 4:3, 3:2 below 1.6 and portrait are narrow.
    for (const Shape s : {Shape{1280, 800, true}, Shape{2560, 1600, true}, Shape{1280, 720, true}, Shape{1599, 1000, false},
                          Shape{1024, 768, false}, Shape{720, 1280, false}, Shape{800, 1280, false}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        // A new engine for each size: the choice is made once per component, so it needs a fresh
        // one, and objects of the previous scene must not answer to Find.
        engine = std::make_unique<Engine>();
        Screen::SetSize(s.width, s.height);
        LoadScene(R"([{"name": "HD"}, {"name": "Tablet"},
            {"name": "Rig", "components": [{"type": "CheckAspectRatio", "CameraHD": "@HD", "CameraTablet": "@Tablet"}]}])");
        Frames(1);
        EXPECT_EQ(Find("HD")->ActiveSelf(), s.wide);
        EXPECT_EQ(Find("Tablet")->ActiveSelf(), !s.wide);
        // Later size changes are not followed.
        Screen::SetSize(s.height, s.width);
        // The swap would change the answer if it were followed: 1280x800 is 1.6 and wide, while
        // 800x1280 is 0.625 and narrow.
        Frames(1);
        EXPECT_EQ(Find("HD")->ActiveSelf(), s.wide);
    }
}

TEST_F(DisplayTest, AspectRatioWithoutTheTabletSetUpStillSwitchesTheWideOneAndLogsOneError) {
    Screen::SetSize(1024, 768);
    LoadScene(R"([{"name": "HD"},
        {"name": "Rig", "components": [{"type": "CheckAspectRatio", "CameraHD": "@HD"}]}])");
    // 1024 / 768 is about 1.33, so the narrow set-up is chosen and HD is switched off although
    // there is no tablet object to switch on. The second frame shows that the error is not logged
    // again.
    Frames(2);
    EXPECT_FALSE(Find("HD")->ActiveSelf());
    EXPECT_EQ(Errors("CheckAspectRatio.Start"), 1);
    EXPECT_EQ(Errors("CameraTablet"), 1);
}

TEST_F(DisplayTest, TimeScaleSetRestoresNormalSpeedAndDebLogsTheScaleEveryFrame) {
    LoadScene(R"([{"name": "T", "components": [{"type": "TimeScale", "Deb": true}]}])");
    Time::SetTimeScale(0.5f);
    Frames(3);
    // One line for each of the three frames, each with the scale in force at the time.
    EXPECT_EQ(Log::Count(LogLevel::Info, "0.5"), 3);
    Find("T")->GetComponent<TimeScale>()->Set();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    Frames(1);
    EXPECT_EQ(Log::Lines().back().text, "1");
}

TEST_F(DisplayTest, CallOnStartRunsItsBindingsOnceOnTheFirstTick) {
    LoadScene(R"([{"name": "Menu", "components": [{"type": "TimeScale"},
        {"type": "CallOnStart", "onStart": [{"target": "@Menu:TimeScale", "call": "Set"}]}]}])");
    // A scale of zero also shows that the first tick comes while game time stands still.
    Time::SetTimeScale(0.0f);
    EXPECT_EQ(Time::TimeScale(), 0.0f);   // not before the first tick
    Frames(1);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    Time::SetTimeScale(0.0f);
    // The scale is back at zero and stays there for five more frames; had the binding run again,
    // Set would have made it 1.
    Frames(5);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(DisplayTest, OpenUrlOpensItsLinkOnClickAndHidesItsButtonWhenNotOffered) {
    LoadScene(R"([
      {"name": "More", "components": [{"type": "OpenUrl", "andoidURL": "https://example.org/games"},
          {"type": "Button", "onClick": [{"target": "@More:OpenUrl", "call": "OnClick"}]}]},
      {"name": "Hidden", "components": [{"type": "OpenUrl", "andoidURL": "https://example.org/x", "android": false}]},
      {"name": "Bad", "components": [{"type": "OpenUrl", "andoidURL": "file:///etc/passwd"},
          {"type": "Button", "onClick": [{"target": "@Bad:OpenUrl", "call": "OnClick"}]}]}])");
    // Loading alone hides nothing: the button disappears in the first frame.
    EXPECT_TRUE(Find("Hidden")->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(Find("Hidden")->ActiveSelf());
    EXPECT_TRUE(Find("More")->ActiveSelf());
    Find("More")->GetComponent<Button>()->Click();
    // The click reaches OpenUrl as usual; the link is turned down because of its file scheme,
    // which leaves one warning and no opened link.
    Find("Bad")->GetComponent<Button>()->Click();
    EXPECT_EQ(Links::TimesOpened("https://example.org/games"), 1);
    EXPECT_EQ(Links::TimesOpened("file:///etc/passwd"), 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "refused to open \"file:///etc/passwd\""), 1);
}

} // namespace
