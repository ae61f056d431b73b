#pragma once
// The persistent key-value store: the game's save file. Each key holds one value, either a 32-bit
// integer or a string; setting a key replaces both its value and its type.
//
// Every set and delete is committed before it returns (SQLite in WAL mode, one transaction per
// call), so a process killed right after a call returns keeps that change. With Sync::Full each
// commit is also flushed to the disk, which survives a power cut as well but costs an fsync.
//
// Failures never throw: a failed read logs one error line and returns the default, a failed write
// logs one error line and leaves the store as it was. One store object is used from one thread.
#include <cstdint>
#include <memory>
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
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, Sync sync = Sync::Normal);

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
    KeyValueStore(sqlite3* db, std::string path);
    bool Prepare();                                        // false when the table layout is not ours
    bool Run(sqlite3_stmt* stmt, const char* what, const std::string& key) const; // step to done

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* entries_ = nullptr;
};

} // namespace dt
