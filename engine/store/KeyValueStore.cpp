#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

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
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) return false; // an I/O error says nothing about the contents: SQLite reports it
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
        // The check reports pages it could not read as rows; a read error is not corruption.
        const auto code = check.find("error code=");
        const bool corruptCode = code != std::string::npos && IsContentError(std::atoi(check.c_str() + code + 11));
        if ((check.find("failed to get page") != std::string::npos || code != std::string::npos) && !corruptCode) {
            reason = "read error: " + check;
            return Contents::Unreadable;
        }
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


uint32_t Big32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The running checksum of SQLite's write-ahead log over `n` bytes (a multiple of 8).
void WalChecksum(const unsigned char* data, size_t n, bool bigEndian, uint32_t& s0, uint32_t& s1) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint32_t x0, x1;
        if (bigEndian) {
            x0 = Big32(data + i);
            x1 = Big32(data + i + 4);
        } else {
            std::memcpy(&x0, data + i, 4);
            std::memcpy(&x1, data + i + 4, 4);
        }
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

// Every write commits a new value of the file's commit counter (user_version, bytes 60..63 of
// page 1), so the log's page-1 images say which states of the database it continues. A log
// belongs to the file when its first committed state directly follows the file's state or an
// earlier one, and its last committed state is not older than the file's. Returns why the log
// at `path`-wal does not belong, or nullopt when it does, holds nothing SQLite would replay,
// or cannot be judged (no page-1 image: a store written before the counter existed).
std::optional<std::string> ForeignWal(const std::string& path) {
    std::ifstream wal(path + "-wal", std::ios::binary);
    if (!wal) return std::nullopt;
    unsigned char header[32];
    if (!wal.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    const uint32_t magic = Big32(header);
    if (magic != 0x377f0682 && magic != 0x377f0683) return std::nullopt;
    const bool bigEndian = magic & 1;
    const uint32_t pageSize = Big32(header + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1))) return std::nullopt;
    uint32_t s0 = 0, s1 = 0;
    WalChecksum(header, 24, bigEndian, s0, s1);
    if (s0 != Big32(header + 24) || s1 != Big32(header + 28)) return std::nullopt;

    std::optional<int64_t> first, last, inTransaction;
    bool committed = false;
    std::vector<unsigned char> frame(24 + pageSize);
    while (wal.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()))) {
        if (std::memcmp(frame.data() + 8, header + 16, 8) != 0) break; // a frame of an earlier log
        WalChecksum(frame.data(), 8, bigEndian, s0, s1);
        WalChecksum(frame.data() + 24, pageSize, bigEndian, s0, s1);
        if (s0 != Big32(frame.data() + 16) || s1 != Big32(frame.data() + 20)) break; // torn write
        if (Big32(frame.data()) == 1) inTransaction = Big32(frame.data() + 24 + 60);
        if (Big32(frame.data() + 4) != 0) { // the last frame of a committed transaction
            committed = true;
            if (inTransaction) {
                if (!first) first = inTransaction;
                last = inTransaction;
            }
            inTransaction.reset();
        }
    }
    if (!committed) return std::nullopt;

    std::ifstream db(path, std::ios::binary);
    unsigned char dbHeader[100];
    if (!db || !db.read(reinterpret_cast<char*>(dbHeader), sizeof dbHeader)) return "it has no database beside it";
    const uint32_t dbPageSize = dbHeader[16] == 0 && dbHeader[17] == 1 ? 65536u : (uint32_t(dbHeader[16]) << 8) | dbHeader[17];
    if (dbPageSize != pageSize)
        return fmt::format("its pages are {} bytes, the database's {}", pageSize, dbPageSize);
    if (!first) return std::nullopt;
    const int64_t state = Big32(dbHeader + 60);
    if (*first - 1 > state || *last < state)
        return fmt::format("it continues states {} to {}, the database is at state {}", *first - 1, *last, state);
    return std::nullopt;
}

// Renames a foreign log out of SQLite's way; the shared-memory index built for it goes too.
bool MoveWalAside(const std::string& path, const std::string& reason) {
    const std::string wal = path + "-wal";
    const std::string base = fmt::format("{}.stale-{}", wal, static_cast<long long>(std::time(nullptr)));
    for (int n = 0; n < 1000; ++n) {
        const std::string target = n == 0 ? base : fmt::format("{}-{}", base, n);
        if (RenameNoReplace(wal, target)) {
            std::error_code ec;
            fs::remove(path + "-shm", ec);
            Log::Warning(fmt::format("Save file '{}': its log '{}' does not belong to it ({}); moved it to '{}'", path,
                                     wal, reason, target));
            return true;
        }
        if (errno != EEXIST) break;
    }
    Log::Error(fmt::format("Save file '{}': its log '{}' does not belong to it ({}) and could not be moved: {}", path,
                           wal, reason, std::strerror(errno)));
    return false;
}

