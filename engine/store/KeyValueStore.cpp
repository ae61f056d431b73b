#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>

namespace dt {
namespace {

namespace fs = std::filesystem;

// Marks a database as ours, so that another program's database with a similar table is not
// mistaken for a save file.
constexpr int32_t kApplicationId = 0x44547376;

// A column without a declared type keeps each value's own storage class, which is the value's
// type: INTEGER for ints, TEXT for strings.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

constexpr const char* kGetSql = "SELECT value FROM kv WHERE key = ?1";
constexpr const char* kSetSql =
    "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM kv WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM kv";
constexpr const char* kEntriesSql = "SELECT key, value FROM kv ORDER BY key";

constexpr int kBusyTimeoutMs = 2000;

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Resets a statement and drops its bindings when a call is done with it, so no bound pointer
// outlives the string it points into.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int32_t SaturateToInt32(sqlite3_int64 v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

std::string ColumnString(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int size = sqlite3_column_bytes(stmt, col);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// SQLite is built to read "file:..." names as URIs; a relative path that happens to start that
// way must still name a file.
std::string SqliteFileName(const std::string& path) {
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

// Runs one statement that may return a single row; `firstColumn` receives its first column.
int Exec(sqlite3* db, const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && firstColumn) *firstColumn = ColumnString(stmt, 0);
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Contents { Store, Empty, Invalid, Unreadable };

// A non-empty file that does not start with SQLite's header is not a database. Checked before
// SQLite opens it, because SQLite would delete journal files next to it that it cannot use, and
// those belong to the old file. (SQLite writes the header before it uses a WAL, so no store is
// ever a headerless file with its data in the WAL.)
bool LacksSqliteHeader(const std::string& path) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0) return false; // missing, empty or not a regular file: SQLite decides
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false; // unreadable: SQLite reports why
    char head[sizeof kMagic] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got < sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0;
}

bool IsContentError(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Decides what an opened file holds without writing to it.
Contents Inspect(sqlite3* db, std::string& reason) {
    std::string check;
    int rc = Exec(db, "PRAGMA quick_check(1)", &check);
    if (rc != SQLITE_OK) {
        reason = ErrorText(db);
        return IsContentError(rc) ? Contents::Invalid : Contents::Unreadable;
    }
    if (check != "ok") {
        reason = "corrupt: " + check;
        return Contents::Invalid;
    }
    std::string objects, appId;
    if ((rc = Exec(db, "SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK ||
        (rc = Exec(db, "PRAGMA application_id", &appId)) != SQLITE_OK) {
        reason = ErrorText(db);
        return IsContentError(rc) ? Contents::Invalid : Contents::Unreadable;
    }
    if (objects == "0") return Contents::Empty; // nothing in it to lose
    if (appId != std::to_string(kApplicationId)) {
        reason = "another program's database";
        return Contents::Invalid;
    }
    for (const char* sql : {kGetSql, kSetSql, kDeleteSql, kDeleteAllSql, kEntriesSql}) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) {
            reason = "unexpected table layout: " + ErrorText(db);
            // A missing table or column is SQLITE_ERROR; busy or I/O errors say nothing about the file.
            return IsContentError(rc) || (rc & 0xff) == SQLITE_ERROR ? Contents::Invalid : Contents::Unreadable;
        }
    }
    return Contents::Store;
}

// rename() that fails with EEXIST instead of replacing an existing target.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot rename atomically without replacing; check first instead.
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Journal files SQLite keeps next to a database.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool Exists(const std::string& name) {
    std::error_code ec;
    return fs::symlink_status(name, ec).type() != fs::file_type::not_found;
}

bool NameFree(const std::string& name) {
    if (Exists(name)) return false;
    for (const char* suffix : kCompanions)
        if (Exists(name + suffix)) return false;
    return true;
}

// Which of the journal files were there before this process opened the database.
struct Companions {
    bool existed[std::size(kCompanions)] = {};
    explicit Companions(const std::string& path) {
        for (size_t i = 0; i < std::size(kCompanions); ++i) existed[i] = Exists(path + kCompanions[i]);
    }
};

// The reason goes into a single log line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Moves an invalid save file to a free "<path>.corrupt-<time>" name, with the journal files that
// were next to it: they belong to the old file, and left behind SQLite would delete or replay
// them when it creates the fresh store. Journal files that only our own look at the file
// created are removed instead.
bool MoveAside(const std::string& path, const std::string& reason, const Companions& before) {
    const std::string base = fmt::format("{}.corrupt-{}", path, static_cast<long long>(std::time(nullptr)));
    for (int n = 0; n < 1000; ++n) {
        const std::string target = n == 0 ? base : fmt::format("{}-{}", base, n);
        if (!NameFree(target)) continue;
        if (!RenameNoReplace(path, target)) {
            if (errno == EEXIST) continue;
            Log::Error(fmt::format("Save file '{}' is not a valid store ({}) and could not be moved to '{}': {}",
                                   path, reason, target, std::strerror(errno)));
            return false;
        }
        for (size_t i = 0; i < std::size(kCompanions); ++i) {
            const std::string companion = path + kCompanions[i];
            if (!Exists(companion)) continue;
            std::error_code ec;
            const bool done = before.existed[i] ? RenameNoReplace(companion, target + kCompanions[i])
                                                : fs::remove(companion, ec);
            if (!done) {
                Log::Error(fmt::format("Save file '{}' was moved to '{}' but its '{}' file could not follow: {}",
                                       path, target, kCompanions[i], std::strerror(errno)));
                return false;
            }
        }
        Log::Warning(fmt::format("Save file '{}' is not a valid store ({}); moved it to '{}' and started a fresh store",
                                 path, reason, target));
        return true;
    }
    Log::Error(fmt::format("Save file '{}' is not a valid store ({}) and no free name was found to move it to",
                           path, reason));
    return false;
}

} // namespace

KeyValueStore::KeyValueStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

KeyValueStore::~KeyValueStore() {
    for (sqlite3_stmt* stmt : {get_, set_, delete_, deleteAll_, entries_}) sqlite3_finalize(stmt);
    if (sqlite3_close(db_) != SQLITE_OK)
        Log::Error(fmt::format("Could not close the store '{}': {}", path_, ErrorText(db_)));
}

bool KeyValueStore::Prepare() {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {kGetSql, &get_}, {kSetSql, &set_}, {kDeleteSql, &delete_},
        {kDeleteAllSql, &deleteAll_}, {kEntriesSql, &entries_}};
    for (auto [sql, stmt] : statements)
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) return false;
    return true;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, ":memory:"));
    if (rc != SQLITE_OK || Exec(db, kCreateSchema) != SQLITE_OK || !store->Prepare()) {
        Log::Error("Could not create an in-memory store: " + ErrorText(db));
        return nullptr;
    }
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, Sync sync) {
    if (path == ":memory:") return OpenInMemory();
    if (path.empty()) {
        Log::Error("Cannot open a store with an empty path");
        return nullptr;
    }
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !fs::create_directories(parent, ec) && ec) {
        Log::Error(fmt::format("Cannot create the folder '{}' for the store: {}", parent.string(), ec.message()));
        return nullptr;
    }

    for (int attempt = 0; attempt < 2; ++attempt) {
        const Companions before(path);
        if (LacksSqliteHeader(path)) {
            if (attempt > 0 || !MoveAside(path, "not an SQLite file", before)) return nullptr;
            continue;
        }
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(SqliteFileName(path).c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // The store owns the connection from here on, so every return closes it.
        std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, path));
        if (rc != SQLITE_OK) {
            Log::Error(fmt::format("Cannot open the store '{}': {}", path, ErrorText(db)));
            return nullptr;
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            Log::Error(fmt::format("Cannot open the store '{}': the file is read-only", path));
            return nullptr;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Until the file is known to be ours, closing must not checkpoint into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        std::string reason;
        const Contents contents = Inspect(db, reason);
        if (contents == Contents::Unreadable) {
            Log::Error(fmt::format("Cannot read the store '{}': {}", path, reason));
            return nullptr;
        }
        if (contents == Contents::Invalid) {
            store.reset(); // close the file before moving it
            if (attempt > 0 || !MoveAside(path, OneLine(reason), before)) return nullptr;
            continue;
        }

        std::string mode;
        if (Exec(db, "PRAGMA journal_mode = WAL", &mode) != SQLITE_OK || mode != "wal") {
            Log::Error(fmt::format("Cannot switch the store '{}' to WAL journaling: {}", path,
                                   mode.empty() ? ErrorText(db) : "got '" + mode + "'"));
            return nullptr;
        }
        if (Exec(db, sync == Sync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL") != SQLITE_OK) {
            Log::Error(fmt::format("Cannot set the sync mode of the store '{}': {}", path, ErrorText(db)));
            return nullptr;
        }
        if (contents == Contents::Empty) {
            const std::string create = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id = {}; COMMIT",
                                                   kCreateSchema, kApplicationId);
            if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                Log::Error(fmt::format("Cannot create the store '{}': {}", path, ErrorText(db)));
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return nullptr;
            }
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        if (!store->Prepare()) {
            Log::Error(fmt::format("Cannot prepare the store '{}': {}", path, ErrorText(db)));
            return nullptr;
        }
        return store;
    }
    return nullptr;
}

