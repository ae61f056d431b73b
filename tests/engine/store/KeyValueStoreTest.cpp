/*
 * Runs a key-value store, kept either in memory or in an SQLite file, through its public calls and
 * checks both what it returns and what it leaves on disk. The file-based tests share a fixture
 * that gives each one its own scratch directory and clears the global log first, so the counts of
 * warnings and errors belong to that test alone. The tests go from plain values, through reopening
 * and a killed writer, to broken files that are written first and then handed to Open. The last
 * test opens no store: it changes environment variables and puts them back.
 */
#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include "tests/support/Scratch.h"

namespace fs = std::filesystem;
using dt::KeyValueStore;
using dt::Log;
using dt::LogLevel;

namespace {

using dt::test::ReadBytes;

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the function returns. Zero bytes are written too, because the string carries its own length.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The same seed gives the same bytes on every run, so a failure can be repeated. Callers pass
// different seeds where two files must not be mistaken for each other.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// Files whose name starts with `prefix`, in `dir`.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    // Searching backwards from position 0 can match only at the start of the name. Directory order
    // is unspecified, so a caller that indexes into several matches has to sort them first.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = dt::test::ScratchDir("store");
        // The log is shared by the whole test program; without this, lines from an earlier test
        // would spoil the exact counts checked later.
        Log::Clear();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// ---- values -------------------------------------------------------------------------------

class StoreValues : public StoreTest, public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<KeyValueStore> Make() {
        // The file case names a folder that nothing here creates, so it also relies on Open making
        // the parent folder.
        return GetParam() ? KeyValueStore::Open(PathOf("values/save.db")) : KeyValueStore::OpenInMemory();
    }
};

TEST_P(StoreValues, TypedValuesDefaultsAndDeletion) {
    auto store = Make();
    ASSERT_NE(store, nullptr);

    // Missing keys give the defaults.
    EXPECT_FALSE(store->HasKey("shopcurrency"));
    EXPECT_EQ(store->GetInt("shopcurrency"), 0);
    // An unusual default shows that the caller's value is handed back, not a built-in 0.
    EXPECT_EQ(store->GetInt("shopcurrency", -7), -7);
    EXPECT_EQ(store->GetString("shopcurrency", "none"), "none");

    store->SetInt("max", INT32_MAX);
    store->SetInt("min", INT32_MIN);
    store->SetInt("zero", 0);
    store->SetString("empty", "");
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after "a".
    const std::string binary("a\0b\xff", 4);
    store->SetString(binary, binary);
    // Keys are bound, not spliced: a quote in a key must neither fail nor reach the SQL.
    const std::string sqlish = "x'); DELETE FROM kv; --";
    store->SetString(sqlish, "it's");

    EXPECT_EQ(store->GetInt("max"), INT32_MAX);
    EXPECT_EQ(store->GetInt("min"), INT32_MIN);
    EXPECT_TRUE(store->HasKey("zero"));
    // The default of 5 tells a stored 0 apart from a missing key, which would give 5.
    EXPECT_EQ(store->GetInt("zero", 5), 0);
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "default"), "");
    EXPECT_EQ(store->GetString(binary), binary);
    EXPECT_EQ(store->GetString(sqlish), "it's");
    EXPECT_EQ(store->GetInt("max"), INT32_MAX) << "the key with SQL in it must not have run as SQL";

    // The other type reads as the default; setting replaces both value and type.
    EXPECT_EQ(store->GetString("max", "d"), "d");
    EXPECT_EQ(store->GetInt("empty", 9), 9);
    store->SetString("max", "now text");
    // The key held INT32_MAX before it became text, so getting 3 shows that no trace of the old
    // int can still be read.
    EXPECT_EQ(store->GetInt("max", 3), 3);
    EXPECT_EQ(store->GetString("max"), "now text");
    store->SetInt("empty", 12);
    EXPECT_EQ(store->GetInt("empty"), 12);
    EXPECT_EQ(store->GetString("empty", "d"), "d");

    // Entries: sorted by key bytes, each with its type.
    const auto entries = store->Entries();
    std::vector<std::string> keys;
    for (const auto& e : entries) keys.push_back(e.key);
    // Bytes decide the order: the binary key starts with "a", the SQL-like one with "x", which
    // puts it between "min" and "zero".
    EXPECT_EQ(keys, (std::vector<std::string>{binary, "empty", "max", "min", sqlish, "zero"}));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_FALSE(entries[0].isInt);
    EXPECT_EQ(entries[0].stringValue, binary);
    // "empty" was first set as a string and then as 12, so its entry must now report the int type.
    EXPECT_TRUE(entries[1].isInt);
    EXPECT_EQ(entries[1].intValue, 12);
    EXPECT_FALSE(entries[2].isInt);
    EXPECT_EQ(entries[2].stringValue, "now text");

    store->DeleteKey("min");
    // Deleting a key that was never set must do nothing; the log counts at the end also prove that
    // it is not reported as a problem.
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("min"));
    EXPECT_EQ(store->GetInt("min", 4), 4);
    EXPECT_TRUE(store->HasKey("zero"));
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_FALSE(store->HasKey("zero"));

    // Covers the whole test: missing keys, reads of the wrong type and the quote in a key must all
    // pass without a logged complaint.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
}