// Takes the save's lock file; -1 with `inUse` set when another process holds it.
int LockSave(const std::string& path, bool& inUse) {
    inUse = false;
    const int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        inUse = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Why a write failed, in words for the player.
std::string FailureText(int rc) {
    switch (rc & 0xff) {
    case SQLITE_FULL: return "disk full";
    case SQLITE_IOERR: return "disk error";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "the save is busy";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return "the save file cannot be written";
    default: return sqlite3_errstr(rc);
    }
}

// Failures that may pass: a full disk gets room, a busy file is released, a device recovers.
bool Passing(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Pauses before the second, third and fourth try of a write.
constexpr int kWriteRetryMs[] = {5, 25, 100};
// Pauses before the second and third look at a file that gave a read error.
constexpr int kOpenRetryMs[] = {50, 250};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

KeyValueStore::KeyValueStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

KeyValueStore::~KeyValueStore() {
    // A last try for writes still waiting (the disk may have room again).
    if (!pending_.empty() && !Write([] { return true; }, "save the waiting writes"))
        Log::Error(fmt::format("Store '{}': {} write(s) could not be saved before closing", path_, pending_.size()));
    for (sqlite3_stmt* stmt : {get_, set_, delete_, deleteAll_, entries_}) sqlite3_finalize(stmt);
    if (sqlite3_close(db_) != SQLITE_OK)
        Log::Error(fmt::format("Could not close the store '{}': {}", path_, ErrorText(db_)));
    if (lockFd_ >= 0) ::close(lockFd_); // after the close: the lock covers SQLite's last checkpoint
}

bool KeyValueStore::Prepare() {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {kGetSql, &get_}, {kSetSql, &set_}, {kDeleteSql, &delete_},
        {kDeleteAllSql, &deleteAll_}, {kEntriesSql, &entries_}};
    for (auto [sql, stmt] : statements)
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) return false;
    std::string version;
    if (Exec(db_, "PRAGMA user_version", &version) != SQLITE_OK) return false;
    commits_ = std::atoll(version.c_str());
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

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, Sync sync, OpenFailure* failure) {
    OpenFailure ignored;
    OpenFailure& why = failure ? *failure : ignored;
    why = OpenFailure::Other;
    if (path == ":memory:") {
        auto store = OpenInMemory();
        if (store) why = OpenFailure::None;
        return store;
    }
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
    bool inUse = false;
    const int lockFd = LockSave(path, inUse);
    if (lockFd < 0) {
        if (inUse) why = OpenFailure::InUse;
        Log::Error(fmt::format("Cannot open the store '{}': {}", path,
                               inUse ? kInUseMessage : "its lock file cannot be created: " + std::string(std::strerror(errno))));
        return nullptr;
    }
    // Closes the lock unless a store takes it over.
    struct LockGuard {
        int fd;
        ~LockGuard() { if (fd >= 0) ::close(fd); }
    } lock{lockFd};

    int readErrors = 0;
    for (int attempt = 0; attempt < 2;) {
        const Companions before(path);
        if (LacksSqliteHeader(path)) {
            if (attempt > 0 || !MoveAside(path, "not an SQLite file", before)) return nullptr;
            ++attempt;
            continue;
        }
        if (auto reason = ForeignWal(path); reason && !MoveWalAside(path, *reason)) return nullptr;
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(SqliteFileName(path).c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // The store owns the connection from here on, so every return closes it.
        std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, path));
        // A read error must not cost the save: look again after a pause, then refuse to open
        // it and leave the file as it is.
        const auto readError = [&](const std::string& reason) {
            store.reset();
            if (readErrors < static_cast<int>(std::size(kOpenRetryMs))) {
                Pause(kOpenRetryMs[readErrors++]);
                return true;
            }
            why = OpenFailure::Unreadable;
            Log::Error(fmt::format("Cannot read the save file '{}' ({}); it was left as it is", path, OneLine(reason)));
            return false;
        };
        const auto isIoError = [&] { return (sqlite3_errcode(db) & 0xff) == SQLITE_IOERR; };
        if (rc != SQLITE_OK) {
            if ((rc & 0xff) == SQLITE_IOERR) {
                if (readError(ErrorText(db))) continue;
                return nullptr;
            }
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
            if (readError(reason)) continue;
            return nullptr;
        }
        if (contents == Contents::Invalid) {
            store.reset(); // close the file before moving it
            if (attempt > 0 || !MoveAside(path, OneLine(reason), before)) return nullptr;
            ++attempt;
            continue;
        }

        if (contents == Contents::Empty) {
            // Written before the switch to WAL, so the file itself starts at the first state.
            // The commit counter starts at a random value, so two saves never share a state number.
            const auto start = static_cast<long long>(
                (static_cast<uint64_t>(std::time(nullptr)) * 2654435761u ^ static_cast<uint64_t>(getpid()) << 16) % (1u << 30));
            const std::string create = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id = {}; PRAGMA user_version = {}; COMMIT",
                                                   kCreateSchema, kApplicationId, start);
            if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                Log::Error(fmt::format("Cannot create the store '{}': {}", path, ErrorText(db)));
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return nullptr;
            }
        }
        std::string mode;
        if (Exec(db, "PRAGMA journal_mode = WAL", &mode) != SQLITE_OK && isIoError()) {
            if (readError(ErrorText(db))) continue;
            return nullptr;
        }
        if (mode != "wal") {
            Log::Error(fmt::format("Cannot switch the store '{}' to WAL journaling: {}", path,
                                   mode.empty() ? ErrorText(db) : "got '" + mode + "'"));
            return nullptr;
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        if (!store->Prepare()) {
            if (isIoError()) {
                if (readError(ErrorText(db))) continue;
                return nullptr;
            }
            Log::Error(fmt::format("Cannot prepare the store '{}': {}", path, ErrorText(db)));
            return nullptr;
        }
        if (store->GetInt(kDurableKey, 0) == 1) sync = Sync::Full;
        if (Exec(db, sync == Sync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL") != SQLITE_OK) {
            Log::Error(fmt::format("Cannot set the sync mode of the store '{}': {}", path, ErrorText(db)));
            return nullptr;
        }
        store->sync_ = sync;
        store->lockFd_ = lock.fd;
        lock.fd = -1;
        why = OpenFailure::None;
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

void KeyValueStore::LimitPages(int pages) {
    Exec(db_, fmt::format("PRAGMA max_page_count = {}", pages).c_str());
}

// ---- reads: the last pending write of a key wins over the file ------------------------------

const KeyValueStore::Op* KeyValueStore::PendingFor(const std::string& key) const {
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        if (it->kind == Op::DeleteAll || it->key == key) return &*it;
    return nullptr;
}

std::optional<int32_t> KeyValueStore::StoredInt(const std::string& key) const {
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER)
        return SaturateToInt32(sqlite3_column_int64(get_, 0));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error(fmt::format("Store '{}': could not read '{}': {}", path_, key, ErrorText(db_)));
    return std::nullopt;
}

int32_t KeyValueStore::GetInt(const std::string& key, int32_t defaultValue) const {
    if (const Op* p = PendingFor(key)) return p->kind == Op::SetInt ? p->intValue : defaultValue;
    return StoredInt(key).value_or(defaultValue);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    if (const Op* p = PendingFor(key)) return p->kind == Op::SetString ? p->stringValue : defaultValue;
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
    if (const Op* p = PendingFor(key)) return p->kind == Op::SetInt || p->kind == Op::SetString;
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error(fmt::format("Store '{}': could not read '{}': {}", path_, key, ErrorText(db_)));
    return rc == SQLITE_ROW;
}

std::vector<KeyValueStore::Entry> KeyValueStore::Entries() const {
    std::vector<Entry> entries;
    bool cleared = false;
    for (const Op& op : pending_) cleared = cleared || op.kind == Op::DeleteAll;
    if (!cleared) {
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
    }
    if (pending_.empty()) return entries;
    // Pending writes over what the file holds, still sorted by key.
    std::map<std::string, Entry> merged;
    for (auto& e : entries) merged.emplace(e.key, std::move(e));
    for (const Op& op : pending_) {
        if (op.kind == Op::DeleteAll) merged.clear();
        else if (op.kind == Op::Delete) merged.erase(op.key);
        else merged[op.key] = Entry{op.key, op.kind == Op::SetInt, op.intValue, op.stringValue};
    }
    entries.clear();
    for (auto& [key, e] : merged) entries.push_back(std::move(e));
    return entries;
}

// ---- writes ---------------------------------------------------------------------------------

bool KeyValueStore::Apply(const Op& op) {
    sqlite3_stmt* stmt = op.kind == Op::SetInt || op.kind == Op::SetString ? set_
                         : op.kind == Op::Delete                         ? delete_
                                                                         : deleteAll_;
    StatementUse use{stmt};
    if (op.kind != Op::DeleteAll) BindText(stmt, 1, op.key);
    if (op.kind == Op::SetInt) sqlite3_bind_int(stmt, 2, op.intValue);
    if (op.kind == Op::SetString) BindText(stmt, 2, op.stringValue);
    return sqlite3_step(stmt) == SQLITE_DONE;
}

bool KeyValueStore::Write(const std::function<bool()>& body, const std::string& what) {
    // With writes already waiting, one try per call: the game must not stall on every write
    // while the disk stays full.
    const size_t tries = pending_.empty() ? std::size(kWriteRetryMs) + 1 : 1;
    int rc = SQLITE_OK;
    for (size_t attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0) Pause(kWriteRetryMs[attempt - 1]);
        bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (size_t i = 0; ok && i < pending_.size(); ++i) ok = Apply(pending_[i]);
        ok = ok && body();
        ok = ok && Exec(db_, fmt::format("PRAGMA user_version = {}", (commits_ + 1) & 0x7fffffff).c_str()) == SQLITE_OK;
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok) {
            commits_ = (commits_ + 1) & 0x7fffffff;
            if (!pending_.empty()) {
                Log::Info(fmt::format("Store '{}': {} waiting write(s) saved", path_, pending_.size()));
                pending_.clear();
            }
            problem_.clear();
            return true;
        }
        rc = sqlite3_extended_errcode(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!Passing(rc)) break; // another try cannot help (a damaged file, a constraint)
    }
    if (pending_.empty())
        Log::Error(fmt::format("Store '{}': could not {} ({}); kept in memory until a later write succeeds", path_, what,
                               ErrorText(db_)));
    ReportProblem(rc);
    return false;
}