std::string KeyValueStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? pw->pw_dir : ".";
        }
        base = fs::path(home) / ".local" / "share";
    }
    return (base / "drivetown" / "save.db").string();
}

bool KeyValueStore::Run(sqlite3_stmt* stmt, const char* what, const std::string& key) const {
    StatementUse use{stmt};
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::Error(fmt::format("Store '{}': could not {} '{}': {}", path_, what, key, ErrorText(db_)));
    return false;
}

int32_t KeyValueStore::GetInt(const std::string& key, int32_t defaultValue) const {
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(get_, 0) == SQLITE_INTEGER) return SaturateToInt32(sqlite3_column_int64(get_, 0));
    } else if (rc != SQLITE_DONE) {
        Log::Error(fmt::format("Store '{}': could not read '{}': {}", path_, key, ErrorText(db_)));
    }
    return defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(get_, 0) != SQLITE_INTEGER) return ColumnString(get_, 0);
    } else if (rc != SQLITE_DONE) {
        Log::Error(fmt::format("Store '{}': could not read '{}': {}", path_, key, ErrorText(db_)));
    }
    return defaultValue;
}

bool KeyValueStore::HasKey(const std::string& key) const {
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error(fmt::format("Store '{}': could not read '{}': {}", path_, key, ErrorText(db_)));
    return rc == SQLITE_ROW;
}

void KeyValueStore::SetInt(const std::string& key, int32_t value) {
    BindText(set_, 1, key);
    sqlite3_bind_int(set_, 2, value);
    Run(set_, "set", key);
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    BindText(set_, 1, key);
    BindText(set_, 2, value);
    Run(set_, "set", key);
}

void KeyValueStore::DeleteKey(const std::string& key) {
    BindText(delete_, 1, key);
    Run(delete_, "delete", key);
}

void KeyValueStore::DeleteAll() { Run(deleteAll_, "delete", "all keys"); }

std::vector<KeyValueStore::Entry> KeyValueStore::Entries() const {
    std::vector<Entry> entries;
    StatementUse use{entries_};
    int rc;
    while ((rc = sqlite3_step(entries_)) == SQLITE_ROW) {
        Entry e{ColumnString(entries_, 0), sqlite3_column_type(entries_, 1) == SQLITE_INTEGER, 0, {}};
        if (e.isInt) e.intValue = SaturateToInt32(sqlite3_column_int64(entries_, 1));
        else e.stringValue = ColumnString(entries_, 1);
        entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE)
        Log::Error(fmt::format("Store '{}': could not list the entries: {}", path_, ErrorText(db_)));
    return entries;
}

} // namespace dt
