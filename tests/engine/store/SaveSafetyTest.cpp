// The save in harder weather: a second copy of the game, a full disk, logs left behind.
#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/Scratch.h"

namespace fs = std::filesystem;
using dt::KeyValueStore;
using dt::Log;
using dt::LogLevel;

namespace {

using dt::test::ReadBytes;

class SaveSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = dt::test::ScratchDir("save");
        path_ = (dir_ / "save.db").string();
        Log::Clear();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Collects the logs that Open has set aside, known by the marker in their names. An empty
    // result means that no log was judged foreign.
    std::vector<fs::path> Stale() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find("-wal.stale-") != std::string::npos) out.push_back(e.path());
        return out;
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(SaveSafety, ASecondOpenOfTheSameSaveIsRefusedUntilTheFirstCloses) {
    auto first = KeyValueStore::Open(path_);
    ASSERT_NE(first, nullptr);
    first->SetInt("shopcurrency", 10);
    KeyValueStore::OpenFailure why = KeyValueStore::OpenFailure::None;
    // Both opens happen in one process, so the refusal has to work there and not just between two
    // running programs.
    EXPECT_EQ(KeyValueStore::Open(path_, KeyValueStore::Sync::Normal, &why), nullptr);
    EXPECT_EQ(why, KeyValueStore::OpenFailure::InUse);
    EXPECT_EQ(Log::Count("in use by another copy of the game"), 1);
    first.reset();
    // The variable still holds InUse from the refused attempt, so the None checked below proves
    // that a successful Open writes it as well.
    auto second = KeyValueStore::Open(path_, KeyValueStore::Sync::Normal, &why);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(why, KeyValueStore::OpenFailure::None);
    EXPECT_EQ(second->GetInt("shopcurrency"), 10);
}

TEST_F(SaveSafety, AddAndUpdateReadAndWriteInOneStepAndSaturate) {
    auto store = KeyValueStore::Open(path_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->AddInt("coins", 5), 5); // a missing key reads as 0
    EXPECT_EQ(store->AddInt("coins", -8), -3);
    store->SetInt("coins", INT_MAX - 1);
    // INT_MAX - 1 plus 10 does not fit in an int32; the sum must stop at the limit instead of
    // wrapping to a negative number.
    EXPECT_EQ(store->AddInt("coins", 10), INT_MAX);
    store->SetString("name", "text");
    EXPECT_EQ(store->AddInt("name", 2), 2); // a string is replaced, not added to
    // A record kept only when it improves: nullopt leaves the key as it is.
    const auto keepBest = [](int32_t score) {
        // The score is captured by value because the returned function outlives the call that made
        // it.
        return [score](std::optional<int32_t> v) -> std::optional<int32_t> {
            if (v && *v >= score) return std::nullopt;
            return score;
        };
    };
    EXPECT_EQ(store->UpdateInt("best", keepBest(7)), 7);
    // The result is the value now in force, so a declined update gives the stored 7, not the
    // rejected 3.
    EXPECT_EQ(store->UpdateInt("best", keepBest(3)), 7);
    // With no stored value and none supplied there is nothing to return, and the key must not come
    // into being.
    EXPECT_EQ(store->UpdateInt("unset", [](std::optional<int32_t>) { return std::optional<int32_t>(); }), std::nullopt);
    EXPECT_FALSE(store->HasKey("unset"));
    // Reopening shows that the results reached the file and were not merely held in memory.
    store.reset();
    store = KeyValueStore::Open(path_);
    EXPECT_EQ(store->GetInt("coins"), INT_MAX);
    EXPECT_EQ(store->GetInt("name"), 2);
    EXPECT_EQ(store->GetInt("best"), 7);
}

