// Repeated log lines collapse into one summary a second.
#include "tests/engine/core/TestBehaviours.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {
std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const LogLine& l : Log::Lines()) out.push_back(l.text);
    return out;
}
constexpr float kEighth = 0.125f;   // 8 frames a second, exact in binary
} // namespace

TEST_F(EngineTest, AFaultEveryFrameLogsOnceAndThenOneSummaryASecond) {
    LoadScene(R"([{"name": "L", "components": [{"type": "Linker", "useTarget": true}]}])", true);
    Frames(40, kEighth);   // five seconds, one fault a frame
    const std::string line = "Linker.Update on 'L': field 'target' is not set (a reference to SceneObject)";
    EXPECT_EQ(Texts(), (std::vector<std::string>{line, line + " \u2026 repeated 7 times", line + " \u2026 repeated 8 times",
                                                 line + " \u2026 repeated 8 times", line + " \u2026 repeated 8 times"}));
    EXPECT_EQ(Errors("field 'target' is not set"), 40);   // counts stand for every occurrence
    engine.reset();   // the end of a run writes what is still being counted
    EXPECT_EQ(Texts().back(), line + " \u2026 repeated 8 times");
    EXPECT_EQ(Errors("field 'target' is not set"), 40);
}

TEST_F(EngineTest, RepeatsThatStopAreSummedUpAndALaterOneIsWrittenInFull) {
    Log::Error("x");
    Log::Error("x");
    Log::Error("x");
    Log::Warning("x");   // another level is another line
    Log::Error("y");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "x", "y"}));
    EXPECT_EQ(Errors("x"), 3);
    Frames(8, kEighth);   // the second is over: its summary comes at the end of a frame
    EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "x", "y", "x \u2026 repeated 2 times"}));
    Frames(9, kEighth);   // a quiet second ends the counting
    Log::Error("x");
    EXPECT_EQ(Texts().back(), "x");
    EXPECT_EQ(Errors("x"), 4);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "x"), 1);
}
