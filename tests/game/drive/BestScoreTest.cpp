/*
 * Checks how BestScore turns the number stored under the key "lvl" into label text, and what it
 * writes back when a run is saved. A test first puts the optional earlier record into the store,
 * then loads a small scene and runs one frame, so the component finds the record when it is
 * created. The table tests rebuild the engine before each case, so no record or static instance
 * carries over from the case before.
 */
#include <limits>
#include <optional>

#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "engine/ui/Widgets.h"
#include "game/drive/BestScore.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

class BestScoreTest : public EngineTest {
protected:
    // A level with a record keeper of the given kind; `stored` is put into the store first.
    BestScore& Level(const std::string& scoreType, std::optional<int32_t> stored) {
        // The record must be stored before the scene loads, because the component reads it on
        // creation and later saves of a best score or time are compared with that reading.
        if (stored) SaveStore::Of(*engine).SetInt("lvl", *stored);
        LoadScene(R"([
          {"name": "Best", "components": [{"type": "TextLabel"}]},
          {"name": "Current", "components": [{"type": "TextLabel", "text": "untouched"}]},
          {"name": "End", "components": [{"type": "TextLabel"}]},
          {"name": "Records", "components": [{"type": "BestScore", "scoreType": ")" + scoreType + R"(",
            "Key": "lvl", "bestScoreLabel": "@Best:TextLabel", "currentScoreLabel": "@Current:TextLabel",
            "endGameScoreLabel": "@End:TextLabel"}]}
        ])");
        Frames(1);
        return *BestScore::Instance;
    }
    // The old engine is destroyed before the statics are reset, and the new one is built on the
    // reset state. A reference returned by an earlier Level call must not be used after this.
    void Fresh() {
        engine.reset();
        Statics::ResetAll();
        engine = std::make_unique<Engine>();
    }
    std::string Text(const std::string& path) { return Find(path)->GetComponent<TextLabel>()->text; }
};

} // namespace

TEST_F(BestScoreTest, BestLabelShowsTheStoredRecordByKind) {
    // 83 s is 1 min 23 s, hence "01:23". 3725 s is 62 min 5 s and shows as "62:05", because
    // minutes do not roll over into hours. With no record a time shows dashes, while the two score
    // kinds show 0.
    struct Case {
        const char* type;
        std::optional<int32_t> stored;
        const char* shown;
    } cases[] = {
        {"BestScore", std::nullopt, "0"}, {"TotalScore", std::nullopt, "0"}, {"BestTime", std::nullopt, "--:--"},
        {"BestScore", 30, "30"},          {"BestTime", 83, "01:23"},         {"BestTime", 3725, "62:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " stored " + (c.stored ? std::to_string(*c.stored) : "none"));
        Fresh();
        Level(c.type, c.stored);
        EXPECT_EQ(Text("Best"), c.shown);
    }
}

TEST_F(BestScoreTest, SaveRecordsComparesWithTheValueReadOnCreation) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The total grows with each save, so 100 + 25 + 25 gives 150. A best score of -5 with nothing
    // stored does not beat the 0 it starts from, so the key stays absent.
    struct Case {
        const char* type;
        std::optional<int32_t> stored;
        std::vector<int32_t> saves;
        std::optional<int32_t> expected;   // nullopt: nothing stored
    } cases[] = {
        {"BestScore", 30, {30}, 30},
        {"BestScore", 30, {29}, 30},
        {"BestScore", 30, {50, 40}, 40},   // both compared with the 30 read on creation
        {"BestScore", std::nullopt, {-5}, std::nullopt},
        {"BestTime", 95, {95}, 95},
        {"BestTime", 95, {80}, 80},
        {"BestTime", 95, {96}, 95},
        {"BestTime", std::nullopt, {0}, 0},   // nothing stored yet: any time is taken
        {"BestTime", std::nullopt, {500}, 500},
        {"TotalScore", 100, {25}, 125},
        {"TotalScore", 100, {25, 25}, 150},
        {"TotalScore", kMax - 10, {100}, kMax},   // saturates instead of wrapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " stored " + (c.stored ? std::to_string(*c.stored) : "none") +
                     ", saves " + std::to_string(c.saves.size()));
        Fresh();
        BestScore& records = Level(c.type, c.stored);
        const std::string shownBefore = Text("Best");
        for (int32_t s : c.saves) records.SaveRecords(s);
        EXPECT_EQ(Text("Best"), shownBefore);   // the best label shows the new record on the next load
        if (c.expected) {
            // No case expects the default of -999, so a missing key cannot pass for a stored
            // value.
            EXPECT_EQ(SaveStore::Of(*engine).GetInt("lvl", -999), *c.expected);
        } else {
            EXPECT_FALSE(SaveStore::Of(*engine).HasKey("lvl"));
        }
    }
}

TEST_F(BestScoreTest, RunningAndEndGameLines) {
    BestScore& records = Level("BestScore", 7);
    // A second argument other than 0 replaces the first in the end line: (12, 0) gives 12 and (12,
    // 20) gives 20.
    records.UpdateCurrentScore(12, 0);
    EXPECT_EQ(Text("Current"), "12");
    EXPECT_EQ(Text("End"), "SCORE: 12");
    records.UpdateCurrentScore(12, 20);
    EXPECT_EQ(Text("End"), "SCORE: 20");

    Fresh();
    BestScore& timed = Level("BestTime", std::nullopt);
    // For a time record the second argument, 5, has no effect on the end line, and the running
    // label keeps the text it had in the scene.
    timed.UpdateCurrentScore(83, 5);
    EXPECT_EQ(Text("End"), "Your time: 01:23");
    EXPECT_EQ(Text("Current"), "untouched");
    timed.UpdateCurrentScore(3725, 0);
    EXPECT_EQ(Text("End"), "Your time: 62:05");
}
