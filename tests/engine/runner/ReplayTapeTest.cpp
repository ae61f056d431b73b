// Reading replay files: deltas carry over, a line cut off at the end (a killed run) plays up to
// it, anything else damaged is refused; a replay whose events make no sense ends the run with
// exit 2, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/ReplayCommand.h"
#include "app/Replay.h"
#include "app/Version.h"
#include "tests/support/Scratch.h"

namespace dt {
namespace {

// Writes replay text to a scratch file, a header line followed by one JSON line per frame, and
// checks what becomes of it. The first test calls LoadReplay and looks at the parsed tape. The
// second plays a tape through RunReplay, so its header has to match the running program and the
// scene file as well. This short header is enough for loading alone.
const std::string kHeader = R"({"drivetownReplay":1,"scene":"Main"})";

struct TapeCase {
    const char* name;
    std::string text;
    bool loads;
    size_t frames;
    // Set when the last line was incomplete and has been dropped; the frames before it still
    // count.
    bool torn;
    const char* error;   // part of the message when it does not load
};

TEST(ReplayTape, ReadsFramesAndRefusesDamage) {
    const TapeCase cases[] = {
        {"delta carries over", kHeader + "\n[0.5]\n[]\n[[\"a\",\"steer\",1]]\n", true, 3, false, ""},
        {"events after the last frame", kHeader + "\n[0.5]\n{\"end\":[[\"b\",\"reset\",true]]}\n", true, 1, false, ""},
        {"cut off in the last line", kHeader + "\n[0.5]\n[]\n[[\"a\",\"st", true, 2, true, ""},
        {"damaged in the middle", kHeader + "\n[0.5]\n[[\"a\",\"st\n[]\n", false, 0, false, "line 3"},
        {"no delta before the first frame", kHeader + "\n[]\n", false, 0, false, "no delta"},
        {"an event that is no list", kHeader + "\n[0.5,7]\n", false, 0, false, "[kind, ...]"},
        {"not a replay", "{\"scene\":\"Main\"}\n[0.5]\n", false, 0, false, "not a drivetown replay"},
        {"empty", "", false, 0, false, "empty"},
    };
    const auto dir = test::ScratchDir("replay-tape");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = (dir / "t.replay").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        ReplayTape tape;
        std::string error;
        // Fatal on a mismatch, because the checks below differ for a tape that loaded and one that
        // did not.
        ASSERT_EQ(LoadReplay(path, tape, error), c.loads) << error;
        if (c.loads) {
            EXPECT_EQ(tape.frames.size(), c.frames);
            EXPECT_EQ(tape.torn, c.torn);
            // Frames whose line gives no delta must have taken over the 0.5 from the line before.
            for (const auto& f : tape.frames) EXPECT_EQ(f.dt, 0.5f);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(ReplayTape, NonsenseEventsEndTheRunWithBadInput) {
    const auto dir = test::ScratchDir("replay-nonsense");
    std::filesystem::create_directories(dir / "scenes");
    const auto scene = (dir / "scenes" / "Main.json").string();
    std::ofstream(scene, std::ios::binary) << R"({"format": 1, "objects": [{"name": "A"}]})";
    // Version and scene hash are taken from this program and the file just written, so the run
    // gets past the header and reaches the events.
    const std::string header = nlohmann::json{{"drivetownReplay", 1}, {"version", ProgramVersion()}, {"scene", "Main"},
                                              {"sceneHash", FileHash(scene)}, {"dt", 0.02}}
                                   .dump();
    // Each line is valid JSON with a delta and an event list, so it is the event's content that
    // does not fit.
    for (const std::string events : {R"([0.02,["a"]])", R"([0.02,["q",1]])", R"([0.02,["s",{"clikc":"A"}]])",
                                     R"([0.02,["p","x",1,2,true]])"}) {
        SCOPED_TRACE(events);
        const auto path = (dir / "n.replay").string();
        // A good frame comes first, so the run is already under way when it meets the bad event.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << header << "\n[0.02]\n" << events << "\n";
        std::ostringstream out, err;
        EXPECT_EQ(RunReplay({path, "--headless", "--assets", dir.string()}, out, err), 2);
        EXPECT_NE(err.str().find("the replay does not fit this run"), std::string::npos) << err.str();
    }
}

} // namespace
} // namespace dt
