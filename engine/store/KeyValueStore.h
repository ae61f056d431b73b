#pragma once
// The persistent key-value store: the game's save file. Each key holds one value, either a 32-bit
// integer or a string; setting a key replaces both its value and its type.
//
// Every set and delete is committed before it returns (SQLite in WAL mode, one transaction per
// call), so a process killed right after a call returns keeps that change. With Sync::Full each
// commit is also flushed to the disk, which survives a power cut as well but costs an fsync.
//
// One process at a time: a file store holds an exclusive lock ("<path>.lock") for its whole life,
// so a second copy of the game cannot open the same save and overwrite what the first one earns.
//
// Failures never throw: a failed read logs one error line and returns the default. A write that
// fails (disk full, I/O error, busy) is retried a few times with a growing pause; if it still
// fails the value is kept pending in memory, so reads see it, and it is written together with
// the next write. The first such failure is reported once through OnSaveProblem. One store
// object is used from one thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dt {

class KeyValueStore {
public:
    enum class Sync {
        Normal, // commit survives the process being killed (not a power cut); the default
        Full,   // commit is flushed to the disk before the call returns
    };

    // Why Open returned nullptr.
    enum class OpenFailure {
        None,
        InUse,      // another process holds the save (kInUseMessage)
        Unreadable, // the file could not be read (I/O errors, permissions); it was left untouched
        Other,      // the folder or file cannot be created or written, or moving a bad file aside failed
    };
    static constexpr const char* kInUseMessage = "the save is in use by another copy of the game";
    // A stored 1 under this key makes every later Open of the file use Sync::Full.
    static constexpr const char* kDurableKey = "durableSaves";

    // A store that lives in memory only, with Path() ":memory:". Null (with one error line) only
    // when SQLite cannot allocate it.
    static std::unique_ptr<KeyValueStore> OpenInMemory();

    // Opens the store at `path`, creating missing folders and the file. An existing file that is
    // not a valid store (not SQLite, SQLite with another table layout, or corrupt) is renamed to
    // "<path>.corrupt-<unix time>" (or "...-<unix time>-N" when that name is taken), together
    // with its "-wal"/"-shm"/"-journal" companions, with one warning line naming both paths; a
    // fresh store is then created at `path`. An empty file, or an SQLite database without any
    // table, holds nothing to lose and becomes the store in place.
    // Returns nullptr with one error line when no store can be opened: the folder or file cannot
    // be created or written, or an existing file cannot be read for a reason other than its
    // contents (permissions, held locked by another process), in which case it is left untouched.
    // The path ":memory:" gives an in-memory store.
    //
    // Before SQLite reads the file: the lock is taken (InUse when another process has it), and a
    // "-wal" file that does not belong to the database (another save's, an older state's, or one
    // without its database) is renamed to "<path>-wal.stale-<unix time>" with one warning line,
    // instead of being replayed into the save or deleted. A read error during the open-time check
    // is retried; if it persists the open fails (Unreadable) and the file is not touched.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, Sync sync = Sync::Normal,
                                               OpenFailure* failure = nullptr);

    // $XDG_DATA_HOME/drivetown/save.db when XDG_DATA_HOME is an absolute path, otherwise
    // $HOME/.local/share/drivetown/save.db (HOME from the user database when unset).
    static std::string DefaultPath();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // `defaultValue` when the key is missing or holds the other type.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int32_t value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key); // a missing key is not an error
    void DeleteAll();

    // Read-modify-write in one transaction: `change` gets the stored integer (nullopt when the
    // key is missing or holds a string) and returns the value to store, or nullopt to leave the
    // key as it is. Returns the integer now held (pending in memory when the write failed).
    using IntChange = std::function<std::optional<int32_t>(std::optional<int32_t>)>;
    std::optional<int32_t> UpdateInt(const std::string& key, const IntChange& change);
    // Adds `delta` to the stored integer (missing reads as 0), saturating at the 32-bit limits.
    int32_t AddInt(const std::string& key, int32_t delta);

    // Writes that failed and wait in memory for the next write.
    size_t PendingWrites() const { return pending_.size(); }
    // "progress cannot be saved: <reason>" while writes are pending, else "".
    const std::string& SaveProblem() const { return problem_; }
    // Called once, on the first write that could not be saved, with the SaveProblem text.
    void OnSaveProblem(std::function<void(const std::string&)> handler) { onProblem_ = std::move(handler); }

    Sync SyncMode() const { return sync_; }
    // Caps the file at `pages` pages (of 4 KiB), so that a full disk can be tried on any disk.
    void LimitPages(int pages);

    struct Entry {
        std::string key;
        bool isInt;
        int32_t intValue;        // 0 for string entries
        std::string stringValue; // empty for int entries
    };
    // Every entry, sorted by key (byte order); for state dumps.
    std::vector<Entry> Entries() const;

    const std::string& Path() const { return path_; }

private:
    struct Op {
        enum Kind { SetInt, SetString, Delete, DeleteAll } kind;
        std::string key;
        int32_t intValue = 0;
        std::string stringValue;
    };
    KeyValueStore(sqlite3* db, std::string path);
    bool Prepare();                                        // false when the table layout is not ours
    bool Apply(const Op& op);                              // inside a transaction
    // Runs the pending writes and `body` in one transaction, with retries; on failure `onFail`
    // records the write as pending instead.
    bool Write(const std::function<bool()>& body, const std::string& what);
    void Submit(Op op);
    void Remember(Op op);                                  // adds a write to the pending list
    const Op* PendingFor(const std::string& key) const;   // the last pending write touching key
    std::optional<int32_t> StoredInt(const std::string& key) const; // from the file, no pending
    void ReportProblem(int rc);

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* entries_ = nullptr;
    int lockFd_ = -1;
    int64_t commits_ = 0;          // the file's commit counter (its user_version)
    Sync sync_ = Sync::Normal;
    std::vector<Op> pending_;
    std::string problem_;
    bool problemReported_ = false;
    std::function<void(const std::string&)> onProblem_;
};

} // namespace dt