// Bool() runs every test of the suite with false and then true, and the lambda turns that into a
// readable suffix in the test name.
INSTANTIATE_TEST_SUITE_P(InMemoryAndFile, StoreValues, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "File" : "InMemory"; });

// ---- persistence --------------------------------------------------------------------------

TEST_F(StoreTest, ValuesAreKeptAcrossCloseAndReopen) {
    const std::string path = PathOf("new/folder/save.db");
    {
        auto store = KeyValueStore::Open(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Path(), path);
        store->SetInt("shopcurrency", 300);
        // These digits are far outside the int32 range, so the value survives only if the text is
        // stored as text and not turned into a number.
        store->SetString("timebaseditem_0", "-9223372036854775808");
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
    }
    EXPECT_FALSE(fs::exists(path + "-wal")) << "closing should checkpoint and remove the WAL";
    // The second round checks that opening and closing without writing anything leaves the file as
    // good as before.
    for (int reopen = 0; reopen < 2; ++reopen) {
        auto store = KeyValueStore::Open(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("shopcurrency"), 300);
        EXPECT_EQ(store->GetString("timebaseditem_0"), "-9223372036854775808");
        EXPECT_FALSE(store->HasKey("gone"));
        EXPECT_EQ(store->Entries().size(), 2u);
    }
    // A valid store must never be taken for a broken one.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
    EXPECT_TRUE(FilesStartingWith(fs::path(path).parent_path(), "save.db.corrupt").empty());
}

// A child process sets values and reports each one after the call returns; it is killed with
// SIGKILL part-way. Every reported value must be in the file afterwards.
TEST_F(StoreTest, KillNineRightAfterASetLosesNothing) {
    constexpr int kTrials = 5;
    constexpr int32_t kSets = 1000000; // far more than can finish before the kill
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string path = PathOf("kill" + std::to_string(trial) + ".db");
        // The trial number is part of the value, so each trial expects its own set: index 3 gives
        // 21 in trial 0 and 23 in trial 2.
        auto valueOf = [trial](int32_t i) { return i * 7 + trial; };
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto store = KeyValueStore::Open(path);
            // The child leaves with _exit so that it does not run the exit handlers or flush the
            // buffers it inherited from the test program. The codes 2 and 3 show up in the status
            // message if the child ends before the kill.
            if (!store) _exit(2);
            for (int32_t i = 0; i < kSets; ++i) {
                if (i % 2) store->SetInt("k" + std::to_string(i), valueOf(i));
                else store->SetString("k" + std::to_string(i), std::to_string(valueOf(i)));
                // The index is sent only after the set has returned, so each index the parent
                // reads stands for a finished call. Writes this small go into a pipe whole, never
                // in part.
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
            }
            _exit(0);
        }
        // The parent must drop its own copy of the write end; otherwise read would never report
        // the end of the pipe after the child dies, and the loop below would hang.
        close(fds[1]);
        // The kill comes after 30, 180, 330, 480 and 630 reports, so it lands at different stages
        // of the file's growth.
        const int killAfter = 30 + trial * 150;
        std::optional<int32_t> last;
        int received = 0;
        int32_t index;
        // Reading goes on after the kill until the pipe is empty, because indexes sent before the
        // child died count as acknowledged too.
        while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
            EXPECT_EQ(index, last ? *last + 1 : 0);
            last = index;
            // The equality test sends the signal once, although more reports may still arrive.
            if (++received == killAfter) kill(pid, SIGKILL);
        }
        close(fds[0]);
        int status = 0;
        // Waiting also makes sure the child is gone, and its hold on the file with it, before the
        // store is opened again.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ASSERT_TRUE(last.has_value());
        // Indexes start at 0, so the last one plus one is the number of acknowledged sets.
        ASSERT_GE(*last + 1, killAfter);

        auto store = KeyValueStore::Open(path);
        ASSERT_NE(store, nullptr);
        int missing = 0;
        for (int32_t i = 0; i <= *last; ++i) {
            const std::string key = "k" + std::to_string(i);
            // Odd indexes were written as ints and even ones as strings, so the check has to make
            // the same choice.
            const bool ok = i % 2 ? store->GetInt(key, -1) == valueOf(i)
                                  : store->GetString(key) == std::to_string(valueOf(i));
            // Each loss is counted, but only the first three are printed, which keeps a badly
            // failing run readable.
            if (!ok && ++missing <= 3) ADD_FAILURE() << "acknowledged " << key << " was lost";
        }
        EXPECT_EQ(missing, 0) << "of " << *last + 1 << " acknowledged sets";
        // The kill may land inside one more set, which is then either fully there or absent.
        EXPECT_LE(store->Entries().size(), static_cast<size_t>(*last) + 2);
    }
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0) << "a killed writer must not make the file look broken";
}