void KeyValueStore::ReportProblem(int rc) {
    problem_ = "progress cannot be saved: " + FailureText(rc);
    if (problemReported_) return;
    problemReported_ = true;
    Log::Warning(problem_);
    if (onProblem_) onProblem_(problem_);
}

void KeyValueStore::Remember(Op op) {
    if (op.kind == Op::DeleteAll) pending_.clear();
    else
        std::erase_if(pending_, [&](const Op& p) { return p.kind != Op::DeleteAll && p.key == op.key; });
    pending_.push_back(std::move(op));
}

void KeyValueStore::Submit(Op op) {
    const std::string what = op.kind == Op::DeleteAll ? "delete all keys"
                             : op.kind == Op::Delete  ? "delete '" + op.key + "'"
                                                      : "set '" + op.key + "'";
    if (!Write([&] { return Apply(op); }, what)) Remember(std::move(op));
}

void KeyValueStore::SetInt(const std::string& key, int32_t value) { Submit({Op::SetInt, key, value, {}}); }
void KeyValueStore::SetString(const std::string& key, const std::string& value) { Submit({Op::SetString, key, 0, value}); }
void KeyValueStore::DeleteKey(const std::string& key) { Submit({Op::Delete, key, 0, {}}); }
void KeyValueStore::DeleteAll() { Submit({Op::DeleteAll, {}, 0, {}}); }

std::optional<int32_t> KeyValueStore::UpdateInt(const std::string& key, const IntChange& change) {
    std::optional<int32_t> result;
    // Inside the transaction the pending writes are applied already, so the file's value is
    // the current one.
    const bool ok = Write([&] {
        const std::optional<int32_t> before = StoredInt(key);
        result = change(before);
        if (!result) {
            result = before;
            return true;
        }
        return Apply({Op::SetInt, key, *result, {}});
    }, "update '" + key + "'");
    if (ok) return result;
    std::optional<int32_t> current;
    if (const Op* p = PendingFor(key)) {
        if (p->kind == Op::SetInt) current = p->intValue;
    } else {
        current = StoredInt(key);
    }
    result = change(current);
    if (!result) return current;
    Remember({Op::SetInt, key, *result, {}});
    return result;
}

int32_t KeyValueStore::AddInt(const std::string& key, int32_t delta) {
    const auto sum = UpdateInt(key, [delta](std::optional<int32_t> v) -> std::optional<int32_t> {
        return SaturatingAdd(v.value_or(0), delta);
    });
    return sum.value_or(0);
}

} // namespace dt