TEST_F(SaveSafety, WritesOnAFullDiskWaitInMemoryAndAreSavedWithTheNextWrite) {
    auto store = KeyValueStore::Open(path_);
    ASSERT_NE(store, nullptr);
    std::vector<std::string> told;
    store->OnSaveProblem([&](const std::string& text) { told.push_back(text); });
    store->SetInt("shopcurrency", 100);
    // Caps the database one page above its present size: a file of 8192 bytes gives 2 + 1 = 3
    // pages, while the big string alone needs at least three more.
    const int pages = static_cast<int>(fs::file_size(path_) / 4096) + 1;
    store->LimitPages(pages);
    const std::string big(3 * 4096, 'x'); // more than the cap leaves room for
    store->SetString("big", big);
    // Small writes wait too once one is held back, even the deletion of a missing key, which makes
    // three. The sum 150 also shows that adding starts from the current value of 100.
    store->AddInt("shopcurrency", 50);
    store->DeleteKey("nothing");
    EXPECT_EQ(store->PendingWrites(), 3u);
    EXPECT_EQ(store->SaveProblem(), "progress cannot be saved: disk full");
    ASSERT_EQ(told.size(), 1u) << "the player is told once";
    EXPECT_EQ(told[0], "progress cannot be saved: disk full");
    // Reads see the waiting values.
    EXPECT_EQ(store->GetInt("shopcurrency"), 150);
    EXPECT_EQ(store->GetString("big"), big);
    // Just "shopcurrency" and "big": the waiting delete adds no entry.
    EXPECT_EQ(store->Entries().size(), 2u);

    store->LimitPages(100000); // space again
    // This ordinary write also carries the three waiting ones to disk, after which the problem is
    // over and the callback stays silent.
    store->SetInt("lockitem_1", 1);
    EXPECT_EQ(store->PendingWrites(), 0u);
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_EQ(told.size(), 1u);
    // Still waiting when the game closes: one last try then.
    store->LimitPages(static_cast<int>(fs::file_size(path_) / 4096) + 1);
    // Two copies need at least six pages, so the new cap of one spare page holds this write back
    // again.
    store->SetString("late", big + big);
    EXPECT_EQ(store->PendingWrites(), 1u);
    store->LimitPages(100000);
    // Raising the limit writes nothing by itself; closing makes the last try, and the reopened
    // store must then show the late value.
    store.reset();
    store = KeyValueStore::Open(path_);
    EXPECT_EQ(store->GetInt("shopcurrency"), 150);
    EXPECT_EQ(store->GetString("big"), big);
    EXPECT_EQ(store->GetInt("lockitem_1"), 1);
    EXPECT_EQ(store->GetString("late"), big + big);
}

// Files of one save at several moments: `older` and `newer` (closed), `crash` (the newer file
// with the log of one more write, as a killed game leaves them), and `latest` (closed, after
// that write and one more).
struct Snapshots {
    // crashDb and crashWal are a pair taken at the same moment; the other three are complete files
    // that need no log.
    std::string older, newer, crashDb, crashWal, latest;
};

Snapshots MakeSnapshots(const std::string& path) {
    Snapshots s;
    // Returns the open store, so the caller decides when it closes. A bare call drops it at the
    // end of the statement, and the file read next is then complete.
    auto writeOne = [&](int32_t value) {
        auto store = KeyValueStore::Open(path);
        store->SetInt("shopcurrency", value);
        return store;
    };
    writeOne(1);
    s.older = ReadBytes(path);
    writeOne(2);
    s.newer = ReadBytes(path);
    {
        // Holding the store keeps its log on disk. Copying both files now gives the state of a
        // killed game: the main file as of value 2, and value 3 in the log.
        auto open = writeOne(3);
        s.crashDb = ReadBytes(path);
        s.crashWal = ReadBytes(path + "-wal");
    }
    writeOne(4);
    s.latest = ReadBytes(path);
    return s;
}

TEST_F(SaveSafety, ALogIsReplayedOnlyIntoTheDatabaseItBelongsTo) {
    // Built under another name, so the clean-up of "save.db" files in the loop leaves these alone.
    const Snapshots snap = MakeSnapshots((dir_ / "make.db").string());
    ASSERT_FALSE(snap.crashWal.empty());
    struct Case {
        const char* name;
        const std::string* db;   // null: no database file
        int32_t expected;        // shopcurrency after opening (0: missing)
        bool foreign;
    };
    const Case cases[] = {
        {"own log after a crash", &snap.crashDb, 3, false},
        {"restored older save", &snap.older, 1, true},
        {"save moved on past the log", &snap.latest, 4, true},
        {"log without its database", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        // Also clears logs set aside by the previous case; a leftover one would make the count
        // below too high.
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("save.db", 0) == 0) fs::remove(e.path());
        if (c.db) std::ofstream(path_, std::ios::binary) << *c.db;
        // Every case gets the same log, which holds the value 3. Only the database it was written
        // for may end up with 3; the others keep 1 or 4, or start empty.
        std::ofstream(path_ + "-wal", std::ios::binary) << snap.crashWal;
        Log::Clear();
        auto store = KeyValueStore::Open(path_);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("shopcurrency"), c.expected);
        EXPECT_EQ(Log::Count("does not belong to it"), c.foreign ? 1 : 0);
        const auto stale = Stale();
        // Fatal on a mismatch, because the comparison below reads the first element.
        ASSERT_EQ(stale.size(), c.foreign ? 1u : 0u);
        if (c.foreign) {
            EXPECT_EQ(ReadBytes(stale[0]), snap.crashWal) << "the log is kept, not deleted";
        }
    }
}

TEST_F(SaveSafety, TheDurableSettingSticksToTheFile) {
    {
        auto store = KeyValueStore::Open(path_);
        // Without the key, the default is Normal. The setting is itself an ordinary int in the
        // store, written next.
        EXPECT_EQ(store->SyncMode(), KeyValueStore::Sync::Normal);
        store->SetInt(KeyValueStore::kDurableKey, 1);
    }
    // No sync mode is passed here, so Full can come only from the key saved in the file.
    auto store = KeyValueStore::Open(path_);
    EXPECT_EQ(store->SyncMode(), KeyValueStore::Sync::Full);
}

} // namespace