// ---- invalid files ------------------------------------------------------------------------

struct InvalidFileCase {
    const char* name;
    std::string (*make)(const std::string& path); // writes the bad file; returns its bytes
};
// GoogleTest finds this by argument type and prints the case name; without it, the parameter would
// be shown as raw bytes.
void PrintTo(const InvalidFileCase& c, std::ostream* os) { *os << c.name; }

std::string RandomFile(const std::string& path) {
    WriteBytes(path, RandomBytes(8192, 1));
    return ReadBytes(path);
}

// Seven bytes are fewer than the 100-byte header of an SQLite file, so this covers a file too
// short to hold even that.
std::string TinyGarbageFile(const std::string& path) {
    WriteBytes(path, "garbage");
    return ReadBytes(path);
}

// The sample database is looked up beside this source file. Copying fails if the target already
// exists, so the path must be unused.
std::string OtherLayoutFile(const std::string& path) {
    // A real SQLite database (table "settings") that some other program wrote.
    fs::copy_file(fs::path(__FILE__).parent_path() / "other_layout.db", path);
    return ReadBytes(path);
}

std::string DamagedStoreFile(const std::string& path) {
    {
        auto store = KeyValueStore::Open(path);
        // 50 values of 100 bytes make 5000 bytes, more than one 4096-byte page, so there is data
        // after page 1 to damage.
        for (int i = 0; i < 50; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
    }
    // Read only after the block has closed the store, when the contents have been moved from the
    // log into the main file.
    std::string bytes = ReadBytes(path);
    // Page 1 (header and schema) stays; the table's pages after it are overwritten.
    const std::string noise = RandomBytes(bytes.size() - 4096, 2);
    bytes.replace(4096, noise.size(), noise);
    WriteBytes(path, bytes);
    // Drops whatever building the store logged, so the caller's count covers only the Open it is
    // testing.
    Log::Clear();
    return bytes;
}

class InvalidFile : public StoreTest, public ::testing::WithParamInterface<InvalidFileCase> {};

TEST_P(InvalidFile, IsMovedAsideIntactAndAFreshStoreIsCreated) {
    const std::string path = PathOf("save.db");
    // The bytes are taken before Open runs, as the reference for the comparison after the move.
    const std::string original = GetParam().make(path);
    ASSERT_FALSE(original.empty());

    auto store = KeyValueStore::Open(path);
    ASSERT_NE(store, nullptr);

    const auto moved = FilesStartingWith(dir_, "save.db.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), original) << "the old file must be kept byte for byte";
    const auto& lines = Log::Lines();
    // This must be fatal: the search below uses its result without checking it, which is valid
    // only if a warning exists.
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1);
    const auto warning = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.level == LogLevel::Warning; });
    EXPECT_NE(warning->text.find(path), std::string::npos) << warning->text;
    EXPECT_NE(warning->text.find(moved[0].string()), std::string::npos) << warning->text;
    EXPECT_EQ(warning->text.find('\n'), std::string::npos) << "one line";
    // The new name carries a Unix time close to now.
    const std::string stamp = moved[0].filename().string().substr(std::string("save.db.corrupt-").size());
    EXPECT_NEAR(std::stoll(stamp), static_cast<long long>(std::time(nullptr)), 60);

    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("shopcurrency", 42);
    // The old store has to be closed first. In a plain assignment Open would run while the old one
    // still held the file.
    store.reset();
    store = KeyValueStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("shopcurrency"), 42);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1) << "the fresh store must be accepted on reopen";
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, InvalidFile,
                         ::testing::Values(InvalidFileCase{"RandomBytes", RandomFile},
                                           InvalidFileCase{"TinyGarbage", TinyGarbageFile},
                                           InvalidFileCase{"OtherLayout", OtherLayoutFile},
                                           InvalidFileCase{"DamagedStore", DamagedStoreFile}),
                         [](const auto& param) { return std::string(param.param.name); });

// Journal files next to an invalid file are part of it and move with it; left behind, SQLite
// would delete or replay them when it creates the fresh store.
TEST_F(StoreTest, JournalFilesMoveWithTheInvalidFile) {
    const std::string path = PathOf("save.db");
    // Different seeds and lengths make sure that swapped or shortened files would be noticed.
    const std::string main = RandomBytes(4096, 3), wal = RandomBytes(5000, 4), journal = RandomBytes(600, 5);
    WriteBytes(path, main);
    WriteBytes(path + "-wal", wal);
    WriteBytes(path + "-journal", journal);

    auto store = KeyValueStore::Open(path);
    ASSERT_NE(store, nullptr);
    auto moved = FilesStartingWith(dir_, "save.db.corrupt-");
    // A name sorts before longer names that begin with it, so the main file comes first, ahead of
    // its "-journal" and "-wal" companions.
    std::sort(moved.begin(), moved.end());
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(ReadBytes(moved[0]), main);
    EXPECT_EQ(ReadBytes(moved[0].string() + "-wal"), wal);
    EXPECT_EQ(ReadBytes(moved[0].string() + "-journal"), journal);
    // Only the journal name is checked, because the fresh store, still open here, may have a
    // "-wal" file of its own.
    EXPECT_FALSE(fs::exists(path + "-journal"));
    store->SetInt("shopcurrency", 5);
    EXPECT_EQ(store->GetInt("shopcurrency"), 5);
}

TEST_F(StoreTest, MovingAsideNeverReplacesAnEarlierCorruptFile) {
    const std::string path = PathOf("save.db");
    const long long now = static_cast<long long>(std::time(nullptr));
    // Earlier moved-aside files under every name the clock could give during this test.
    std::set<std::string> earlier;
    // Fills 32 names, from one second before now to 30 seconds after, so whichever second Open
    // sees, its first choice is taken.
    for (long long t = now - 1; t <= now + 30; ++t) {
        const std::string name = path + ".corrupt-" + std::to_string(t);
        WriteBytes(name, "earlier " + std::to_string(t));
        earlier.insert(name);
    }
    WriteBytes(path, "newest garbage");

    ASSERT_NE(KeyValueStore::Open(path), nullptr);
    for (const auto& name : earlier)
        EXPECT_EQ(ReadBytes(name), "earlier " + name.substr(name.rfind('-') + 1));
    // Exactly one file may be added, and the loop finds it as the only name not in the earlier
    // set.
    const auto all = FilesStartingWith(dir_, "save.db.corrupt-");
    ASSERT_EQ(all.size(), earlier.size() + 1);
    for (const auto& p : all) {
        if (!earlier.count(p.string())) {
            EXPECT_EQ(ReadBytes(p), "newest garbage") << p;
        }
    }
}

TEST_F(StoreTest, UncreatableFileGivesNullAndOneError) {
    WriteBytes(PathOf("plainfile"), "x");
    // A regular file stands where a folder is needed, so creating the path fails whatever rights
    // the test runs with.
    EXPECT_EQ(KeyValueStore::Open(PathOf("plainfile/sub/save.db")), nullptr);
    EXPECT_EQ(KeyValueStore::Open(""), nullptr);
    // Two failed opens, one error each.
    EXPECT_EQ(Log::Count(LogLevel::Error), 2);
    EXPECT_EQ(ReadBytes(PathOf("plainfile")), "x");
}

// ---- default path -------------------------------------------------------------------------

TEST(StoreDefaultPath, FollowsXdgDataHomeThenHome) {
    // Copies the value, since a later setenv may invalidate the pointer from getenv, and keeps
    // "unset" apart from "set but empty".
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

    struct Case { const char* xdg; const char* expected; };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/drivetown/save.db"},
        {nullptr, "/home/player/.local/share/drivetown/save.db"},
        {"", "/home/player/.local/share/drivetown/save.db"},
        {"relative/dir", "/home/player/.local/share/drivetown/save.db"}, // only absolute paths count
    };
    setenv("HOME", "/home/player", 1);
    for (const auto& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        // A failed EXPECT does not end the test, so the restoring below still runs and later tests
        // see the real environment.
        EXPECT_EQ(KeyValueStore::DefaultPath(), c.expected) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }

    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) setenv(name, v->c_str(), 1);
        else unsetenv(name);
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

} // namespace
